#pragma once

#include "processor/PluginProcessor.h"

// The voice that drives a page's live pictures: among the sounding and releasing voices the
// one whose weighted envelope mix is loudest; the first of equals wins and a silent voice never.
struct StrongestVoice
{
    int index = -1;
    float level = 0.0f;
};

inline StrongestVoice findStrongestVoice (const EnvelopeTelemetrySnapshot& snapshot, float ampWeight, float filterWeight,
                                          float resonanceWeight)
{
    StrongestVoice strongest;
    for (size_t i = 0; i < snapshot.entries.size(); ++i)
    {
        const auto& voice = snapshot.entries[i];
        if (! voice.active && ! voice.released)
            continue;
        const float level = juce::jlimit (0.0f, 1.0f, ampWeight * voice.ampEnvelope + filterWeight * voice.env2
                                                          + resonanceWeight * voice.env3);
        if (level > strongest.level)
            strongest = { (int) i, level };
    }
    return strongest;
}

#pragma once

// What the render-and-compare programs share: a fresh home folder, a parameter set by
// its plain value, a scene of keys rendered block by block, and the stored output file.

#include "support/FreshHome.h"
#include "OfflineHost.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace keyscene
{
// One key going down (velocity above 0) or up at a sample position; events at the same
// position reach the processor in their order here.
struct KeyEvent
{
    int sample;
    int key;
    int velocity;
};

inline void setParameter (QuorindHalvoAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Renders numSamples from the start in blocks of the host's block size (the last one
// shorter) and returns the stereo output interleaved.
inline std::vector<float> renderKeys (OfflineHost& host, const std::vector<KeyEvent>& events, int numSamples)
{
    const int blockSize = host.getOptions().blockSize;
    std::vector<float> out;
    out.reserve ((size_t) numSamples * 2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        midi.clear();
        for (const auto& event : events)
        {
            if (event.sample < start || event.sample >= start + length)
                continue;
            const juce::uint8 message[] { (juce::uint8) (event.velocity > 0 ? 0x90 : 0x80), (juce::uint8) event.key,
                                          (juce::uint8) event.velocity };
            midi.addEvent (message, 3, event.sample - start);
        }

        buffer.setSize (2, length, false, false, true);
        buffer.clear();
        host.processBlock (buffer, midi);
        for (int i = 0; i < length; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

// The output a compare run reads back; false (with a message) when it cannot be read.
inline bool loadStored (const juce::File& file, juce::MemoryBlock& stored)
{
    if (file.loadFileAsData (stored))
        return true;
    std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
    return false;
}

// Replaces the file with what a write run rendered; the exit status for main.
inline int storeWritten (const juce::File& file, const juce::MemoryOutputStream& written)
{
    if (! file.replaceWithData (written.getData(), written.getDataSize()))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return 2;
    }
    std::printf ("wrote %s (%zu bytes)\n", file.getFullPathName().toRawUTF8(), written.getDataSize());
    return 0;
}
} // namespace keyscene

#pragma once

#include "processor/HostStateBlob.h"
#include "processor/PluginProcessor.h"
#include "sound/PresetNames.h"
#include "support/StateBlob.h"

#include <algorithm>
#include <string>

// The text a saved state gives a parameter's value.
inline juce::String writtenValueText (float plainValue)
{
    return juce::var ((double) plainValue).toString();
}

// A value the parameter can hold whose written text is the longest: its range swept, and
// the magnitudes the framework writes with the most digits (20 decimals below 1e-4, a
// sign before them) tried at both signs.
inline float valueWithLongestText (const juce::RangedAudioParameter& parameter)
{
    const auto held = [&parameter] (float plainValue) { return parameter.convertFrom0to1 (parameter.convertTo0to1 (plainValue)); };

    float longest = held (parameter.getNormalisableRange().start);
    const auto consider = [&longest] (float candidate)
    {
        if (writtenValueText (candidate).length() > writtenValueText (longest).length())
            longest = candidate;
    };

    constexpr int sweepSteps = 1000;
    for (int step = 0; step <= sweepSteps; ++step)
        consider (parameter.convertFrom0to1 ((float) step / (float) sweepSteps));

    for (const float magnitude : { 1.23456789e-5f, 9.87654321e-5f, 1.23456789e-3f, 0.123456789f, 123.456789f, 98765.4321f })
        for (const float sign : { -1.0f, 1.0f })
            consider (held (sign * magnitude));

    return longest;
}

// A character the state writer escapes at its greatest length: "&#1114111;".
inline juce::String textTheWriterEscapesLongest (int length)
{
    return juce::String::repeatedString (juce::String::charToString (0x10FFFF), length);
}

// The largest state the instrument writes: every text it keeps (the preset's name and
// category, and the two root attributes the saver's migration reads, which only a restored
// state brings) offered beyond the cap in that character, the longest index, and every
// parameter at its longest value text. Restored into the processor and saved from it.
inline juce::MemoryBlock largestWritableHostState (QuorindHalvoAudioProcessor& processor)
{
    const auto overTheCap = textTheWriterEscapesLongest (maxPresetTextLength + 10);

    juce::XmlElement root (hostStateRootTag);
    root.setAttribute (hostStateNames::factoryPresetIndexId, "-2147483648");
    root.setAttribute (hostStateNames::currentPresetNameId, overTheCap);
    root.setAttribute (hostStateNames::currentPresetCategoryId, overTheCap);
    root.setAttribute (hostStateNames::currentPresetIsFactoryId, "0");
    root.setAttribute (hostStateNames::performanceModeId, overTheCap);  // present: the saver is kept, never migrated
    root.setAttribute (hostStateNames::legacyCpuSaverId, overTheCap);

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        auto* child = root.createNewChildElement (hostStateNames::parameterType);
        child->setAttribute (hostStateNames::idKey, ranged->paramID);
        child->setAttribute (hostStateNames::valueKey, writtenValueText (valueWithLongestText (*ranged)));
    }

    juce::MemoryBlock offered;
    juce::AudioProcessor::copyXmlToBinary (root, offered);
    restoreState (processor, offered);
    return saveState (processor);
}

inline size_t countOf (const std::string& text, char wanted)
{
    return (size_t) std::count (text.begin(), text.end(), wanted);
}

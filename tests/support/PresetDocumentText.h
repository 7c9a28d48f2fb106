#pragma once

#include <juce_core/juce_core.h>

// A preset document as a person or another program might write it: one element holding
// the given attributes, under the preset's tag unless another is given.
inline juce::String presetText (const juce::String& attributes, const juce::String& tag = "QUORIND_HALVO_PRESET")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + tag + " " + attributes + "/>\r\n";
}

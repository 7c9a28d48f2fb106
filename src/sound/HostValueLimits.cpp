#include "sound/HostValueLimits.h"

float getDefaultPlainValue (const juce::RangedAudioParameter& parameter) noexcept
{
    // The range's own conversion, unsnapped, as the parameter state computes a fresh value.
    return parameter.getNormalisableRange().convertFrom0to1 (parameter.getDefaultValue());
}

HostValueLimits HostValueLimits::of (const juce::RangedAudioParameter& parameter) noexcept
{
    const auto& range = parameter.getNormalisableRange();
    return { getDefaultPlainValue (parameter), range.start, range.end };
}

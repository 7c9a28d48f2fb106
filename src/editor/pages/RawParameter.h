#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A parameter's current plain value, found by identifier once when the page is built; a
// parameter the state does not hold reads as the fallback.
class RawParameter
{
public:
    RawParameter (const juce::AudioProcessorValueTreeState& state, const char* parameterId, float fallbackValue)
        : value (state.getRawParameterValue (parameterId)), fallback (fallbackValue)
    {
    }

    float get() const { return value != nullptr ? value->load (std::memory_order_relaxed) : fallback; }
    float unit() const { return juce::jlimit (0.0f, 1.0f, get()); }

private:
    const std::atomic<float>* value;
    float fallback;
};

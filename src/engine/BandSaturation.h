#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The band-saturation pre-stage of the modulation effects: splits channels 0 and 1 into
// low, mid and high bands, saturates each and blends them with the dry signal.
// `states` holds low left, low right, mid left, mid right; the buffer needs two channels.
void processBandSaturation (std::array<float, 4>& states, juce::AudioBuffer<float>& buffer,
                            float sampleRate) noexcept;

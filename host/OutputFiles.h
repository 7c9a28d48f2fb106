#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// Files quorind-render writes. None of them ever leaves a partial file in place of a
// good one: data goes to a hidden temporary file beside the target, which is moved
// over the target only once it is completely written.

// A quick look before a long render: the target is not a folder and its folder exists
// and is writable. The write itself can still fail; it then says so.
juce::Result checkOutputTarget (const juce::File& target);

juce::Result writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data);

// A 32-bit float WAV file, so levels above full scale survive.
juce::Result writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate);

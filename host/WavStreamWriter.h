#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

// A 32-bit float WAV file written front to back, block by block. The length is known
// beforehand and goes into the header first, so the file needs no seeking (it can go to
// a pipe) and memory does not grow with the length of the render.
class WavStreamWriter
{
public:
    WavStreamWriter (juce::OutputStream& output, int numChannels, double sampleRate, juce::int64 numFrames);

    // Whether a file of this shape fits the format's 32-bit sizes.
    static bool fits (int numChannels, juce::int64 numFrames);

    bool writeHeader();

    // Appends the block's samples, interleaved; false when the stream fails or the
    // blocks would run past the length given to the constructor.
    bool write (const juce::AudioBuffer<float>& block);

    bool isComplete() const noexcept    { return framesWritten == numFrames; }

private:
    juce::OutputStream& output;
    int numChannels;
    double sampleRate;
    juce::int64 numFrames, framesWritten = 0;
    std::vector<float> interleaved;
};

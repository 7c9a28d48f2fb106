/*
 * Writes a 32-bit float WAV stream in one forward pass. writeHeader puts the full length, fixed at
 * construction, into every size field, and each write then appends one interleaved block. Callers
 * write the header first, then blocks whose frames add up to that length for isComplete to hold.
 */
#include "WavStreamWriter.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr int bytesPerSample = 4;
// The IEEE float format tag; a non-PCM format also calls for the fact chunk written below.
constexpr juce::uint16 ieeeFloatFormat = 3;

// "RIFF" size "WAVE", "fmt " chunk of 18 bytes, "fact" chunk of 4, "data" header.
constexpr juce::int64 headerBytes = 12 + (8 + 18) + (8 + 4) + 8;

// Example: 2 channels of 48000 frames give 48000 * 2 * 4 = 384000 bytes.
juce::int64 dataBytes (int numChannels, juce::int64 numFrames)
{
    return numFrames * numChannels * bytesPerSample;
}
} // namespace

WavStreamWriter::WavStreamWriter (juce::OutputStream& outputStream, int channels, double rate, juce::int64 frames)
    : output (outputStream), numChannels (channels), sampleRate (rate), numFrames (frames)
{
}

bool WavStreamWriter::fits (int numChannels, juce::int64 numFrames)
{
    // The division bounds the frame count before anything is multiplied, so a huge count cannot
    // overflow dataBytes. The last test bounds the RIFF size, which is 50 header bytes plus the
    // data.
    return numChannels > 0 && numFrames >= 0
        && numFrames <= (juce::int64) UINT32_MAX / ((juce::int64) numChannels * bytesPerSample)
        && headerBytes - 8 + dataBytes (numChannels, numFrames) <= (juce::int64) UINT32_MAX;
}

bool WavStreamWriter::writeHeader()
{
    if (! fits (numChannels, numFrames))
        return false;

    const auto data = (juce::uint32) dataBytes (numChannels, numFrames);
    // The header holds whole hertz; a rate below 1 Hz is written as 1.
    const auto rate = (juce::uint32) std::max (1.0, std::round (sampleRate));
    const auto frameBytes = (juce::uint16) (numChannels * bytesPerSample);

    // The trailing zero short is the fmt chunk's extension size, which makes that chunk 18 bytes.
    // The fact chunk holds the frame count.
    return output.write ("RIFF", 4)
           && output.writeInt ((int) (headerBytes - 8 + data))
           && output.write ("WAVE", 4)
           && output.write ("fmt ", 4) && output.writeInt (18)
           && output.writeShort ((short) ieeeFloatFormat)
           && output.writeShort ((short) numChannels)
           && output.writeInt ((int) rate)
           && output.writeInt ((int) (rate * frameBytes))
           && output.writeShort ((short) frameBytes)
           && output.writeShort ((short) (bytesPerSample * 8))
           && output.writeShort (0)
           && output.write ("fact", 4) && output.writeInt (4) && output.writeInt ((int) numFrames)
           && output.write ("data", 4) && output.writeInt ((int) data);
}

bool WavStreamWriter::write (const juce::AudioBuffer<float>& block)
{
    const int frames = block.getNumSamples();

    // Subtracting keeps framesWritten from ever passing numFrames. A rejected block writes
    // nothing.
    if (block.getNumChannels() != numChannels || frames > numFrames - framesWritten)
        return false;

    interleaved.resize ((size_t) frames * (size_t) numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = block.getReadPointer (channel);
        // Frame i of channel c lands at index i * numChannels + c. In stereo, frame 2's second
        // channel is element 5.
        for (int i = 0; i < frames; ++i)
            interleaved[(size_t) i * (size_t) numChannels + (size_t) channel] = samples[i];
    }

    // WAV data is little-endian: the floats go out in the machine's own order.
    static_assert (! juce::ByteOrder::isBigEndian(), "samples need swapping on a big-endian machine");
    if (! output.write (interleaved.data(), interleaved.size() * sizeof (float)))
        return false;

    // The count advances only after a successful write, so isComplete means every frame went out.
    framesWritten += frames;
    return true;
}

#include "LevelSummary.h"

#include <cmath>

LevelSummary measureLevels (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    LevelSummary summary;
    summary.numChannels = buffer.getNumChannels();
    summary.sampleRate = sampleRate;
    summary.seconds = sampleRate > 0.0 ? buffer.getNumSamples() / sampleRate : 0.0;

    double sumOfSquares = 0.0;
    juce::int64 counted = 0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                ++summary.nonFiniteSamples;
                continue;
            }

            summary.peak = std::max (summary.peak, std::abs (samples[i]));
            sumOfSquares += (double) samples[i] * samples[i];
            ++counted;
        }
    }

    summary.rms = counted > 0 ? (float) std::sqrt (sumOfSquares / (double) counted) : 0.0f;
    return summary;
}

namespace
{
juce::String decibels (float gain)
{
    return gain > 0.0f ? juce::String (20.0 * std::log10 ((double) gain), 1) + " dBFS" : juce::String ("-inf dBFS");
}
} // namespace

juce::String describeLevels (const LevelSummary& summary)
{
    auto line = juce::String (summary.seconds, 3) + " s, "
              + juce::String (summary.numChannels) + " ch, "
              + juce::String (juce::roundToInt (summary.sampleRate)) + " Hz, peak "
              + juce::String (summary.peak, 6) + " (" + decibels (summary.peak) + "), RMS "
              + juce::String (summary.rms, 6) + " (" + decibels (summary.rms) + ")";

    if (summary.nonFiniteSamples > 0)
        line << ", " << summary.nonFiniteSamples << " non-finite samples";

    return line;
}

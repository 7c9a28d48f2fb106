#include "LevelSummary.h"

#include <cmath>

void LevelMeter::add (const juce::AudioBuffer<float>& block)
{
    summary.numChannels = block.getNumChannels();
    numSamples += block.getNumSamples();

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const float* samples = block.getReadPointer (channel);

        for (int i = 0; i < block.getNumSamples(); ++i)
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
}

LevelSummary LevelMeter::getSummary (double sampleRate) const
{
    auto result = summary;
    result.sampleRate = sampleRate;
    result.seconds = sampleRate > 0.0 ? (double) numSamples / sampleRate : 0.0;
    result.rms = counted > 0 ? (float) std::sqrt (sumOfSquares / (double) counted) : 0.0f;
    return result;
}

LevelSummary measureLevels (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    LevelMeter meter;
    meter.add (buffer);
    return meter.getSummary (sampleRate);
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

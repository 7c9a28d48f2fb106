#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Length and level of a rendered buffer, as quorind-render reports them.
struct LevelSummary
{
    double seconds = 0.0;
    int numChannels = 0;
    double sampleRate = 0.0;
    float peak = 0.0f;      // largest absolute sample over all channels
    float rms = 0.0f;       // over all samples of all channels
    int nonFiniteSamples = 0;
};

LevelSummary measureLevels (const juce::AudioBuffer<float>& buffer, double sampleRate);

// The same summary gathered block by block, for a render that is never held whole.
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& block);
    LevelSummary getSummary (double sampleRate) const;

private:
    LevelSummary summary;
    juce::int64 numSamples = 0, counted = 0;
    double sumOfSquares = 0.0;
};

// One line: length, channels, rate, peak and RMS (linear and dBFS).
juce::String describeLevels (const LevelSummary& summary);

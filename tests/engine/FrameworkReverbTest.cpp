#include <gtest/gtest.h>

#include "engine/FrameworkReverb.h"

#include <cstring>

namespace
{
juce::Reverb::Parameters randomParameters (juce::Random& random)
{
    juce::Reverb::Parameters parameters;
    parameters.roomSize = random.nextFloat();
    parameters.damping = random.nextFloat();
    parameters.wetLevel = random.nextFloat();
    parameters.dryLevel = random.nextFloat();
    parameters.width = random.nextFloat();
    parameters.freezeMode = random.nextInt (4) == 0 ? 1.0f : 0.0f;
    return parameters;
}
} // namespace

// Same input, same calls: the copy must give the framework reverb's bits at every rate,
// through parameter changes and their smoothing, freezing, resets, a change of rate and
// blocks of every length, for long enough that every ring wraps many times.
TEST (FrameworkReverb, GivesTheFrameworkReverbsBitsBitForBit)
{
    const juce::ScopedNoDenormals noDenormals; // as every block runs
    const double rates[] { 197.0, 11025.0, 44100.0, 48000.0, 96000.0, 192000.0 }; // 11025: runs cut by a ring shorter than a run

    for (const double rate : rates)
    {
        juce::Random random (1234);
        juce::Reverb framework;
        FrameworkReverb copy;
        framework.setSampleRate (rate);
        copy.setSampleRate (rate);

        std::vector<float> frameworkLeft, frameworkRight, copyLeft, copyRight;
        int mismatchedBlocks = 0;

        for (int block = 0; block < 400; ++block)
        {
            if (block % 7 == 0)
            {
                const auto parameters = randomParameters (random);
                framework.setParameters (parameters);
                copy.setParameters (parameters);
            }
            if (block == 150)
            {
                framework.reset();
                copy.reset();
            }
            if (block == 250) // new ring lengths
            {
                framework.setSampleRate (rate * 1.5);
                copy.setSampleRate (rate * 1.5);
            }

            const int length = block % 5 == 0 ? 1 + random.nextInt (4) : 1 + random.nextInt (700);
            frameworkLeft.resize ((size_t) length);
            frameworkRight.resize ((size_t) length);
            for (int i = 0; i < length; ++i)
            {
                // Silent stretches too, so tails decay toward the denormal range.
                const bool silent = (block / 20) % 3 == 2;
                frameworkLeft[(size_t) i] = silent ? 0.0f : 2.0f * random.nextFloat() - 1.0f;
                frameworkRight[(size_t) i] = silent ? 0.0f : 2.0f * random.nextFloat() - 1.0f;
            }
            copyLeft = frameworkLeft;
            copyRight = frameworkRight;

            framework.processStereo (frameworkLeft.data(), frameworkRight.data(), length);
            copy.processStereo (copyLeft.data(), copyRight.data(), length);

            const auto bytes = sizeof (float) * (size_t) length;
            if (std::memcmp (frameworkLeft.data(), copyLeft.data(), bytes) != 0
                || std::memcmp (frameworkRight.data(), copyRight.data(), bytes) != 0)
                ++mismatchedBlocks;
        }

        EXPECT_EQ (mismatchedBlocks, 0) << rate << " Hz";
        EXPECT_EQ (copy.getParameters().roomSize, framework.getParameters().roomSize);
    }
}

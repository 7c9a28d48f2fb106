// Render fingerprint, run by hand: renders a fixed scene (16 keys struck, released and
// struck again) for several factory sounds in every performance mode and either writes
// the raw output to a file or compares it with one written earlier. Speed work uses it to
// show that a change moves the output by float rounding at most.
//
//   RenderFingerprint write FILE      render and store
//   RenderFingerprint compare FILE    render and print, per sound and mode, the largest
//                                     difference to the stored output
//   ... --baseline                    the same on the baseline kernels only, without
//                                     the wide forms the processor would choose

#include "OfflineHost.h"
#include "engine/WideKernels.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numSamples = 96000; // 2 s
constexpr int restrikeSample = 60000;
constexpr int heldKeys[] { 36, 43, 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76, 79, 84 };
constexpr int factorySounds[] { -1, 3, 11, 19, 27, 35, 43, 49 }; // -1: the start-up sound
constexpr const char* modeNames[] { "Full", "Optimal", "CPU Saver", "Ultra Saver" };

std::vector<float> renderCase (int factoryIndex, int mode)
{
    OfflineHost::Options options;
    options.sampleRate = sampleRate;
    options.blockSize = blockSize;
    OfflineHost host (options);

    auto& processor = host.getQuorindProcessor();
    if (factoryIndex >= 0)
    {
        processor.ensureFactoryPresetsBuilt();
        processor.applyPresetData (processor.factoryPresets[(size_t) factoryIndex]);
    }
    auto* performanceMode = processor.parameterState.getParameter ("performanceMode");
    performanceMode->setValueNotifyingHost (performanceMode->convertTo0to1 ((float) mode));
    host.prepare();

    std::vector<float> out;
    out.reserve ((size_t) numSamples * 2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        midi.clear();
        for (int strike : { 0, restrikeSample })
        {
            if (strike < start || strike >= start + blockSize)
                continue;
            for (int key : heldKeys)
            {
                if (strike > 0)
                {
                    const juce::uint8 off[] { 0x80, (juce::uint8) key, 0 };
                    midi.addEvent (off, 3, strike - start);
                }
                const juce::uint8 on[] { 0x90, (juce::uint8) key, 100 };
                midi.addEvent (on, 3, strike - start);
            }
        }

        buffer.clear();
        host.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}
} // namespace

int main (int argc, char** argv)
{
    const bool baselineOnly = argc == 4 && std::strcmp (argv[3], "--baseline") == 0;
    if ((argc != 3 && ! baselineOnly) || (std::strcmp (argv[1], "write") != 0 && std::strcmp (argv[1], "compare") != 0))
    {
        std::fprintf (stderr, "usage: RenderFingerprint write|compare FILE [--baseline]\n");
        return 2;
    }
    const bool wide = quorind::fastmath::chooseWideKernels (! baselineOnly);
    std::printf ("kernels: %s\n", wide ? "four-wide (AVX2)" : "baseline");
    const bool writing = std::strcmp (argv[1], "write") == 0;
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorind-fingerprint-home-", "", false);
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    juce::MemoryBlock stored;
    if (! writing && ! file.loadFileAsData (stored))
    {
        std::fprintf (stderr, "cannot read %s\n", argv[2]);
        return 2;
    }

    juce::MemoryOutputStream written;
    size_t offset = 0;
    double worstRelative = 0.0;

    for (int sound : factorySounds)
    {
        for (int mode = 0; mode < 4; ++mode)
        {
            const auto out = renderCase (sound, mode);
            const size_t bytes = out.size() * sizeof (float);

            if (writing)
            {
                written.write (out.data(), bytes);
                continue;
            }

            if (offset + bytes > stored.getSize())
            {
                std::fprintf (stderr, "the stored file is shorter than this render\n");
                return 2;
            }

            const auto* reference = static_cast<const float*> (stored.getData()) + offset / sizeof (float);
            offset += bytes;

            double peak = 0.0, largest = 0.0;
            size_t differing = 0;
            bool finite = true;
            for (size_t i = 0; i < out.size(); ++i)
            {
                finite = finite && std::isfinite (out[i]);
                peak = std::max (peak, (double) std::abs (reference[i]));
                const double difference = std::abs ((double) out[i] - (double) reference[i]);
                largest = std::max (largest, difference);
                differing += out[i] != reference[i] ? 1u : 0u;
            }

            const double relative = peak > 0.0 ? largest / peak : largest;
            worstRelative = std::max (worstRelative, relative);
            std::printf ("sound %3d %-12s peak %.4f  largest difference %.3g (%.3g of peak)  differing samples %zu%s\n",
                         sound, modeNames[mode], peak, largest, relative, differing, finite ? "" : "  NOT FINITE");
        }
    }

    if (writing)
    {
        if (! file.replaceWithData (written.getData(), written.getDataSize()))
        {
            std::fprintf (stderr, "cannot write %s\n", argv[2]);
            return 2;
        }
        std::printf ("wrote %s (%zu bytes)\n", argv[2], written.getDataSize());
        return 0;
    }

    std::printf ("worst difference: %.3g of the peak\n", worstRelative);
    return 0;
}

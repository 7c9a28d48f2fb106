// Render fingerprint, run by hand: renders fixed scenes (16 keys struck, released and
// struck again, for several factory sounds in every performance mode; the reverb of each
// type falling silent and starting again; a held key struck again) and either writes the
// raw output to a file or compares it with one written earlier. Speed work uses it to
// show that a change moves the output by float rounding at most.
//
//   RenderFingerprint write FILE      render and store
//   RenderFingerprint compare FILE    render and print, per case, the largest difference
//                                     to the stored output; cases past the end of an
//                                     older file are listed as not stored
//   ... FILE COUNT                    only the first COUNT cases
//   ... --baseline                    the same on the baseline kernels only, without
//                                     the wide forms the processor would choose

#include "KeyScene.h"
#include "engine/WideKernels.h"
#include "ArgumentFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using keyscene::KeyEvent;

constexpr int velocity = 100;

struct Case
{
    std::string label;
    int factoryIndex = -1; // -1: the start-up sound
    int mode = 0;
    int reverbType = -1;   // -1: the sound's own
    double sampleRate = 48000.0;
    int blockSize = 256;
    int numSamples = 0;
    std::vector<KeyEvent> events;
};

constexpr int heldKeys[] { 36, 43, 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76, 79, 84 };
constexpr int factorySounds[] { -1, 3, 11, 19, 27, 35, 43, 49 };
constexpr const char* modeNames[] { "Full", "Optimal", "CPU Saver", "Ultra Saver" };
struct RestartRate
{
    double sampleRate;
    int blockSize;
};

// A short note, then the key again once the reverb has fallen silent and been cleared (the
// longer characters ring longer).
constexpr RestartRate restartRates[] { { 48000.0, 512 }, { 96000.0, 64 } };
constexpr const char* reverbTypeNames[] { "Room", "Chamber", "Hall", "Plate", "Cathedral", "Cloud" };
constexpr double restartSeconds[] { 2.6, 2.6, 3.6, 3.0, 6.0, 5.0 };
constexpr double restartNoteSeconds = 0.15;
constexpr double restartTailSeconds = 0.8;

int sampleAt (double seconds, double sampleRate)
{
    return (int) std::llround (seconds * sampleRate);
}

// Each factory sound in each mode: 16 keys struck, then released and struck again at once;
// then the reverb restarts of each type; then a held key struck a second time without
// being released.
std::vector<Case> makeCases()
{
    std::vector<Case> cases;

    for (int sound : factorySounds)
    {
        for (int mode = 0; mode < 4; ++mode)
        {
            Case c;
            c.label = "sound " + std::to_string (sound) + " " + modeNames[mode];
            c.factoryIndex = sound;
            c.mode = mode;
            c.numSamples = 96000; // 2 s
            for (int key : heldKeys)
                c.events.push_back ({ 0, key, velocity });
            for (int key : heldKeys)
            {
                c.events.push_back ({ 60000, key, 0 });
                c.events.push_back ({ 60000, key, velocity });
            }
            cases.push_back (std::move (c));
        }
    }

    for (const auto& rate : restartRates)
    {
        for (int type = 0; type < 6; ++type)
        {
            Case c;
            c.label = std::string ("reverb restart ") + reverbTypeNames[type] + " " + std::to_string ((int) rate.sampleRate)
                      + "/" + std::to_string (rate.blockSize);
            c.reverbType = type;
            c.sampleRate = rate.sampleRate;
            c.blockSize = rate.blockSize;
            c.numSamples = sampleAt (restartSeconds[type] + restartTailSeconds, rate.sampleRate);
            for (double strike : { 0.0, restartSeconds[type] })
            {
                c.events.push_back ({ sampleAt (strike, rate.sampleRate), 60, velocity });
                c.events.push_back ({ sampleAt (strike + restartNoteSeconds, rate.sampleRate), 60, 0 });
            }
            cases.push_back (std::move (c));
        }
    }

    for (int mode = 0; mode < 4; ++mode)
    {
        Case c;
        c.label = std::string ("re-struck key ") + modeNames[mode];
        c.mode = mode;
        c.numSamples = 72000; // 1.5 s
        c.events = { { 0, 60, velocity }, { 12000, 64, velocity }, { 24000, 60, velocity }, { 48000, 60, 0 }, { 48000, 64, 0 } };
        cases.push_back (std::move (c));
    }

    return cases;
}

std::vector<float> renderCase (const Case& c)
{
    OfflineHost::Options options;
    options.sampleRate = c.sampleRate;
    options.blockSize = c.blockSize;
    OfflineHost host (options);

    auto& processor = host.getQuorindProcessor();
    if (c.factoryIndex >= 0)
    {
        processor.ensureFactoryPresetsBuilt();
        processor.applyPresetData (processor.getFactoryPresets()[(size_t) c.factoryIndex]);
    }
    keyscene::setParameter (processor, "performanceMode", (float) c.mode);
    if (c.reverbType >= 0)
        keyscene::setParameter (processor, "reverbType", (float) c.reverbType);
    host.prepare();
    return keyscene::renderKeys (host, c.events, c.numSamples);
}
} // namespace

int main (int argc, char** argv)
{
    const FreshHome home ("quorind-fingerprint-home-");
    if (! home.confirmInUse ("RenderFingerprint"))
        return 2;

    const bool baselineOnly = argc > 3 && std::strcmp (argv[argc - 1], "--baseline") == 0;
    if (baselineOnly)
        --argc;
    if (argc < 3 || argc > 4 || (std::strcmp (argv[1], "write") != 0 && std::strcmp (argv[1], "compare") != 0))
    {
        std::fprintf (stderr, "usage: RenderFingerprint write|compare FILE [COUNT] [--baseline]\n");
        return 2;
    }
    auto cases = makeCases();
    if (argc == 4)
    {
        char* end = nullptr;
        const long count = std::strtol (argv[3], &end, 10);
        if (end == argv[3] || *end != '\0' || count <= 0)
        {
            std::fprintf (stderr, "RenderFingerprint: COUNT must be a number of cases from 1, not \"%s\"\n", argv[3]);
            return 2;
        }
        if ((size_t) count < cases.size())
            cases.resize ((size_t) count);
    }
    const bool wide = quorind::fastmath::chooseWideKernels (! baselineOnly);
    std::printf ("kernels: %s\n", wide ? "four-wide (AVX2)" : "baseline");
    const bool writing = std::strcmp (argv[1], "write") == 0;
    const juce::File file = fileFromArgument (argv[2]);

    const juce::ScopedJuceInitialiser_GUI juce;

    juce::MemoryBlock stored;
    if (! writing && ! keyscene::loadStored (file, stored))
        return 2;

    juce::MemoryOutputStream written;
    size_t offset = 0;
    double worstRelative = 0.0;

    int missing = 0;

    for (const auto& c : cases)
    {
        const auto out = renderCase (c);
        const size_t bytes = out.size() * sizeof (float);

        if (writing)
        {
            written.write (out.data(), bytes);
            continue;
        }

        // A file written before later cases were added still checks the cases it holds.
        if (offset + bytes > stored.getSize())
        {
            std::printf ("%-34s not in the stored file\n", c.label.c_str());
            offset = stored.getSize();
            ++missing;
            continue;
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
        std::printf ("%-34s peak %.4f  largest difference %.3g (%.3g of peak)  differing samples %zu%s\n", c.label.c_str(),
                     peak, largest, relative, differing, finite ? "" : "  NOT FINITE");
    }

    if (writing)
        return keyscene::storeWritten (file, written);

    std::printf ("worst difference: %.3g of the peak\n", worstRelative);
    if (missing > 0)
        std::printf ("%d cases not in the stored file\n", missing);
    return 0;
}

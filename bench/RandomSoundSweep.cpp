// Random sound sweep, run by hand: renders a short scene for each of many sounds from the
// instrument's own generator and either writes the raw output to a file or compares it
// with one written earlier. It reaches paths the fixed fingerprint cases may miss: every
// reverb type and character the generator picks, the reverb falling silent and starting
// again, a held key struck again, in every performance mode and several block sizes.
//
//   RandomSoundSweep write FILE [COUNT [SHARD SHARDS]] [--every-reverb]
//   RandomSoundSweep compare FILE [COUNT [SHARD SHARDS]] [--every-reverb]
//
// COUNT sounds (default 300); with SHARD/SHARDS only the cases whose index modulo SHARDS
// is SHARD, so several processes can share the work. The generator picks some reverb
// types rarely or never: --every-reverb sets each case's type in turn instead.
//
// Both the generator and the engine seed from the clock: run both sides with the clock
// frozen (LD_PRELOAD of FrozenClock.c built as a library) so they see the same seeds. The
// file holds each case's seed and compare reports a mismatch.

#include "KeyScene.h"
#include "ArgumentFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using keyscene::KeyEvent;

struct Case
{
    int index = 0;
    int mode = 0;
    int blockSize = 512;
    int numSamples = 0;
    int restartSample = 0; // first strike after the silence
    int reverbType = -1;   // -1: the sound's own
    std::vector<KeyEvent> events;
};

constexpr double sampleRate = 48000.0;
constexpr int blockSizes[] { 512, 64, 33 };
constexpr double silenceSeconds[] { 2.6, 3.2, 6.0 };
constexpr const char* modeNames[] { "Full", "Optimal", "CPU Saver", "Ultra Saver" };
constexpr const char* reverbTypeNames[] { "Room", "Chamber", "Hall", "Plate", "Cathedral", "Cloud" };

int sampleAt (double seconds)
{
    return (int) std::llround (seconds * sampleRate);
}

// A few keys struck and held, released, silence long enough for the reverb to fall
// silent, then keys again, one of them struck a second time while held. The keys come
// from a generator seeded by the case's index alone.
Case makeCase (int index, bool everyReverb)
{
    Case c;
    c.index = index;
    c.mode = index % 4;
    c.blockSize = blockSizes[index % 3];
    c.reverbType = everyReverb ? (index / 12) % 6 : -1;

    std::mt19937 keys ((std::uint32_t) (7919 * index + 17));
    auto key = [&keys] { return 36 + (int) (keys() % 49); };
    auto velocity = [&keys] { return 40 + (int) (keys() % 88); };

    const int first[] { key(), key(), key() };
    const int late = key();
    for (int k : first)
        c.events.push_back ({ 0, k, velocity() });
    c.events.push_back ({ sampleAt (0.1), late, velocity() });
    for (int k : first)
        c.events.push_back ({ sampleAt (0.7), k, 0 });
    c.events.push_back ({ sampleAt (0.7), late, 0 });

    const double restart = 0.7 + silenceSeconds[(index / 4) % 3];
    c.restartSample = sampleAt (restart);
    const int again[] { key(), key() };
    for (int k : again)
        c.events.push_back ({ c.restartSample, k, velocity() });
    c.events.push_back ({ sampleAt (restart + 0.3), again[0], velocity() });
    for (int k : again)
        c.events.push_back ({ sampleAt (restart + 0.9), k, 0 });
    c.numSamples = sampleAt (restart + 1.5);
    return c;
}

struct Rendered
{
    std::int64_t seed = 0;
    int reverbType = 0;
    float reverbMix = 0.0f;
    std::vector<float> out;
};

Rendered renderCase (const Case& c)
{
    OfflineHost::Options options;
    options.sampleRate = sampleRate;
    options.blockSize = c.blockSize;
    OfflineHost host (options);

    auto& processor = host.getQuorindProcessor();
    processor.seedPresetGenerator (1000 + c.index);
    const auto sound = processor.createRandomQuorindPreset();
    processor.applyPresetData (sound);
    keyscene::setParameter (processor, "performanceMode", (float) c.mode);
    if (c.reverbType >= 0)
        keyscene::setParameter (processor, "reverbType", (float) c.reverbType);
    host.prepare();

    Rendered result;
    result.seed = sound.seed;
    result.reverbType = c.reverbType >= 0 ? c.reverbType : sound.reverbType;
    result.reverbMix = sound.reverbMix;
    result.out = keyscene::renderKeys (host, c.events, c.numSamples);
    return result;
}

struct Difference
{
    double largest = 0.0;
    size_t differing = 0;
};

Difference differenceOver (const float* a, const float* b, size_t from, size_t to)
{
    Difference d;
    for (size_t i = from; i < to; ++i)
    {
        d.largest = std::max (d.largest, std::abs ((double) a[i] - (double) b[i]));
        d.differing += std::memcmp (a + i, b + i, sizeof (float)) != 0 ? 1u : 0u; // bit for bit, NaNs too
    }
    return d;
}
} // namespace

int main (int argc, char** argv)
{
    const FreshHome home ("quorind-sweep-home-");
    if (! home.confirmInUse ("RandomSoundSweep"))
        return 2;

    const bool everyReverb = argc > 3 && std::strcmp (argv[argc - 1], "--every-reverb") == 0;
    if (everyReverb)
        --argc;
    if (argc < 3 || argc == 5 || argc > 6 || (std::strcmp (argv[1], "write") != 0 && std::strcmp (argv[1], "compare") != 0))
    {
        std::fprintf (stderr, "usage: RandomSoundSweep write|compare FILE [COUNT [SHARD SHARDS]] [--every-reverb]\n");
        return 2;
    }
    const bool writing = std::strcmp (argv[1], "write") == 0;
    const int count = argc >= 4 ? std::atoi (argv[3]) : 300;
    const int shard = argc == 6 ? std::atoi (argv[4]) : 0;
    const int shards = argc == 6 ? std::atoi (argv[5]) : 1;
    if (count <= 0 || shards <= 0 || shard < 0 || shard >= shards)
    {
        std::fprintf (stderr, "bad COUNT, SHARD or SHARDS\n");
        return 2;
    }
    const juce::File file = fileFromArgument (argv[2]);

    const juce::ScopedJuceInitialiser_GUI juce;

    juce::MemoryBlock stored;
    if (! writing && ! keyscene::loadStored (file, stored))
        return 2;

    juce::MemoryOutputStream written;
    size_t offset = 0;
    int identical = 0, differing = 0, seedMismatches = 0, compared = 0;

    for (int index = shard; index < count; index += shards)
    {
        const auto c = makeCase (index, everyReverb);
        const auto rendered = renderCase (c);
        const auto bytes = rendered.out.size() * sizeof (float);

        if (writing)
        {
            written.writeInt64 (rendered.seed);
            written.write (rendered.out.data(), bytes);
            continue;
        }

        if (offset + sizeof (std::int64_t) + bytes > stored.getSize())
        {
            std::printf ("case %d not in the stored file\n", index);
            break;
        }
        std::int64_t storedSeed;
        std::memcpy (&storedSeed, static_cast<const char*> (stored.getData()) + offset, sizeof storedSeed);
        const auto* reference = reinterpret_cast<const float*> (static_cast<const char*> (stored.getData()) + offset
                                                                  + sizeof storedSeed);
        offset += sizeof storedSeed + bytes;
        ++compared;

        const auto split = (size_t) c.restartSample * 2;
        const auto before = differenceOver (rendered.out.data(), reference, 0, split);
        const auto after = differenceOver (rendered.out.data(), reference, split, rendered.out.size());
        const bool same = before.differing == 0 && after.differing == 0;
        identical += same ? 1 : 0;
        differing += same ? 0 : 1;
        seedMismatches += storedSeed != rendered.seed ? 1 : 0;

        // How long the output had been exactly silent when the keys came again: the reverb
        // tail has to end before the reverb can fall idle.
        size_t quiet = 0;
        while (quiet < split && rendered.out[split - 1 - quiet] == 0.0f)
            ++quiet;

        const bool finite = std::all_of (rendered.out.begin(), rendered.out.end(), [] (float x) { return std::isfinite (x); });
        std::printf ("case %3d %-11s block %3d silence %.1f reverb %-9s mix %.2f seed %s  silent %.2f s  before restart %.3g (%zu)"
                     "  after %.3g (%zu)%s%s\n",
                     index, modeNames[c.mode], c.blockSize, silenceSeconds[(index / 4) % 3],
                     reverbTypeNames[juce::jlimit (0, 5, rendered.reverbType)], rendered.reverbMix,
                     storedSeed == rendered.seed ? "same" : "DIFFERENT", (double) quiet / (2.0 * sampleRate), before.largest, before.differing, after.largest,
                     after.differing, finite ? "" : "  NOT FINITE", same ? "" : "  DIFFERS");
    }

    if (writing)
        return keyscene::storeWritten (file, written);

    std::printf ("compared %d cases: %d bit-identical, %d differ, %d with another seed\n", compared, identical, differing,
                 seedMismatches);
    return 0;
}

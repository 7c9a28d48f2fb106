// Engine benchmark, run by hand (Release build): the factory start-up sound with 16 notes
// held and retriggered every second, 20 s at 48 kHz in 256-sample blocks, in every
// performance mode. Prints per mode the real-time factor, the share of one core and the
// worst block's share of its real-time budget, and the heap one instance holds after
// prepareToPlay.
//
// Each mode's scene runs three times on fresh instances and every block counts with its
// least time over the runs; the core share and the worst block count the rendering
// thread's own CPU time, and the worst block by wall-clock time is printed beside it.

#include "OfflineHost.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>
#include <time.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double seconds = 20.0;
constexpr int runsPerMode = 3;
constexpr int heldKeys[] { 36, 43, 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76, 79, 84 };

struct Targets
{
    double coreShare;      // at most, of one core
    double worstBlock;     // at most, of a block's budget (0: none)
};

constexpr Targets targets[] { { 0.50, 0.70 }, { 0.15, 0.0 }, { 0.03, 0.0 }, { 0.03, 0.0 } };
constexpr const char* modeNames[] { "Full", "Optimal", "CPU Saver", "Ultra Saver" };
constexpr double heapTarget = 16.0 * 1024.0 * 1024.0;

std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

struct ModeResult
{
    double realTimeFactor = 0.0;      // audio time / wall-clock render time
    double coreShare = 0.0;           // CPU time / audio time
    double worstBlockShare = 0.0;     // the block with most CPU time / its budget
    double worstWallBlockShare = 0.0; // the block with most wall-clock time / its budget
    double heapBytes = 0.0;
};

struct BlockTimes
{
    std::vector<double> cpu, wall;
};

// One run of the scene on a fresh instance: every block's CPU and wall-clock time.
BlockTimes runScene (int mode, double& heapBytes)
{
    const auto heapBefore = heapInUse();

    OfflineHost::Options options;
    options.sampleRate = sampleRate;
    options.blockSize = blockSize;
    OfflineHost host (options);

    auto& processor = host.getQuorindProcessor();
    auto* performanceMode = processor.parameterState.getParameter ("performanceMode");
    performanceMode->setValueNotifyingHost (performanceMode->convertTo0to1 ((float) mode));
    host.prepare();
    heapBytes = (double) heapInUse() - (double) heapBefore;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const int numBlocks = (int) (seconds * sampleRate / blockSize);
    const int blocksPerSecond = (int) (sampleRate / blockSize);
    BlockTimes times;
    times.cpu.reserve ((size_t) numBlocks);
    times.wall.reserve ((size_t) numBlocks);

    for (int block = 0; block < numBlocks; ++block)
    {
        midi.clear();

        // Every second: release all 16 keys and strike them again at the same offset.
        if (block % blocksPerSecond == 0)
        {
            const int offset = (block / blocksPerSecond * 37) % blockSize;
            for (int key : heldKeys)
            {
                if (block > 0)
                {
                    const juce::uint8 off[] { 0x80, (juce::uint8) key, 0 };
                    midi.addEvent (off, 3, offset);
                }
                const juce::uint8 on[] { 0x90, (juce::uint8) key, 100 };
                midi.addEvent (on, 3, offset);
            }
        }

        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        host.processBlock (buffer, midi);
        times.cpu.push_back (threadSeconds() - cpuStart);
        times.wall.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    return times;
}

// Every run renders the same blocks with the same work, so each block's least time over
// the runs is its own cost, free of what the system did meanwhile.
ModeResult runMode (int mode)
{
    ModeResult result;
    BlockTimes least;

    for (int run = 0; run < runsPerMode; ++run)
    {
        double heapBytes = 0.0;
        const auto times = runScene (mode, heapBytes);
        result.heapBytes = std::max (result.heapBytes, heapBytes);

        if (run == 0)
        {
            least = times;
            continue;
        }
        for (size_t block = 0; block < times.cpu.size(); ++block)
        {
            least.cpu[block] = std::min (least.cpu[block], times.cpu[block]);
            least.wall[block] = std::min (least.wall[block], times.wall[block]);
        }
    }

    const double budget = blockSize / sampleRate;
    double totalCpu = 0.0, totalWall = 0.0;
    for (size_t block = 0; block < least.cpu.size(); ++block)
    {
        totalCpu += least.cpu[block];
        totalWall += least.wall[block];
        result.worstBlockShare = std::max (result.worstBlockShare, least.cpu[block] / budget);
        result.worstWallBlockShare = std::max (result.worstWallBlockShare, least.wall[block] / budget);
    }

    result.coreShare = totalCpu / seconds;
    result.realTimeFactor = seconds / totalWall;
    return result;
}
} // namespace

// With a mode number (0..3) as its argument it runs that mode alone, e.g. under a profiler.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    // Construction reads the user's preset folder: point it at an empty temporary one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorind-bench-home-", "", false);
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    std::printf ("Quorind Halvo engine benchmark: start-up sound, 16 keys retriggered every second,\n"
                 "%.0f s at %.0f Hz in %d-sample blocks (budget %.3f ms a block)\n\n",
                 seconds, sampleRate, blockSize, 1000.0 * blockSize / sampleRate);
    std::printf ("%-12s %14s %12s %12s %12s %12s %14s\n", "mode", "real-time x", "core share", "target", "worst block",
                 "(wall clock)", "heap after prep");

    bool allMet = true;

    const int onlyMode = argc > 1 ? std::atoi (argv[1]) : -1;

    for (int mode = 0; mode < 4; ++mode)
    {
        if (onlyMode >= 0 && mode != onlyMode)
            continue;

        const auto result = runMode (mode);
        const auto& target = targets[mode];
        const bool met = result.coreShare <= target.coreShare
                      && (target.worstBlock <= 0.0 || result.worstBlockShare <= target.worstBlock)
                      && result.heapBytes <= heapTarget;
        allMet = allMet && met;

        char targetText[32];
        std::snprintf (targetText, sizeof (targetText), "<= %.0f%%", 100.0 * target.coreShare);
        std::printf ("%-12s %13.1fx %11.2f%% %12s %11.1f%% %11.1f%% %11.2f MB %s\n", modeNames[mode],
                     result.realTimeFactor, 100.0 * result.coreShare, targetText, 100.0 * result.worstBlockShare,
                     100.0 * result.worstWallBlockShare, result.heapBytes / (1024.0 * 1024.0),
                     met ? "" : "  (target missed)");
    }

    std::printf ("\nTargets: Full at most 50%% of one core with no block above 70%% of its budget, Optimal 15%%,\n"
                 "CPU Saver and Ultra Saver 3%%, at most 16 MB of heap per instance after prepareToPlay.\n");

    home.deleteRecursively();
    return allMet ? 0 : 1;
}

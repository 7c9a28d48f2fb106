// Engine benchmark, run by hand (Release build): the factory start-up sound with 16 notes
// held and retriggered every second, 20 s at 48 kHz in 256-sample blocks, in every
// performance mode. Prints per mode the real-time factor, the share of one core and the
// worst block's share of its real-time budget, and the heap one instance holds after
// prepareToPlay.

#include "OfflineHost.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double seconds = 20.0;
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

struct ModeResult
{
    double realTimeFactor = 0.0;  // audio time / render time
    double coreShare = 0.0;       // render time / audio time
    double worstBlockShare = 0.0; // slowest block / its budget
    double heapBytes = 0.0;
};

ModeResult runMode (int mode)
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

    ModeResult result;
    result.heapBytes = (double) heapInUse() - (double) heapBefore;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const int numBlocks = (int) (seconds * sampleRate / blockSize);
    const int blocksPerSecond = (int) (sampleRate / blockSize);
    const double budget = blockSize / sampleRate;
    double total = 0.0, worst = 0.0;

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
        host.processBlock (buffer, midi);
        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        total += elapsed;
        worst = std::max (worst, elapsed);
    }

    result.coreShare = total / seconds;
    result.realTimeFactor = seconds / total;
    result.worstBlockShare = worst / budget;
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
    std::printf ("%-12s %14s %12s %12s %12s %14s\n", "mode", "real-time x", "core share", "target", "worst block",
                 "heap after prep");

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
        std::printf ("%-12s %13.1fx %11.2f%% %12s %11.1f%% %11.2f MB %s\n", modeNames[mode], result.realTimeFactor,
                     100.0 * result.coreShare, targetText, 100.0 * result.worstBlockShare,
                     result.heapBytes / (1024.0 * 1024.0), met ? "" : "  (target missed)");
    }

    std::printf ("\nTargets: Full at most 50%% of one core with no block above 70%% of its budget, Optimal 15%%,\n"
                 "CPU Saver and Ultra Saver 3%%, at most 16 MB of heap per instance after prepareToPlay.\n");

    home.deleteRecursively();
    return allMet ? 0 : 1;
}

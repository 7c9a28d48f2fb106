// Engine benchmark, run by hand (Release build): the factory start-up sound through the
// processor, in every performance mode, in a handful of scenes:
//   standard  16 keys held and retriggered every second, 20 s at 48 kHz, 256-sample blocks
//   96k       the same at 96 kHz, 10 s
//   block32   the same in 32-sample blocks at 48 kHz, 10 s
//   idle      16 keys struck for a second and released; once the output has been exact
//             silence for 2 s (every voice and tail ended), 10 s of blocks are timed
//   handover  at 192 kHz in 32-sample blocks, the start-up sound and factory sound 11
//             applied in turn while 16 keys ring through the effects; only the block that
//             takes each new sound over (panic and sound push) is timed, in the default
//             mode, and its median must stay under half its budget
// Prints per scene and mode the real-time factor, the share of one core, the worst block's
// share of its real-time budget and the heap one instance holds after prepareToPlay (where
// the C library keeps statistics: glibc and macOS).
//
// Each scene runs three times on fresh instances and every timed block counts with its
// least time over the runs; the core share and the worst block count the rendering
// thread's own CPU time, and the worst block by wall-clock time is printed beside it.
// The instruction count per frame and voice comes from scripts/count-instructions.sh.
// With --baseline the wide kernel forms stay off, as on a processor without AVX2.

#include "support/FreshHome.h"
#include "HeapInUse.h"
#include "OfflineHost.h"
#include "engine/WideKernels.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>
#include <time.h>

namespace
{
constexpr int runsPerScene = 3;
constexpr int heldKeys[] { 36, 43, 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76, 79, 84 };
constexpr const char* modeNames[] { "Full", "Optimal", "CPU Saver", "Ultra Saver" };
constexpr double heapTarget = 16.0 * 1024.0 * 1024.0;

struct Targets
{
    double coreShare;  // at most, of one core (0: none)
    double worstBlock; // at most, of a block's budget (0: none)
};

constexpr Targets noTargets[4] {};
constexpr Targets standardTargets[4] { { 0.25, 0.50 }, { 0.02, 0.0 }, { 0.02, 0.0 }, { 0.005, 0.0 } };
constexpr Targets idleTargets[4] { { 0.0005, 0.0 }, { 0.0005, 0.0 }, { 0.0005, 0.0 }, { 0.0005, 0.0 } };

enum class Play
{
    retrigger,     // the keys struck every second for the whole timed stretch
    idleAfterTail, // the keys struck once and released; only the silence after is timed
};

struct Scene
{
    const char* name;
    const char* description;
    double sampleRate;
    int blockSize;
    double seconds; // timed audio
    Play play;
    const Targets* targets;
};

constexpr Scene scenes[] {
    { "standard", "16 keys retriggered every second, 48 kHz", 48000.0, 256, 20.0, Play::retrigger, standardTargets },
    { "96k", "16 keys retriggered every second, 96 kHz", 96000.0, 256, 10.0, Play::retrigger, noTargets },
    { "block32", "16 keys retriggered every second, 48 kHz", 48000.0, 32, 10.0, Play::retrigger, noTargets },
    { "idle", "silence after 16 keys and every tail have ended, 48 kHz", 48000.0, 256, 10.0, Play::idleAfterTail,
      idleTargets },
};

constexpr const char* handOverSceneName = "handover";
constexpr double handOverRate = 192000.0;
constexpr int handOverBlockSize = 32;
constexpr int handOvers = 40;
constexpr int blocksBetweenHandOvers = 600; // 0.1 s of ringing keys
constexpr double handOverTarget = 0.5;      // median, of a block's budget

constexpr double idleStrikeSeconds = 1.0;
constexpr double idleSilenceSeconds = 2.0;  // of exact zeros before the timing starts
constexpr double idleMaxWaitSeconds = 120.0;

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
    std::optional<double> heapBytes;  // none where the allocator keeps no statistics
    bool reachedSilence = true;       // idle scene: the tail ended within the wait
};

struct BlockTimes
{
    std::vector<double> cpu, wall;
    bool reachedSilence = true;
};

void addKeys (juce::MidiBuffer& midi, juce::uint8 status, juce::uint8 velocity, int offset)
{
    for (int key : heldKeys)
    {
        const juce::uint8 message[] { status, (juce::uint8) key, velocity };
        midi.addEvent (message, 3, offset);
    }
}

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return false;
    return true;
}

// Plays the keys once, releases them and renders untimed until the output has been exact
// silence for idleSilenceSeconds. False when the tail outlasted idleMaxWaitSeconds.
bool playUntilSilent (OfflineHost& host, const Scene& scene, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int strikeBlocks = (int) (idleStrikeSeconds * scene.sampleRate / scene.blockSize);
    const int silentBlocksNeeded = (int) (idleSilenceSeconds * scene.sampleRate / scene.blockSize);
    const int maxBlocks = (int) (idleMaxWaitSeconds * scene.sampleRate / scene.blockSize);
    int silentBlocks = 0;

    for (int block = 0; block < maxBlocks && silentBlocks < silentBlocksNeeded; ++block)
    {
        midi.clear();
        if (block == 0)
            addKeys (midi, 0x90, 100, 0);
        if (block == strikeBlocks)
            addKeys (midi, 0x80, 0, 0);

        host.processBlock (buffer, midi);
        silentBlocks = block > strikeBlocks && isSilent (buffer) ? silentBlocks + 1 : 0;
    }
    return silentBlocks >= silentBlocksNeeded;
}

// One run of the scene on a fresh instance: every timed block's CPU and wall-clock time.
BlockTimes runScene (const Scene& scene, int mode, std::optional<double>& heapBytes)
{
    const auto heapBefore = heapInUse();

    OfflineHost::Options options;
    options.sampleRate = scene.sampleRate;
    options.blockSize = scene.blockSize;
    OfflineHost host (options);

    auto& processor = host.getQuorindProcessor();
    auto* performanceMode = processor.parameterState.getParameter ("performanceMode");
    performanceMode->setValueNotifyingHost (performanceMode->convertTo0to1 ((float) mode));
    host.prepare();
    if (const auto heapAfter = heapInUse(); heapBefore && heapAfter)
        heapBytes = (double) *heapAfter - (double) *heapBefore;

    juce::AudioBuffer<float> buffer (2, scene.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    BlockTimes times;
    if (scene.play == Play::idleAfterTail)
        times.reachedSilence = playUntilSilent (host, scene, buffer, midi);

    const int numBlocks = (int) (scene.seconds * scene.sampleRate / scene.blockSize);
    const int blocksPerSecond = (int) (scene.sampleRate / scene.blockSize);
    times.cpu.reserve ((size_t) numBlocks);
    times.wall.reserve ((size_t) numBlocks);

    for (int block = 0; block < numBlocks; ++block)
    {
        midi.clear();

        // Every second: release all 16 keys and strike them again at the same offset.
        if (scene.play == Play::retrigger && block % blocksPerSecond == 0)
        {
            const int offset = (block / blocksPerSecond * 37) % scene.blockSize;
            if (block > 0)
                addKeys (midi, 0x80, 0, offset);
            addKeys (midi, 0x90, 100, offset);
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
ModeResult runMode (const Scene& scene, int mode)
{
    ModeResult result;
    BlockTimes least;

    for (int run = 0; run < runsPerScene; ++run)
    {
        std::optional<double> heapBytes;
        const auto times = runScene (scene, mode, heapBytes);
        if (heapBytes)
            result.heapBytes = std::max (result.heapBytes.value_or (0.0), *heapBytes);
        result.reachedSilence = result.reachedSilence && times.reachedSilence;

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

    const double budget = scene.blockSize / scene.sampleRate;
    double totalCpu = 0.0, totalWall = 0.0;
    for (size_t block = 0; block < least.cpu.size(); ++block)
    {
        totalCpu += least.cpu[block];
        totalWall += least.wall[block];
        result.worstBlockShare = std::max (result.worstBlockShare, least.cpu[block] / budget);
        result.worstWallBlockShare = std::max (result.worstWallBlockShare, least.wall[block] / budget);
    }

    result.coreShare = totalCpu / scene.seconds;
    result.realTimeFactor = scene.seconds / totalWall;
    return result;
}

bool meets (const Targets& target, const ModeResult& result)
{
    return (target.coreShare <= 0.0 || result.coreShare <= target.coreShare)
        && (target.worstBlock <= 0.0 || result.worstBlockShare <= target.worstBlock)
        && result.heapBytes.value_or (0.0) <= heapTarget && result.reachedSilence;
}

void printTarget (const Targets& target)
{
    char text[32] = "";
    if (target.coreShare > 0.0)
        std::snprintf (text, sizeof (text), "<= %g%%", 100.0 * target.coreShare);
    std::printf (" %10s", text);
}

// Runs the scene in every mode (or only onlyMode); false when a target was missed.
bool runAndPrint (const Scene& scene, int onlyMode)
{
    std::printf ("%s: %s, %d-sample blocks (budget %.3f ms a block), %.0f s timed\n", scene.name,
                 scene.description, scene.blockSize, 1000.0 * scene.blockSize / scene.sampleRate, scene.seconds);
    std::printf ("%-12s %12s %11s %10s %12s %12s %14s\n", "mode", "real-time x", "core share", "target",
                 "worst block", "(wall clock)", "heap after prep");

    bool allMet = true;
    for (int mode = 0; mode < 4; ++mode)
    {
        if (onlyMode >= 0 && mode != onlyMode)
            continue;

        const auto result = runMode (scene, mode);
        const bool met = meets (scene.targets[mode], result);
        allMet = allMet && met;

        std::printf ("%-12s %11.1fx %10.3f%%", modeNames[mode], result.realTimeFactor, 100.0 * result.coreShare);
        printTarget (scene.targets[mode]);
        char heap[32] = "not measured";
        if (result.heapBytes)
            std::snprintf (heap, sizeof (heap), "%.2f MB", *result.heapBytes / (1024.0 * 1024.0));
        std::printf (" %11.1f%% %11.1f%% %14s%s%s\n", 100.0 * result.worstBlockShare,
                     100.0 * result.worstWallBlockShare, heap,
                     result.reachedSilence ? "" : "  (never fell silent)", met ? "" : "  (target missed)");
        std::fflush (stdout);
    }
    std::printf ("\n");
    return allMet;
}

// Sounds applied in turn while the keys ring; only the block that takes each one over counts.
std::vector<double> runHandOvers()
{
    OfflineHost::Options options;
    options.sampleRate = handOverRate;
    options.blockSize = handOverBlockSize;
    OfflineHost host (options);

    auto& processor = host.getQuorindProcessor();
    processor.ensureFactoryPresetsBuilt();
    const PresetData sounds[] { processor.getFactoryPresets()[0], processor.getFactoryPresets()[11] };
    host.prepare();

    juce::AudioBuffer<float> buffer (2, handOverBlockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::vector<double> handOverTimes;

    for (int turn = 0; turn < handOvers; ++turn)
    {
        for (int block = 0; block < blocksBetweenHandOvers; ++block)
        {
            midi.clear();
            if (block == 0)
                addKeys (midi, 0x90, 100, 0);
            host.processBlock (buffer, midi);
        }

        processor.applyPresetData (sounds[turn % 2]);

        midi.clear();
        const double cpuStart = threadSeconds();
        host.processBlock (buffer, midi);
        handOverTimes.push_back (threadSeconds() - cpuStart);
    }

    return handOverTimes;
}

// As the other scenes: three runs on fresh instances, each hand-over at its least time.
bool runAndPrintHandOvers()
{
    auto least = runHandOvers();
    for (int run = 1; run < runsPerScene; ++run)
    {
        const auto times = runHandOvers();
        for (size_t i = 0; i < least.size(); ++i)
            least[i] = std::min (least[i], times[i]);
    }

    std::sort (least.begin(), least.end());
    const double budget = handOverBlockSize / handOverRate;
    const double median = least[least.size() / 2] / budget;
    const bool met = median <= handOverTarget;

    std::printf ("%s: a new sound taken over while 16 keys ring, %.0f kHz, %d-sample blocks (budget %.1f us),\n"
                 "%d hand-overs: the hand-over block takes %.1f%% of its budget (median, target <= %.0f%%),\n"
                 "worst %.1f%%%s\n\n",
                 handOverSceneName, handOverRate / 1000.0, handOverBlockSize, 1.0e6 * budget, handOvers,
                 100.0 * median, 100.0 * handOverTarget, 100.0 * least.back() / budget, met ? "" : "  (target missed)");
    std::fflush (stdout);
    return met;
}
} // namespace

// Arguments pick what runs: a mode number (0..3) runs that mode alone, a scene name that
// scene alone (e.g. "EngineBenchmark 0 idle" under a profiler); without them, everything.
int main (int argc, char** argv)
{
    const FreshHome home ("quorind-bench-home-");
    if (! home.confirmInUse ("EngineBenchmark"))
        return 2;

    int onlyMode = -1;
    const char* onlyScene = nullptr;
    bool baselineOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--baseline") == 0)
            baselineOnly = true;
        else if (std::strlen (argv[i]) == 1 && argv[i][0] >= '0' && argv[i][0] <= '3')
            onlyMode = argv[i][0] - '0';
        else
            onlyScene = argv[i];
    }

    const bool handOverOnly = onlyScene != nullptr && std::strcmp (onlyScene, handOverSceneName) == 0;
    if (onlyScene != nullptr && ! handOverOnly
        && std::none_of (std::begin (scenes), std::end (scenes),
                         [onlyScene] (const Scene& scene) { return std::strcmp (scene.name, onlyScene) == 0; }))
    {
        std::fprintf (stderr, "EngineBenchmark: no scene named \"%s\" (standard, 96k, block32, idle, handover)\n",
                      onlyScene);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;

    const bool wide = quorind::fastmath::chooseWideKernels (! baselineOnly);
    std::printf ("Quorind Halvo engine benchmark: the start-up sound, least time per block over %d runs, %s kernels\n\n",
                 runsPerScene, wide ? "four-wide (AVX2)" : "baseline");

    bool allMet = true;
    for (const auto& scene : scenes)
        if (onlyScene == nullptr || std::strcmp (scene.name, onlyScene) == 0)
            allMet = runAndPrint (scene, onlyMode) && allMet;

    if (onlyScene == nullptr || handOverOnly)
        allMet = runAndPrintHandOvers() && allMet;

    std::printf ("Targets: standard scene: Full at most 25%% of one core with no block above 50%% of its budget,\n"
                 "Optimal and CPU Saver 2%%, Ultra Saver 0.5%%; idle scene: below 0.05%% in every mode; hand-over\n"
                 "block at most half its budget (median); at most 16 MB of heap per instance after prepareToPlay.\n");
    if (! heapInUse())
        std::printf ("The heap is not measured here: this C library keeps no allocation statistics.\n");

    return allMet ? 0 : 1;
}

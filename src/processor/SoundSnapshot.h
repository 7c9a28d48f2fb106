#pragma once

#include "sound/PresetData.h"

#include <array>
#include <atomic>
#include <mutex>

// Hands the sound the audio thread plays to other threads as a consistent copy.
// A triple buffer: the writer fills its own slot and swaps it in with one atomic
// exchange, so it never waits; a reader swaps the newest slot out the same way.
// Only the numeric fields and the seed cross: the writer never touches a juce::String
// (a copy would change reference counts on the audio thread), so the name and
// category of every copy keep the record defaults.
class SoundSnapshot
{
public:
    SoundSnapshot() = default;

    // One writer at a time: the audio thread, or prepareToPlay while no block runs.
    void publish (const PresetData& sound) noexcept;

    // The writer's own record of the seed it last published.
    std::int64_t publishedSeed() const noexcept { return lastPublishedSeed; }

    // Any thread but the writer's; readers queue behind each other, never behind the writer.
    // Before the first publish this is the record defaults.
    PresetData read() const;

private:
    static constexpr int indexMask = 3;
    static constexpr int freshBit = 4;

    std::array<PresetData, 3> slots;
    int writerSlot = 0;
    std::int64_t lastPublishedSeed = PresetData {}.seed;
    mutable std::atomic<int> handOver { 1 };
    mutable int readerSlot = 2;
    mutable std::mutex readerMutex;

    SoundSnapshot (const SoundSnapshot&) = delete;
    SoundSnapshot& operator= (const SoundSnapshot&) = delete;
};

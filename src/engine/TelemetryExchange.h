#pragma once

#include "engine/VoiceTelemetry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

// Carries the voice telemetry and the LFO display phases from the audio thread to the
// message thread as one consistent copy. The writer never waits: it bumps a sequence
// number around its stores; a reader that saw the number change (or odd) copies again.
class TelemetryExchange
{
public:
    static constexpr int wordsPerVoice = (int) (sizeof (VoiceTelemetry) / sizeof (std::uint32_t));
    static constexpr int numWords = numQuorindVoices * wordsPerVoice + 3;

    struct Contents
    {
        std::array<VoiceTelemetry, numQuorindVoices> voices {};
        std::array<float, 3> lfoDisplayPhases {};
    };

    TelemetryExchange() noexcept
    {
        publish (Contents {});
    }

    // Audio thread only (one writer).
    void publish (const Contents& contents) noexcept
    {
        const auto start = sequence.load (std::memory_order_relaxed);
        sequence.store (start + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        int w = 0;
        for (const auto& record : contents.voices)
        {
            std::uint32_t raw[wordsPerVoice];
            std::memcpy (raw, &record, sizeof (raw));
            for (auto word : raw)
                words[(size_t) w++].store (word, std::memory_order_relaxed);
        }
        for (auto phase : contents.lfoDisplayPhases)
        {
            std::uint32_t word;
            std::memcpy (&word, &phase, sizeof (word));
            words[(size_t) w++].store (word, std::memory_order_relaxed);
        }

        sequence.store (start + 2, std::memory_order_release);
    }

    // Message thread. Copies again while a publication is under way; a publication takes
    // microseconds once per block, so this settles at once.
    Contents read() const noexcept
    {
        Contents contents;
        std::uint32_t raw[numWords];

        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            if ((before & 1u) == 0)
            {
                for (int i = 0; i < numWords; ++i)
                    raw[i] = words[(size_t) i].load (std::memory_order_relaxed);

                std::atomic_thread_fence (std::memory_order_acquire);
                if (sequence.load (std::memory_order_relaxed) == before)
                    break;
            }

            std::this_thread::yield();
        }

        std::memcpy (contents.voices.data(), raw, sizeof (contents.voices));
        std::memcpy (contents.lfoDisplayPhases.data(), raw + numQuorindVoices * wordsPerVoice,
                     sizeof (contents.lfoDisplayPhases));
        return contents;
    }

private:
    std::atomic<std::uint32_t> sequence { 0 };
    std::array<std::atomic<std::uint32_t>, numWords> words {};
};

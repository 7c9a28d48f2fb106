/*
 * Three-slot hand-over: publish fills the writer's slot, swaps its index plus the fresh bit into
 * handOver and writes next into the slot it gets back.
 */
#include "processor/SoundSnapshot.h"
#include "sound/SoundFieldTable.h"

namespace
{
void copyNumericFields (const PresetData& from, PresetData& to) noexcept
{
    for (const auto& field : getSoundFieldTable())
        field.copy (from, to);

    to.seed = from.seed;
}
} // namespace

void SoundSnapshot::publish (const PresetData& sound) noexcept
{
    copyNumericFields (sound, slots[(size_t) writerSlot]);
    lastPublishedSeed = sound.seed;
    writerSlot = handOver.exchange (writerSlot | freshBit, std::memory_order_acq_rel) & indexMask;
}

PresetData SoundSnapshot::read() const
{
    const std::lock_guard<std::mutex> lock (readerMutex);

    // An unset bit means no publish since the last swap, so the reader returns its own slot again.
    if ((handOver.load (std::memory_order_relaxed) & freshBit) != 0)
        readerSlot = handOver.exchange (readerSlot, std::memory_order_acq_rel) & indexMask;

    return slots[(size_t) readerSlot];
}

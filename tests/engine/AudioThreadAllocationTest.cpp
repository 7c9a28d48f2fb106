// Replaces the global allocation functions of the whole test binary with ones that count
// the allocations made on a thread while that thread has armed the counter. Only this
// file may define them.

#include "engine/EngineTestSupport.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingAllocations = false;
thread_local long allocationsCounted = 0;

void* allocate (std::size_t size)
{
    if (countingAllocations)
        ++allocationsCounted;

    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingAllocations)
        ++allocationsCounted;

    const auto align = static_cast<std::size_t> (alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return memory;
    throw std::bad_alloc();
}

// Counts the allocations of the calling thread while it lives.
struct AllocationCounter
{
    AllocationCounter() { allocationsCounted = 0; countingAllocations = true; }
    ~AllocationCounter() { countingAllocations = false; }
    long count() const { return allocationsCounted; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }

class AudioThreadAllocationTest : public EngineHostTest {};

TEST_F (AudioThreadAllocationTest, TheCounterSeesAnAllocation)
{
    const AllocationCounter counter;
    auto* probe = new int (7);
    delete probe;
    EXPECT_EQ (counter.count(), 1);
}

TEST_F (AudioThreadAllocationTest, BlocksWithNotesAllocateNothing)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        auto& host = makeHost();
        auto& processor = host.getQuorindProcessor();
        setParameter (host, "performanceMode", (float) mode);

        // Everything a block needs is built before the counter is armed.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        host.prepare();

        long allocations = 0;

        for (int block = 0; block < 240; ++block)
        {
            midi.clear();
            const int key = 36 + (block * 7) % 60;

            // Chords, releases, steals, both all-off controllers, a sound hand-over with its panic.
            if (block % 3 == 0)
                for (int voice = 0; voice < 5; ++voice)
                {
                    const juce::uint8 on[] { 0x90, (juce::uint8) (key + voice * 4), 96 };
                    midi.addEvent (on, 3, (block * 37 + voice * 11) % blockSize);
                }
            if (block % 5 == 2)
            {
                const juce::uint8 off[] { 0x80, (juce::uint8) key, 0 };
                midi.addEvent (off, 3, 17);
            }
            if (block % 40 == 39)
            {
                const juce::uint8 allOff[] { 0xB3, (juce::uint8) (block % 80 == 79 ? 120 : 123), 0 };
                midi.addEvent (allOff, 3, 100);
            }
            if (block == 120)
                processor.applyPresetData (processor.factoryPresets[7]);

            const AllocationCounter counter;
            host.processBlock (buffer, midi);
            allocations += counter.count();
        }

        EXPECT_EQ (allocations, 0);
    }
}

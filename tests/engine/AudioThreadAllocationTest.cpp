// Counts, on a thread that has armed the counter, every allocation and every release of
// memory: malloc, calloc, realloc, free and the aligned forms, and through them operator
// new and delete, juce::HeapBlock and juce::AudioBuffer. Without a sanitizer this file
// replaces those functions for the whole test binary (only this file may define them)
// and passes the work on to the C library's own; under AddressSanitizer or
// ThreadSanitizer, whose runtimes own them, the sanitizer's allocation hooks count.
// ThreadSanitizer's runtime runs those hooks for every release but not for the aligned
// allocations, so under it this file also replaces the aligned forms, counts them and
// passes them on to the runtime's own.

#include "engine/EngineTestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <new>

#if defined(__SANITIZE_THREAD__)
 #define QUORIND_THREAD_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define QUORIND_THREAD_SANITIZER 1
 #endif
#endif

#if defined(__SANITIZE_ADDRESS__) || QUORIND_THREAD_SANITIZER
 #define QUORIND_COUNT_THROUGH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define QUORIND_COUNT_THROUGH_SANITIZER_HOOKS 1
 #endif
#endif

namespace
{
thread_local bool countingAllocations = false;
thread_local long allocationsCounted = 0;

void noteAllocatorCall() noexcept
{
    if (countingAllocations)
        ++allocationsCounted;
}

// Counts the allocator calls of the calling thread while it lives.
struct AllocationCounter
{
    AllocationCounter() { allocationsCounted = 0; countingAllocations = true; }
    ~AllocationCounter() { countingAllocations = false; }
    long count() const { return allocationsCounted; }
};
} // namespace

#if QUORIND_COUNT_THROUGH_SANITIZER_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));
namespace
{
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (
    [] (const volatile void*, size_t) { noteAllocatorCall(); },
    [] (const volatile void*) { noteAllocatorCall(); });
} // namespace

 #if QUORIND_THREAD_SANITIZER
extern "C"
{
void* __interceptor_aligned_alloc (size_t, size_t);
void* __interceptor_memalign (size_t, size_t);
int __interceptor_posix_memalign (void**, size_t, size_t);
void* __interceptor_valloc (size_t);
void* __interceptor_pvalloc (size_t);

void* aligned_alloc (size_t align, size_t size) noexcept { noteAllocatorCall(); return __interceptor_aligned_alloc (align, size); }
void* memalign (size_t align, size_t size) noexcept      { noteAllocatorCall(); return __interceptor_memalign (align, size); }
void* valloc (size_t size) noexcept                      { noteAllocatorCall(); return __interceptor_valloc (size); }
void* pvalloc (size_t size) noexcept                     { noteAllocatorCall(); return __interceptor_pvalloc (size); }

int posix_memalign (void** result, size_t align, size_t size) noexcept
{
    noteAllocatorCall();
    return __interceptor_posix_memalign (result, align, size);
}
}
 #endif
#else
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);

void* malloc (size_t size) noexcept                   { noteAllocatorCall(); return __libc_malloc (size); }
void* calloc (size_t count, size_t size) noexcept     { noteAllocatorCall(); return __libc_calloc (count, size); }
void* realloc (void* memory, size_t size) noexcept    { noteAllocatorCall(); return __libc_realloc (memory, size); }
void* aligned_alloc (size_t align, size_t size) noexcept { noteAllocatorCall(); return __libc_memalign (align, size); }
void* memalign (size_t align, size_t size) noexcept   { noteAllocatorCall(); return __libc_memalign (align, size); }
void* valloc (size_t size) noexcept                   { noteAllocatorCall(); return __libc_valloc (size); }
void* pvalloc (size_t size) noexcept                  { noteAllocatorCall(); return __libc_pvalloc (size); }

void free (void* memory) noexcept
{
    if (memory != nullptr)
        noteAllocatorCall();
    __libc_free (memory);
}

int posix_memalign (void** result, size_t align, size_t size) noexcept
{
    noteAllocatorCall();

    if (align % sizeof (void*) != 0 || (align & (align - 1)) != 0 || align == 0)
        return EINVAL;

    void* memory = __libc_memalign (align, size);
    if (memory == nullptr)
        return ENOMEM;

    *result = memory;
    return 0;
}
}
#endif

namespace
{
// What the optimiser must assume is read, so no allocation in the checks can be removed.
void keep (const void* memory)
{
    asm volatile ("" : : "g" (memory) : "memory");
}

// Called through volatile pointers, which the optimiser cannot see through.
void* (*volatile callMalloc) (size_t) = &std::malloc;
void* (*volatile callCalloc) (size_t, size_t) = &std::calloc;
void* (*volatile callRealloc) (void*, size_t) = &std::realloc;
void* (*volatile callAlignedAlloc) (size_t, size_t) = &std::aligned_alloc;
int (*volatile callPosixMemalign) (void**, size_t, size_t) = &::posix_memalign;
void (*volatile callFree) (void*) = &std::free;

struct alignas (64) CacheLine { float values[16]; };

class AudioThreadAllocationTest : public EngineHostTest {};
} // namespace

TEST_F (AudioThreadAllocationTest, TheCounterSeesEveryFormOfAllocation)
{
    struct Case
    {
        const char* name;
        long atLeast;  // a sanitizer's hooks count a realloc as an allocation and a release
        std::function<void()> allocate;
    };

    const Case cases[] = {
        { "malloc, free", 2, [] { void* p = callMalloc (24); keep (p); callFree (p); } },
        { "calloc, free", 2, [] { void* p = callCalloc (4, 8); keep (p); callFree (p); } },
        { "malloc, realloc, free", 3, [] { void* p = callMalloc (8); keep (p); p = callRealloc (p, 1 << 20); keep (p); callFree (p); } },
        { "aligned_alloc, free", 2, [] { void* p = callAlignedAlloc (64, 256); keep (p); callFree (p); } },
        { "posix_memalign, free", 2, [] { void* p = nullptr; callPosixMemalign (&p, 64, 256); keep (p); callFree (p); } },
        { "new, delete", 2, [] { auto* p = new int (7); keep (p); delete p; } },
        { "new[], delete[]", 2, [] { auto* p = new float[300]; keep (p); delete[] p; } },
        { "aligned new, delete", 2, [] { auto* p = new CacheLine(); keep (p); delete p; } },
        { "juce::HeapBlock grown", 1, [] { juce::HeapBlock<float> block (16); keep (block.get()); block.realloc (1 << 16); keep (block.get()); } },
        { "juce::AudioBuffer grown", 1, [] { juce::AudioBuffer<float> buffer (2, 16); keep (buffer.getReadPointer (0)); buffer.setSize (2, 4096, true); keep (buffer.getReadPointer (1)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        long counted = 0;
        {
            const AllocationCounter counter;
            c.allocate();
            counted = counter.count();
        }

        EXPECT_GE (counted, c.atLeast);
    }
}

// Every block a host can hand over allocates nothing: mono and stereo, 44.1 to 192 kHz,
// lengths from 1 to 4096 changing from block to block, with notes, controllers,
// automation and performance-mode changes between blocks, and sound hand-overs through
// both applyPresetData and setStateInformation.
TEST_F (AudioThreadAllocationTest, NoBlockAllocatesWhateverTheHostDoesBetweenBlocks)
{
    constexpr int maxBlock = 4096;
    constexpr int blocksPerLayout = 120;
    static constexpr int lengths[] { 1, 4096, 2, 3, 17, 64, 255, 256, 511, 1000, 2048, 4095, 7, 128 };
    static constexpr const char* automated[] { "cutoff", "resonance", "reverbMix", "delayTime", "chorusMix", "aether", "output" };

    // A second sound's state, saved beforehand, for the restore hand-over.
    juce::MemoryBlock otherState;
    {
        auto& source = makeHost();
        source.getQuorindProcessor().applyPresetData (source.getQuorindProcessor().getPresetData (11));
        source.render ({}, 256);
        otherState = source.saveState();
    }

    juce::Random random (1234);

    for (const bool mono : { false, true })
        for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            SCOPED_TRACE ((mono ? "mono, " : "stereo, ") + std::to_string ((int) rate) + " Hz");

            OfflineHost::Options options;
            options.sampleRate = rate;
            options.blockSize = maxBlock;
            options.mono = mono;
            OfflineHost host (options);
            auto& processor = host.getQuorindProcessor();

            // Everything a block needs is built before the counter is armed.
            juce::AudioBuffer<float> buffer (host.getNumOutputChannels(), maxBlock);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            host.prepare();

            long allocations = 0;

            for (int block = 0; block < blocksPerLayout; ++block)
            {
                const int length = block % 3 == 2 ? 1 + random.nextInt (maxBlock) : lengths[block % (int) std::size (lengths)];
                const int key = 36 + (block * 7) % 60;
                midi.clear();

                // Chords, releases, steals, both all-off controllers.
                if (block % 3 == 0)
                    for (int voice = 0; voice < 5; ++voice)
                    {
                        const juce::uint8 on[] { 0x90, (juce::uint8) (key + voice * 4), 96 };
                        midi.addEvent (on, 3, random.nextInt (length));
                    }
                if (block % 5 == 2)
                {
                    const juce::uint8 off[] { 0x80, (juce::uint8) key, 0 };
                    midi.addEvent (off, 3, length - 1);
                }
                if (block % 40 == 39)
                {
                    const juce::uint8 allOff[] { 0xB3, (juce::uint8) (block % 80 == 79 ? 120 : 123), 0 };
                    midi.addEvent (allOff, 3, length / 2);
                }

                // Between blocks, as a host's other threads do.
                for (const auto* id : automated)
                    if (auto* parameter = processor.parameterState.getParameter (id))
                        parameter->setValueNotifyingHost (random.nextFloat());
                if (block % 10 == 5)
                    setParameter (host, "performanceMode", (float) ((block / 10) % 4));
                if (block == 40)
                    processor.applyPresetData (processor.getPresetData (7));
                if (block == 80)
                    processor.setStateInformation (otherState.getData(), (int) otherState.getSize());

                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), length);
                const AllocationCounter counter;
                host.processBlock (view, midi);
                allocations += counter.count();
            }

            EXPECT_EQ (allocations, 0);
        }
}

#include "engine/ProcessorFacts.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define QUORIND_READS_CPUID 1
#else
#define QUORIND_READS_CPUID 0
#endif

namespace quorind::fastmath
{
namespace
{
struct RequiredBit
{
    std::uint32_t ProcessorFacts::*word;
    int bit;
};

// What the target attribute "avx2" turns on in GCC and clang alike: AVX2 and, through it,
// AVX, SSE3 to SSE4.2 (with CRC32), POPCNT and XSAVE. OSXSAVE says XGETBV may be asked.
constexpr RequiredBit requiredBits[] {
    { &ProcessorFacts::leaf1Ecx, 0 },  // SSE3
    { &ProcessorFacts::leaf1Ecx, 9 },  // SSSE3
    { &ProcessorFacts::leaf1Ecx, 19 }, // SSE4.1
    { &ProcessorFacts::leaf1Ecx, 20 }, // SSE4.2
    { &ProcessorFacts::leaf1Ecx, 23 }, // POPCNT
    { &ProcessorFacts::leaf1Ecx, 26 }, // XSAVE
    { &ProcessorFacts::leaf1Ecx, 27 }, // OSXSAVE
    { &ProcessorFacts::leaf1Ecx, 28 }, // AVX
    { &ProcessorFacts::leaf7Ebx, 5 },  // AVX2
};

constexpr std::uint32_t osxsaveBit = 1u << 27;
constexpr std::uint64_t xmmAndYmmStates = 0b110;
} // namespace

bool ProcessorFacts::runsFourWideKernels() const noexcept
{
    // Below leaf 7 its words are whatever the processor answers for an unknown leaf.
    if (highestLeaf < 7)
        return false;

    for (const auto& required : requiredBits)
        if (((this->*required.word >> required.bit) & 1u) == 0)
            return false;

    return (savedRegisterStates & xmmAndYmmStates) == xmmAndYmmStates;
}

ProcessorFacts ProcessorFacts::ofThisProcessor() noexcept
{
    ProcessorFacts facts;
#if QUORIND_READS_CPUID
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    facts.highestLeaf = __get_cpuid_max (0, nullptr);

    if (facts.highestLeaf >= 1)
    {
        __cpuid (1, eax, ebx, ecx, edx);
        facts.leaf1Ecx = ecx;
    }

    if (facts.highestLeaf >= 7)
    {
        __cpuid_count (7, 0, eax, ebx, ecx, edx);
        facts.leaf7Ebx = ebx;
    }

    // XGETBV faults unless the system has turned it on. Written as an instruction, since
    // its intrinsic would need the XSAVE target for this whole file.
    if ((facts.leaf1Ecx & osxsaveBit) != 0)
    {
        std::uint32_t low = 0, high = 0;
        __asm__ volatile ("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        facts.savedRegisterStates = ((std::uint64_t) high << 32) | low;
    }
#endif
    return facts;
}
} // namespace quorind::fastmath

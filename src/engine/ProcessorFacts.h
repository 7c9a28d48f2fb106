#pragma once

#include <cstdint>

namespace quorind::fastmath
{
// What the processor and the operating system report about the wide registers: the words
// of CPUID and XGETBV that decide whether the four-wide kernels may run. Read from the
// processor itself, never through the compiler runtime (whose __cpu_model a Mac's linker
// need not find); a test sets them to another machine's.
struct ProcessorFacts
{
    std::uint32_t highestLeaf = 0;          // CPUID leaf 0, EAX
    std::uint32_t leaf1Ecx = 0;             // CPUID leaf 1, ECX: SSE3 to SSE4.2, POPCNT, XSAVE, OSXSAVE, AVX
    std::uint32_t leaf7Ebx = 0;             // CPUID leaf 7 sub-leaf 0, EBX: AVX2
    std::uint64_t savedRegisterStates = 0;  // XCR0: the register states the system saves on a switch

    // This processor's facts; all zero off x86-64.
    static ProcessorFacts ofThisProcessor() noexcept;

    // Whether the processor has every instruction set the kernels' AVX2 target lets the
    // compiler use and the system saves the XMM and YMM registers.
    bool runsFourWideKernels() const noexcept;
};
} // namespace quorind::fastmath

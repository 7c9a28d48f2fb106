#include "engine/ProcessorFacts.h"
#include "engine/WideKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

using quorind::fastmath::ProcessorFacts;

namespace
{
// CPUID leaf 1 ECX bits.
constexpr std::uint32_t sse3 = 1u << 0, ssse3 = 1u << 9, sse41 = 1u << 19, sse42 = 1u << 20, popcnt = 1u << 23,
                        xsave = 1u << 26, osxsave = 1u << 27, avx = 1u << 28;
// CPUID leaf 7 EBX bit.
constexpr std::uint32_t avx2 = 1u << 5;
// XCR0 bits: x87, XMM and YMM register states.
constexpr std::uint64_t x87State = 1, xmmState = 2, ymmState = 4;

constexpr std::uint32_t sse42Processor = sse3 | ssse3 | sse41 | sse42 | popcnt;
constexpr std::uint32_t avxProcessor = sse42Processor | xsave | osxsave | avx;

// An AVX2 processor whose system saves the wide registers: Haswell or later, as in most
// Intel Macs and this machine.
constexpr ProcessorFacts withAvx2 { 13, avxProcessor, avx2, x87State | xmmState | ymmState };

ProcessorFacts without (ProcessorFacts facts, std::uint32_t leaf1Bits, std::uint32_t leaf7Bits = 0)
{
    facts.leaf1Ecx &= ~leaf1Bits;
    facts.leaf7Ebx &= ~leaf7Bits;
    return facts;
}

ProcessorFacts withStates (ProcessorFacts facts, std::uint64_t states)
{
    facts.savedRegisterStates = states;
    return facts;
}

ProcessorFacts withHighestLeaf (ProcessorFacts facts, std::uint32_t leaf)
{
    facts.highestLeaf = leaf;
    return facts;
}

struct FactsCase
{
    const char* what;
    ProcessorFacts facts;
    bool runs;
};

// The flags Linux lists for this processor, the system's own view of it (it drops AVX and
// AVX2 when it does not save their registers); empty where there is no /proc/cpuinfo.
std::set<std::string> systemCpuFlags()
{
    std::ifstream cpuinfo ("/proc/cpuinfo");
    std::string line;
    while (std::getline (cpuinfo, line))
        if (line.rfind ("flags", 0) == 0)
        {
            std::istringstream words (line.substr (line.find (':') + 1));
            return { std::istream_iterator<std::string> (words), std::istream_iterator<std::string>() };
        }
    return {};
}
} // namespace

TEST (ProcessorFacts, FourWideKernelsRunOnlyWithEverythingTheirTargetUses)
{
    const FactsCase cases[] {
        { "AVX2, registers saved", withAvx2, true },
        { "no AVX2 (Sandy and Ivy Bridge, as in the 2013 Mac Pro)", without (withAvx2, 0, avx2), false },
        { "SSE4.2 only (Nehalem; Rosetta 2 without AVX)", { 13, sse42Processor, 0, 0 }, false },
        { "system saves no YMM state", withStates (withAvx2, x87State | xmmState), false },
        { "system saves no XMM state", withStates (withAvx2, x87State | ymmState), false },
        { "XGETBV not enabled (OSXSAVE clear)", without (withAvx2, osxsave), false },
        { "AVX hidden by a hypervisor", without (withAvx2, avx), false },
        { "highest leaf 6: leaf 7 unanswered", withHighestLeaf (withAvx2, 6), false },
        { "highest leaf 7", withHighestLeaf (withAvx2, 7), true },
        { "no SSE3", without (withAvx2, sse3), false },
        { "no SSSE3", without (withAvx2, ssse3), false },
        { "no SSE4.1", without (withAvx2, sse41), false },
        { "no SSE4.2", without (withAvx2, sse42), false },
        { "no POPCNT", without (withAvx2, popcnt), false },
        { "no XSAVE", without (withAvx2, xsave), false },
        { "nothing known (not x86-64)", ProcessorFacts {}, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.facts.runsFourWideKernels(), c.runs) << c.what;
}

// The processor's own answer agrees with the system's list of what it may use.
TEST (ProcessorFacts, ThisProcessorAgreesWithTheSystem)
{
    const auto flags = systemCpuFlags();
    if (flags.empty())
        GTEST_SKIP() << "no /proc/cpuinfo";

    bool listed = true;
    for (const char* flag : { "pni", "ssse3", "sse4_1", "sse4_2", "popcnt", "xsave", "avx", "avx2" })
        listed = listed && flags.count (flag) == 1;

    const auto facts = ProcessorFacts::ofThisProcessor();
    EXPECT_EQ (facts.runsFourWideKernels(), listed);
    EXPECT_EQ (quorind::fastmath::wideKernelsAvailable(), listed);
}

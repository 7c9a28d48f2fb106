#include "engine/WrittenSpan.h"

#include <gtest/gtest.h>

namespace
{
constexpr int length = 100;
constexpr float written = 1.0f;
constexpr float untouched = 7.0f; // stands for what a clear has no reason to visit

WrittenSpan::Lines linesOf (float value)
{
    return { std::vector<float> (length, value), std::vector<float> (length, value) };
}

// Writes `count` samples from `from`, wrapping, as a stage's block loop does.
void write (WrittenSpan& span, WrittenSpan::Lines& lines, int from, int count)
{
    for (int i = 0; i < count; ++i)
        for (auto& line : lines)
            line[(size_t) ((from + i) % length)] = written;
    span.noteWrites (from, count, length);
}

int countOf (const WrittenSpan::Lines& lines, float value)
{
    int count = 0;
    for (const auto& line : lines)
        for (float x : line)
            count += x == value ? 1 : 0;
    return count;
}
} // namespace

// A clear zeroes every position written since the last one and visits no other, so its
// cost follows what was written, not the length of the lines.
TEST (WrittenSpan, AClearZeroesWhatWasWrittenAndNothingElse)
{
    struct Block { int from, count; };
    struct Case
    {
        const char* name;
        std::vector<Block> blocks;
        int reach;
        int zeroed;      // per line
        int leftWritten; // per line: written, but beyond the reach
    };

    const Case cases[] {
        { "nothing written", {}, length, 0, 0 },
        { "one run", { { 10, 20 } }, length, 20, 0 },
        { "runs that follow on, across the end", { { 70, 20 }, { 90, 25 } }, length, 45, 0 },
        { "more than the line holds", { { 30, 60 }, { 90, 60 } }, length, length, 0 },
        { "a reach shorter than the run", { { 40, 50 } }, 12, 12, 38 },
        { "a run that does not follow on", { { 10, 5 }, { 50, 5 } }, length, length, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WrittenSpan span;
        auto lines = linesOf (untouched);
        for (const auto& block : c.blocks)
            write (span, lines, block.from, block.count);

        span.clear (lines, c.reach);
        EXPECT_EQ (countOf (lines, 0.0f), 2 * c.zeroed);
        EXPECT_EQ (countOf (lines, written), 2 * c.leftWritten);
    }
}

TEST (WrittenSpan, AReachLimitedClearTakesTheNewestSamplesAndStartsOver)
{
    WrittenSpan span;
    auto lines = linesOf (0.0f);
    write (span, lines, 95, 10); // 95..99, 0..4

    span.clear (lines, 7);
    for (int p : { 98, 99, 0, 1, 2, 3, 4 })
        EXPECT_EQ (lines[0][(size_t) p], 0.0f) << p;
    for (int p : { 95, 96, 97 })
        EXPECT_EQ (lines[1][(size_t) p], written) << p; // beyond the reach: left as it was

    // After a clear the next writes are a new run, wherever they start; what lay beyond
    // the reach is not visited again.
    write (span, lines, 60, 3);
    span.clear (lines, length);
    EXPECT_EQ (countOf (lines, written), 2 * 3);
    for (int p : { 60, 61, 62 })
        EXPECT_EQ (lines[0][(size_t) p], 0.0f) << p;
}

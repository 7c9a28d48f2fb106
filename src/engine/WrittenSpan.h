#pragma once

#include <algorithm>
#include <array>
#include <vector>

// What a pair of circular lines may hold since they were last cleared: the run of positions
// written last (ending where the next write goes), or anything at all once a write did not
// follow on from the one before. A clear then zeroes only that run, so its cost follows
// what was written instead of the lines' length.
class WrittenSpan
{
public:
    using Lines = std::array<std::vector<float>, 2>;

    // `count` samples were written from position `from` on lines of `length` samples.
    void noteWrites (int from, int count, int length) noexcept
    {
        if (length <= 0 || count <= 0)
            return;

        if (written > 0 && from != end)
            scattered = true;

        written = std::min (length, written + count);
        end = (from + count) % length;
    }

    // Zeroes what was written, at most the `reach` positions written last (a reader that
    // never looks further back than `reach` behind the next write sees only zeros), and
    // starts over. Writes that did not follow on clear the whole lines.
    void clear (Lines& lines, int reach) noexcept
    {
        const int length = (int) std::min (lines[0].size(), lines[1].size());

        if (scattered)
        {
            for (auto& line : lines)
                std::fill (line.begin(), line.end(), 0.0f);
        }
        else if (length > 0)
        {
            const int count = std::min (written, std::min (reach, length));
            const int first = end - count;

            for (auto& line : lines)
            {
                if (first >= 0)
                {
                    std::fill (line.begin() + first, line.begin() + end, 0.0f);
                }
                else
                {
                    std::fill (line.begin() + (length + first), line.begin() + length, 0.0f);
                    std::fill (line.begin(), line.begin() + end, 0.0f);
                }
            }
        }

        forget();
    }

    // For lines that may hold anything: the next clear zeroes them whole.
    void assumeAnything() noexcept
    {
        scattered = true;
    }

    // For lines that were refilled with zeros or emptied.
    void forget() noexcept
    {
        end = 0;
        written = 0;
        scattered = false;
    }

private:
    int end = 0;
    int written = 0;
    bool scattered = false;
};

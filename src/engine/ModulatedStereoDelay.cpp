/*
 * Sizes, resets and clears the stereo delay lines shared by two modulated stages. It tracks which
 * positions were written and how many trailing positions hold zeros, so that clearing and
 * silent-block skipping stay cheap. prepare must run before processing; release empties the lines,
 * and mayProcess then refuses them until the next prepare.
 */
#include "engine/ModulatedStereoDelay.h"

#include <algorithm>

void ModulatedStereoDelay::prepare (double sampleRate, int maximumBlockSize, double seconds)
{
    const auto fourBlocks = 4 * (std::size_t) std::max (0, maximumBlockSize);
    // For example, 0.05 s at 48000 Hz with 512-sample blocks gives max(2400 + 8, 2048) = 2408
    // positions.
    const auto length = std::max ((std::size_t) (seconds * sampleRate) + 8, fourBlocks);
    if (lines[0].size() == length && lines[1].size() == length)
        return;

    for (auto& line : lines)
        line.assign (length, 0.0f);
    writeIndex = 0;
    written.forget();
    // Freshly zeroed lines count as all zeros, so the first silent blocks can be skipped.
    zeroRun = (int) length;
}

void ModulatedStereoDelay::release() noexcept
{
    for (auto& line : lines)
        line.clear();
    writeIndex = 0;
    phases = {};
    written.forget();
    zeroRun = 0;
}

void ModulatedStereoDelay::reset (double secondPhase) noexcept
{
    // Writes start over at 0, so the zeros written last no longer lead up to them.
    if (! holdsOnlyZeros())
        zeroRun = 0;
    writeIndex = 0;
    phases = { 0.0, secondPhase };
}

void ModulatedStereoDelay::clear() noexcept
{
    written.clear (lines, length());
    zeroRun = length();
}

void ModulatedStereoDelay::finishWrites (int nextWriteIndex, int samplesWritten, bool zerosWritten) noexcept
{
    written.noteWrites (writeIndex, samplesWritten, length());
    // A non-zero write resets the run, and zero writes extend it up to the line length.
    zeroRun = zerosWritten ? std::min (length(), zeroRun + samplesWritten) : 0;
    writeIndex = nextWriteIndex;
}

bool ModulatedStereoDelay::mayProcess (float wetTarget, float wetMix) const noexcept
{
    if (lines[1].size() != lines[0].size() || length() < 8)
        return false;
    return wetTarget > 0.0001f || wetMix > 0.0001f;
}

bool ModulatedStereoDelay::clearWhenFaded (bool runs, float wetMix) noexcept
{
    if (runs || wetMix > 0.0001f)
        return false;

    clear();
    // clear leaves the write index alone, so it is set back to the start here.
    writeIndex = 0;
    return true;
}

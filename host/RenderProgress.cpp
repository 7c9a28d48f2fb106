/*
 * Throttles reports by the clock: none before quietSeconds after construction, then at most one
 * per 0.25 s on a terminal and one per 10 s otherwise, a terminal line being overwritten through
 * its leading carriage return.
 */
#include "RenderProgress.h"

#include <chrono>

namespace
{
constexpr double terminalInterval = 0.25;
constexpr double logInterval = 10.0;
} // namespace

double RenderProgress::wallClock()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// clock is declared before nextReport, so it is already set when nextReport's initialiser calls
// it.
RenderProgress::RenderProgress (std::ostream& stream, double total, bool terminal, Clock clockToUse)
    : out (stream), totalSeconds (total), onTerminal (terminal), clock (std::move (clockToUse)),
      nextReport (clock() + quietSeconds)
{
}

void RenderProgress::update (double renderedSeconds)
{
    const double now = clock();

    if (now < nextReport)
        return;

    nextReport = now + (onTerminal ? terminalInterval : logInterval);

    // Truncated, not rounded: 59.99 of 60 s shows 99 %; a total of zero shows 100 %.
    const int percent = totalSeconds > 0.0 ? (int) (100.0 * renderedSeconds / totalSeconds) : 100;
    const auto line = "quorind-render: rendered " + juce::String (renderedSeconds, 1) + " of "
                    + juce::String (totalSeconds, 1) + " s (" + juce::String (percent) + " %)";

    out << (onTerminal ? "\r" : "") << line << (onTerminal ? "" : "\n") << std::flush;
    shown = true;
}

void RenderProgress::finish()
{
    if (shown && onTerminal)
        out << '\n' << std::flush;

    shown = false;
}

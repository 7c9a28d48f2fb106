#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <ostream>

// The progress line quorind-render shows on stderr for a render that takes a while:
// nothing for the first few seconds, then the rendered length against the whole,
// rewritten in place on a terminal and a line now and then otherwise.
class RenderProgress
{
public:
    static constexpr double quietSeconds = 3.0;

    using Clock = std::function<double()>;  // seconds, from any fixed point

    RenderProgress (std::ostream& out, double totalSeconds, bool onTerminal, Clock clock = wallClock);

    void update (double renderedSeconds);

    // Ends a line left open on a terminal.
    void finish();

private:
    static double wallClock();

    std::ostream& out;
    double totalSeconds;
    bool onTerminal;
    Clock clock;
    double nextReport;
    bool shown = false;
};

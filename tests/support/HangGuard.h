#pragma once

#include "support/TestTimeLimit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

// Work that hangs cannot be stopped, so the test process ends, naming it.
[[noreturn]] inline void endTestsAsHang (const std::string& what, double timeoutSeconds)
{
    std::fprintf (stderr, "%s: still running after %.0f s, taken as a hang\n", what.c_str(), timeoutSeconds);
    std::fflush (stderr);
    std::_Exit (1);
}

// A hang guard, not a speed limit, for work that must run on the calling thread (the message
// thread): the scope still open after timeoutSeconds ends the test process.
class ScopedHangGuard
{
public:
    ScopedHangGuard (std::string what, double timeoutSeconds)
        : watcher ([closed = closed.get_future(), what = std::move (what), timeoutSeconds]
                   {
                       if (closed.wait_for (std::chrono::duration<double> (timeoutSeconds)) != std::future_status::ready)
                           endTestsAsHang (what, timeoutSeconds);
                   })
    {
    }

    ~ScopedHangGuard()
    {
        closed.set_value();
        watcher.join();
    }

    ScopedHangGuard (const ScopedHangGuard&) = delete;
    ScopedHangGuard& operator= (const ScopedHangGuard&) = delete;

private:
    std::promise<void> closed;
    std::thread watcher;
};

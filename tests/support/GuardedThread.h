#pragma once

#include "support/HangGuard.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <pthread.h>
#include <string>

// Runs work on a thread with the given stack (hosts restore on threads with as little as
// 1 MiB) and waits for it. A hang guard, not a speed limit: work still running after
// timeoutSeconds cannot be stopped, so the test process ends there, naming it.
inline void runGuardedOnThread (const std::string& what, size_t stackBytes, double timeoutSeconds, std::function<void()> work)
{
    struct Job
    {
        std::function<void()> work;
        std::promise<void> done;
    };
    auto* job = new Job { std::move (work), {} };  // left to a thread that never ends
    auto finished = job->done.get_future();

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackBytes);

    pthread_t thread;
    const auto run = [] (void* argument) -> void*
    {
        auto* running = static_cast<Job*> (argument);
        running->work();
        running->done.set_value();
        return nullptr;
    };

    if (pthread_create (&thread, &attributes, run, job) != 0)
    {
        std::fprintf (stderr, "cannot start a thread for %s\n", what.c_str());
        std::abort();
    }
    pthread_attr_destroy (&attributes);

    if (finished.wait_for (std::chrono::duration<double> (timeoutSeconds)) != std::future_status::ready)
        endTestsAsHang (what, timeoutSeconds);

    pthread_join (thread, nullptr);
    delete job;
}

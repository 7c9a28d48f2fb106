#pragma once

#include "text/FileId.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <utility>
#include <vector>

// A child process inherits the test's HOME and may write under it after the test has ended:
// the framework's desktop starts gsettings, whose usual store keeps a file in the home's
// .cache. So no test may start a child with the user's HOME, the one the program started
// with: the test that does fails, and needs a home of its own (TempHomeTest). Children are
// seen as they are forked, which is how the framework starts them (ChildProcess).
class ChildHomeCheck : public ::testing::EmptyTestEventListener
{
public:
    // In main, once, before any test runs.
    static void install (::testing::TestEventListeners& listeners)
    {
        auto& watch = state();
        const std::lock_guard<std::mutex> lock (watch.mutex);

        if (const char* home = std::getenv ("HOME"))
        {
            watch.usersHome = home;
            watch.usersHomeId = fileIdOf (juce::File (juce::String::fromUTF8 (home)));
        }

        ::pthread_atfork (nullptr, noteChildStarted, nullptr);
        listeners.Append (new ChildHomeCheck);
    }

    // The HOME of each child started with the user's since the last call.
    static std::vector<std::string> takeChildrenStartedInTheUsersHome()
    {
        auto& watch = state();
        const std::lock_guard<std::mutex> lock (watch.mutex);
        return std::exchange (watch.childrenInTheUsersHome, {});
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        for (const auto& home : takeChildrenStartedInTheUsersHome())
            ADD_FAILURE() << "a child process started with the user's HOME (" << home
                          << "): the test needs a home of its own (TempHomeTest) before anything starts one";
    }

private:
    struct State
    {
        std::mutex mutex;
        std::optional<std::string> usersHome; // nothing where HOME was unset
        std::optional<FileId> usersHomeId;
        std::vector<std::string> childrenInTheUsersHome;
    };

    static State& state()
    {
        static State watch;
        return watch;
    }

    // In the parent, just after a fork: HOME names the user's home when it names the same
    // folder, or, where either is missing, reads the same.
    static void noteChildStarted()
    {
        auto& watch = state();
        const std::lock_guard<std::mutex> lock (watch.mutex);
        const char* home = std::getenv ("HOME");
        const std::optional<std::string> now = home != nullptr ? std::optional<std::string> (home) : std::nullopt;
        const auto nowId = now ? fileIdOf (juce::File (juce::String::fromUTF8 (home))) : std::nullopt;

        if (nowId && watch.usersHomeId ? nowId == watch.usersHomeId : now == watch.usersHome)
            watch.childrenInTheUsersHome.push_back (now.value_or ("unset"));
    }
};

#pragma once

#include "support/FileBytes.h"
#include "support/TestTimeLimit.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef __linux__
 #include <sched.h>
#endif

namespace runningRender
{
using namespace std::chrono_literals;

// How long a step may take before the test gives up on it: a hang guard.
inline const auto stepLimit = std::chrono::duration<double> (hangGuardSeconds);

// How a render is started: its arguments, and what differs from a plain start.
struct Launch
{
    std::vector<std::string> arguments;
    int ignoredSignal = 0;                  // one it starts ignoring, as nohup has SIGHUP (0: none)
    std::vector<std::string> environment;   // "NAME=value", in place of the test's own value
    std::string standardOutput;             // a file (or FIFO) its stdout writes into; empty: /dev/null
    std::string standardError;              // the same for stderr
    std::optional<rlim_t> fileSizeLimit;    // bytes, as `ulimit -f` sets it
    int mountNamespace = -1;                // a descriptor of the mount namespace it runs in
};

// The wait status as a shell would tell it.
inline std::string describeStatus (int status)
{
    if (WIFSIGNALED (status))
        return "ended by signal " + std::to_string (WTERMSIG (status));
    if (WIFEXITED (status))
        return "exit " + std::to_string (WEXITSTATUS (status));
    return "status " + std::to_string (status);
}

// A render running as a child process, stopped and reaped by the test.
class RunningRender
{
public:
    explicit RunningRender (const std::vector<std::string>& arguments, int ignoredSignal = 0)
        : RunningRender (plainLaunch (arguments, ignoredSignal))
    {
    }

    explicit RunningRender (const Launch& launch)
    {
        // Everything the child needs is built before the fork: after it, only calls that
        // are safe in a copy of a threaded process.
        std::vector<const char*> argv { QUORIND_RENDER_PATH };
        for (const auto& argument : launch.arguments)
            argv.push_back (argument.c_str());
        argv.push_back (nullptr);

        const auto nameOf = [] (const std::string& variable) { return variable.substr (0, variable.find ('=')); };
        std::vector<std::string> environment (launch.environment);
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::none_of (launch.environment.begin(), launch.environment.end(),
                              [&] (const std::string& added) { return nameOf (added) == nameOf (*variable); }))
                environment.emplace_back (*variable);
        std::vector<const char*> envp;
        for (const auto& variable : environment)
            envp.push_back (variable.c_str());
        envp.push_back (nullptr);

        const int quiet = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
        const auto output = launch.standardOutput, error = launch.standardError;
        child = ::fork();

        if (child == 0)
        {
            // As a terminal or a service manager starts it, whatever the test runner ignores.
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ })
                ::sigaction (signal, &byDefault, nullptr);
            if (launch.ignoredSignal != 0)
                ::signal (launch.ignoredSignal, SIG_IGN);
            sigset_t none;
            sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);

            if (launch.fileSizeLimit)
            {
                const rlimit limit { *launch.fileSizeLimit, *launch.fileSizeLimit };
                if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                    ::_exit (125);
            }
#ifdef __linux__
            // Only a thread that shares its root and working folder with none may join a
            // mount namespace, and ThreadSanitizer starts a thread of its own in the child.
            if (launch.mountNamespace >= 0
                && (::unshare (CLONE_FS) != 0 || ::setns (launch.mountNamespace, CLONE_NEWNS) != 0))
                ::_exit (125);
#endif

            const auto redirect = [quiet] (const std::string& path, int descriptor)
            {
                const int file = path.empty() ? quiet : ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (file < 0 || ::dup2 (file, descriptor) < 0)
                    ::_exit (126);
            };
            redirect (output, STDOUT_FILENO);
            redirect (error, STDERR_FILENO);
            ::execve (argv[0], const_cast<char* const*> (argv.data()), const_cast<char* const*> (envp.data()));
            ::_exit (127);
        }

        ::close (quiet);
    }

    ~RunningRender()
    {
        if (child > 0 && ! status)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
        }
    }

    bool started() const { return child > 0; }
    pid_t pid() const { return child; }
    void send (int signal) const { ::kill (child, signal); }

    // Whether it has ended, without waiting.
    bool hasEnded()
    {
        int waitStatus = 0;
        if (! status && ::waitpid (child, &waitStatus, WNOHANG) == child)
            status = waitStatus;
        return status.has_value();
    }

    // Its wait status once it has ended, or nothing if it runs on past the limit.
    std::optional<int> waitForEnd()
    {
        for (const auto limit = std::chrono::steady_clock::now() + stepLimit; ! status && std::chrono::steady_clock::now() < limit;)
        {
            int waitStatus = 0;
            if (::waitpid (child, &waitStatus, WNOHANG) == child)
                status = waitStatus;
            else
                std::this_thread::sleep_for (2ms);
        }
        return status;
    }


private:
    static Launch plainLaunch (const std::vector<std::string>& arguments, int ignoredSignal)
    {
        Launch launch;
        launch.arguments = arguments;
        launch.ignoredSignal = ignoredSignal;
        return launch;
    }

    pid_t child = -1;
    std::optional<int> status;
};

// Every name in the folder, hidden ones included, with its bytes.
inline std::map<juce::String, std::string> namesAndBytesIn (const juce::File& folder)
{
    std::map<juce::String, std::string> contents;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        contents[entry.getFile().getFileName()] = bytesOfFile (entry.getFile());
    return contents;
}

// The names in the folder, for a message.
inline std::string namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& [name, bytes] : namesAndBytesIn (folder))
        names.add (name);
    return names.joinIntoString (", ").toStdString();
}

// Waits until the condition holds, or the limit passes.
template <typename Condition>
bool waitUntil (Condition&& holds)
{
    for (const auto limit = std::chrono::steady_clock::now() + stepLimit; std::chrono::steady_clock::now() < limit;
         std::this_thread::sleep_for (1ms))
        if (holds())
            return true;
    return false;
}

inline bool waitForFile (const juce::File& file)
{
    return waitUntil ([&] { return file.exists(); });
}

// Waits until the hidden temporary output shows, or the limit passes. The probes the
// command makes before it renders are not hidden.
inline bool waitForATemporaryOutput (const juce::File& folder)
{
    for (const auto limit = std::chrono::steady_clock::now() + stepLimit; std::chrono::steady_clock::now() < limit;
         std::this_thread::sleep_for (1ms))
        for (const auto& [name, bytes] : namesAndBytesIn (folder))
            if (name.startsWith ("."))
                return true;
    return false;
}
} // namespace runningRender

#include "StopSignals.h"

#include <algorithm>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int stopSignalNumbers[] { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

// Never destroyed: the waiting thread may still use them while the program exits.
std::recursive_mutex& holdLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

struct FileToRemove
{
    std::string path;
    int openDescriptor;
};

std::vector<FileToRemove>& filesToRemove()
{
    static auto* files = new std::vector<FileToRemove>;
    return *files;
}

[[noreturn]] void stopAsTheSignalWould (int signal)
{
    // The process ends here, holding the lock, so nothing is made after the removal.
    ::signal (signal, SIG_DFL);
    sigset_t justThis;
    sigemptyset (&justThis);
    sigaddset (&justThis, signal);
    pthread_sigmask (SIG_UNBLOCK, &justThis, nullptr);
    ::raise (signal);
    ::_exit (128 + signal);
}
} // namespace

sigset_t StopSignals::signals()
{
    sigset_t set;
    sigemptyset (&set);
    for (const int signal : stopSignalNumbers)
        sigaddset (&set, signal);
    return set;
}

void StopSignals::watch()
{
    // A signal the program was started ignoring (nohup, a shell's background job) stays
    // ignored: blocked, it would be held for the waiting thread instead of dropped.
    auto set = signals();
    for (const int signal : stopSignalNumbers)
    {
        struct sigaction action {};
        if (::sigaction (signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            sigdelset (&set, signal);
    }

    pthread_sigmask (SIG_BLOCK, &set, nullptr);

    std::thread ([set]
                 {
                     int signal = 0;
                     while (sigwait (&set, &signal) != 0)
                         ;

                     holdLock().lock();
                     for (const auto& file : filesToRemove())
                     {
                         if (file.openDescriptor >= 0)
                             ::close (file.openDescriptor);
                         ::unlink (file.path.c_str());
                     }
                     stopAsTheSignalWould (signal);
                 })
        .detach();
}

StopSignals::Hold::Hold() : lock (holdLock(), std::defer_lock)
{
    const auto set = signals();
    pthread_sigmask (SIG_BLOCK, &set, &signalsBefore);
    lock.lock();
}

StopSignals::Hold::~Hold()
{
    lock.unlock();
    pthread_sigmask (SIG_SETMASK, &signalsBefore, nullptr);
}

void StopSignals::removeOnStop (const std::string& path, int openDescriptor)
{
    const Hold hold;
    filesToRemove().push_back ({ path, openDescriptor });
}

void StopSignals::descriptorClosed (int descriptor)
{
    const Hold hold;
    for (auto& file : filesToRemove())
        if (file.openDescriptor == descriptor)
            file.openDescriptor = -1;
}

void StopSignals::keepOnStop (const std::string& path)
{
    const Hold hold;
    auto& files = filesToRemove();
    files.erase (std::remove_if (files.begin(), files.end(), [&] (const FileToRemove& file) { return file.path == path; }),
                 files.end());
}

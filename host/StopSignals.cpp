#include "StopSignals.h"
#include "PendingSignalWait.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <pthread.h>
#include <sys/stat.h>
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
    dev_t device;
    ino_t inode;
};

std::vector<FileToRemove>& filesToRemove()
{
    static auto* files = new std::vector<FileToRemove>;
    return *files;
}

// The signals the waiting thread takes: none until watch() starts it.
sigset_t watchedSignals;
std::atomic<bool> watching { false };

// How deep the holds this thread has taken nest: a stop is acted on only outside them all.
thread_local int holdDepth = 0;

// A stop still pending, or 0. Looked at under the hold lock: until the waiting thread takes
// a stop, which it does only under that lock, the stop is pending.
int pendingStop()
{
    if (! watching.load())
        return 0;

    sigset_t pending;
    if (sigpending (&pending) != 0)
        return 0;

    for (const int signal : stopSignalNumbers)
        if (sigismember (&watchedSignals, signal) == 1 && sigismember (&pending, signal) == 1)
            return signal;

    return 0;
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

// Under the hold lock: what this run made and has not put in place goes, then the process.
[[noreturn]] void stopNow (int signal)
{
    for (const auto& file : filesToRemove())
    {
        if (file.openDescriptor >= 0)
            ::close (file.openDescriptor);

        struct stat status {};
        if (::lstat (file.path.c_str(), &status) == 0 && status.st_dev == file.device && status.st_ino == file.inode)
            ::unlink (file.path.c_str());
    }

    stopAsTheSignalWould (signal);
}

// The waiting thread: it takes a stop only once it holds the lock, and keeps the lock until
// the process has ended by it. However long the thread is held back on the way, whether
// before the lock or after taking the signal, every look sees the stop: pending until then,
// and after it no look can begin.
[[noreturn]] void takeAStopAndAct (const sigset_t& signals, PendingSignalWait& wait)
{
    wait.waitUntilOneIsSent();
    holdLock().lock();

    int signal = 0;
    while (sigwait (&signals, &signal) != 0)
        ;

    stopNow (signal);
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

int StopSignals::watch()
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
    watchedSignals = set;
    watching = true;

    auto wait = std::make_unique<PendingSignalWait> (set);
    if (const int error = wait->getError())
        return error;

    // Never destroyed: the waiting thread uses it until the process ends.
    std::thread ([set, wait = wait.release()] { takeAStopAndAct (set, *wait); }).detach();
    return 0;
}

StopSignals::Hold::Hold() : lock (holdLock(), std::defer_lock)
{
    const auto set = signals();
    pthread_sigmask (SIG_BLOCK, &set, &signalsBefore);
    lock.lock();

    if (holdDepth++ == 0)
        if (const int signal = pendingStop())
            stopNow (signal);
}

StopSignals::Hold::~Hold()
{
    if (--holdDepth == 0)
        if (const int signal = pendingStop())
            stopNow (signal);

    lock.unlock();
    pthread_sigmask (SIG_SETMASK, &signalsBefore, nullptr);
}

void StopSignals::lastLook()
{
    // The lock is never given back: no stop can act after this look, and holds taken on
    // the way out nest inside it.
    holdLock().lock();
    ++holdDepth;

    if (const int signal = pendingStop())
        stopNow (signal);
}

void StopSignals::removeOnStop (const std::string& path, int openDescriptor)
{
    const Hold hold;
    struct stat status {};
    const bool found = openDescriptor >= 0 ? ::fstat (openDescriptor, &status) == 0 : ::lstat (path.c_str(), &status) == 0;

    if (found)
        filesToRemove().push_back ({ path, openDescriptor, status.st_dev, status.st_ino });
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

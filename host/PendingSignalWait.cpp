#include "PendingSignalWait.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

#if defined(__linux__)
 #include <poll.h>
 #include <sys/signalfd.h>
#else
 #include <sys/event.h>
#endif

#if defined(__linux__)

PendingSignalWait::PendingSignalWait (const sigset_t& signalsToWaitFor) : signals (signalsToWaitFor)
{
    descriptor = ::signalfd (-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor < 0)
        error = errno;
}

void PendingSignalWait::waitUntilOneIsSent()
{
    // The descriptor is readable while one of its signals is pending; it is never read, so
    // nothing is taken here.
    pollfd watched { descriptor, POLLIN, 0 };
    while (::poll (&watched, 1, -1) <= 0 || (watched.revents & POLLIN) == 0)
        ;
}

#else

PendingSignalWait::PendingSignalWait (const sigset_t& signalsToWaitFor) : signals (signalsToWaitFor)
{
    descriptor = ::kqueue();
    if (descriptor < 0)
    {
        error = errno;
        return;
    }

    for (int signal = 1; signal < NSIG && error == 0; ++signal)
    {
        struct kevent change;
        EV_SET (&change, (uintptr_t) signal, EVFILT_SIGNAL, EV_ADD, 0, 0, nullptr);
        if (sigismember (&signals, signal) == 1 && ::kevent (descriptor, &change, 1, nullptr, 0, nullptr) != 0)
            error = errno;
    }
}

void PendingSignalWait::waitUntilOneIsSent()
{
    // The kqueue reports only signals sent after it began to watch: one sent before is pending.
    sigset_t pending;
    if (sigpending (&pending) == 0)
        for (int signal = 1; signal < NSIG; ++signal)
            if (sigismember (&signals, signal) == 1 && sigismember (&pending, signal) == 1)
                return;

    struct kevent event;
    while (::kevent (descriptor, nullptr, 0, &event, 1, nullptr) <= 0)
        ;
}

#endif

PendingSignalWait::~PendingSignalWait()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

#pragma once

#include <csignal>

// Waits until one of a set of signals, blocked in every thread, is sent to the process,
// without taking it: the signal stays pending, where sigpending sees it, for sigwait to
// take. Linux watches a signalfd with poll; macOS has neither signalfd nor sigtimedwait,
// and watches the signals with a kqueue instead, which sees a blocked signal sent.
class PendingSignalWait
{
public:
    // Made before any of the signals can be sent unseen: once they are blocked.
    explicit PendingSignalWait (const sigset_t& signals);
    ~PendingSignalWait();

    // 0, or the system's error number where there is nothing to wait with (no descriptor).
    int getError() const noexcept { return error; }

    // Returns once one of the signals has been sent. On macOS it may be marked pending a
    // moment later: a sigwait then still takes it at once.
    void waitUntilOneIsSent();

private:
    sigset_t signals;
    int descriptor = -1;
    int error = 0;

    PendingSignalWait (const PendingSignalWait&) = delete;
    PendingSignalWait& operator= (const PendingSignalWait&) = delete;
};

#pragma once

#include <csignal>
#include <mutex>
#include <string>
#include <sys/types.h>

// SIGINT, SIGTERM, SIGHUP and SIGQUIT stop quorind-render as they stop any program (the
// shell sees 128 + the signal's number), but first every file it made and has not put in
// place is removed, so a stopped run leaves its folders as they were. A SIGKILL cannot be
// caught: it leaves what is there.
//
// A stop that has arrived wins: one that comes during a Hold is acted on when the
// outermost Hold ends, and no Hold begins once one has come. So the step under way when
// it came is the last; only putting both outputs in place, one Hold, can complete under it.
// A stop is pending until the thread that waits for stops takes it, which it does only
// under the Holds' lock, never to give it back: so however long that thread is held up, no
// Hold misses a stop.
class StopSignals
{
public:
    // First thing in main, before any thread starts: every thread, the framework's too,
    // leaves these signals to one thread that waits for them. 0, or the system's error
    // number where nothing can wait for them (no descriptor to spare).
    static int watch();

    // While a Hold is alive a stop waits for it, so that making a file and listing it, or
    // putting files in place and taking them off the list, happen wholly or not at all.
    // Holds nest. Where nothing watches, the signals are blocked in the holding thread and
    // delivered once the outermost hold ends.
    class Hold
    {
    public:
        Hold();
        ~Hold();

    private:
        std::unique_lock<std::recursive_mutex> lock;
        sigset_t signalsBefore {};

        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;
    };

    // The last look before the program ends: a stop that has arrived ends it by its signal.
    // One that comes later finds the run finished, and the exit status stands.
    static void lastLook();

    // Under a Hold: a file to remove if the run is stopped, with the descriptor this run
    // writes it through (-1 for none), and one no longer to remove. A stop closes the
    // descriptor before it removes the file, and removes it only while its name is still
    // the file listed: a FUSE mount keeps a file removed while open under a hidden name of
    // its own, which some leave behind.
    static void removeOnStop (const std::string& path, int openDescriptor);
    static void descriptorClosed (int descriptor);
    static void keepOnStop (const std::string& path);

private:
    static sigset_t signals();
};

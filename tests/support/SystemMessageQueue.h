#pragma once

#include <juce_core/juce_core.h>

#if JUCE_MAC
#include <CoreFoundation/CoreFoundation.h>
#elif JUCE_MAJOR_VERSION >= 8
// The framework's own step of its dispatch loop, declared in none of its headers; these builds
// have no modal loops to call it for us. JUCE 8 moved it into its detail namespace. A Mac's
// framework has no such step: its queue is a source of the main run loop.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

// One step of the system's event loop, on the message thread. True when the step handled
// something: a message, an X event, a descriptor's callback (on a Mac, a run-loop source),
// not necessarily one of the framework's messages. False when nothing was pending and
// returnIfNoPendingMessages asked not to wait.
inline bool dispatchNextSystemMessage (bool returnIfNoPendingMessages)
{
#if JUCE_MAC
    // The framework's Mac queue is a run-loop source of the main run loop in its common
    // modes, the default mode among them; handling it delivers up to four messages and
    // signals it again while more wait. This runs the default mode until one source is
    // handled, the framework's or any other (a true does not say which), firing the run
    // loop's timers that fall due meanwhile: the run-loop half of a step of the framework's
    // runDispatchLoopUntil. The other half, taking one NSEvent from the application's queue
    // and sending it, is left out: the window server's mouse and key events stay queued.
    // The callers need only the framework's messages (its timers and repaints among them)
    // and window drawing, which the run loop delivers alone. False as well when the mode
    // has no source left or the run loop was stopped.
    for (;;)
    {
        const auto result = CFRunLoopRunInMode (kCFRunLoopDefaultMode, returnIfNoPendingMessages ? 0.0 : 1.0, true);
        if (result == kCFRunLoopRunHandledSource)
            return true;
        if (returnIfNoPendingMessages || result != kCFRunLoopRunTimedOut)
            return false;
    }
#elif JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);
#else
    return juce::dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);
#endif
}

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

// Dispatches the next message from the system's queue; false when none was pending and
// returnIfNoPendingMessages asked not to wait for one. Call it on the message thread.
inline bool dispatchNextSystemMessage (bool returnIfNoPendingMessages)
{
#if JUCE_MAC
    // The framework's Mac queue is a run-loop source of the main run loop in its common
    // modes, which hold the default mode; handling the source delivers up to four messages
    // and signals it again while more wait. One pass of the default mode, returning once a
    // source is handled, is the step of the framework's own runDispatchLoopUntil there.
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

#pragma once

#include <juce_core/juce_core.h>

// The framework's own step of its dispatch loop, declared in none of its headers; these builds
// have no modal loops to call it for us. JUCE 8 moved it into its detail namespace.
#if JUCE_MAJOR_VERSION >= 8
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

// Dispatches one message from the system's queue; false when none was pending and
// returnIfNoPendingMessages asked not to wait for one.
inline bool dispatchNextSystemMessage (bool returnIfNoPendingMessages)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);
#else
    return juce::dispatchNextMessageOnSystemQueue (returnIfNoPendingMessages);
#endif
}

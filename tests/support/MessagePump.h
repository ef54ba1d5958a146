#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own message pump step on Linux; it is not in the framework's headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testsupport
{
/** Delivers, on the calling (message) thread, every message already waiting. */
inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Delivers at most one waiting message; returns at once when none waits. */
inline void pumpOneMessage() { juce::dispatchNextMessageOnSystemQueue (true); }
} // namespace testsupport

#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** Holds the message thread still while an object is torn down on another thread.

    Some hosts (the framework's LV2 wrapper among them) destroy the processor on their own thread while
    the framework's message thread may be running timers that read it, such as the parameter tree's.
    Declared as an object's first member, so that it goes last, and parked at the start of its
    destructor, it keeps the message thread inside a message of its own until every other member is
    gone. Both waits are bounded: where nothing dispatches messages, teardown goes on after a short
    wait, as it did before.
*/
class MessageThreadPark
{
public:
    static constexpr int parkTimeoutMs = 500;
    static constexpr int releaseTimeoutMs = 5000;

    MessageThreadPark() = default;

    /** Releases the message thread, if it was parked. */
    ~MessageThreadPark();

    /** Any thread; returns once the message thread waits in a message of ours, or after parkTimeoutMs.
        Does nothing on the message thread, or on a thread that holds the message manager's lock. */
    void park();

    /** True while the message thread waits for this object to go (tests). */
    bool isParked() const noexcept { return handshake != nullptr; }

private:
    struct Handshake;
    std::shared_ptr<Handshake> handshake;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadPark)
};

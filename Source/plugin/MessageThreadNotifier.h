#pragma once

#include "dsp/WakeUpSignal.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

/** Carries notices from any thread, the audio thread included, to the message thread. Posting a
    message locks, may allocate and writes to a pipe, which the audio thread must never do; so a caller
    only sets bits in an atomic and wakes a helper thread of this object, which sleeps until then and
    posts in its place. When nothing happens it never wakes. */
class MessageThreadNotifier : private juce::Thread
{
public:
    /** The handler runs on the message thread with the notices gathered since its last call. */
    explicit MessageThreadNotifier (std::function<void (uint32_t notices)> handler);

    /** Closes, if close() has not run yet. */
    ~MessageThreadNotifier() override;

    /** Any thread; wait-free and allocation-free. */
    void notify (uint32_t notices) noexcept;

    /** Message thread: delivers what is pending now instead of when the queue gets to it. */
    void deliverPending();

    /** Any thread but the message thread inside the handler: joins the helper thread, drops the
        notices not delivered yet, and waits for a delivery that is running on the message thread
        (a teardown on another thread while the message thread goes on). Once it returns the handler
        never runs again. Blocks. */
    void close();

    /** How often the helper thread has posted (tests). */
    int getNumRelayedPosts() const noexcept { return relayedPosts.load(); }

private:
    void run() override;

    /** What the posted messages share with this object; they may run after it has gone. */
    struct Deliveries;
    std::shared_ptr<Deliveries> deliveries;

    std::atomic<int> relayedPosts{ 0 };
    Orvalen::dsp::WakeUpSignal wakeUp;
};

#pragma once

#include "dsp/WakeUpSignal.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

/** Carries notices from any thread, the audio thread included, to the message thread. Posting a
    message locks, may allocate and writes to a pipe, which the audio thread must never do; so a caller
    only sets bits in an atomic and wakes a helper thread of this object, which
    sleeps until then and posts in its place. When nothing happens it never wakes. */
class MessageThreadNotifier : private juce::Thread, private juce::AsyncUpdater
{
public:
    /** The handler runs on the message thread with the notices gathered since its last call. */
    explicit MessageThreadNotifier (std::function<void (uint32_t notices)> handler);

    /** Joins the helper thread; notices not delivered yet are dropped. */
    ~MessageThreadNotifier() override;

    /** Any thread; wait-free and allocation-free. */
    void notify (uint32_t notices) noexcept;

    /** Message thread: delivers what is pending now instead of when the queue gets to it. */
    void deliverPending();

    /** How often the helper thread has posted (tests). */
    int getNumRelayedPosts() const noexcept { return relayedPosts.load(); }

private:
    void run() override;
    void handleAsyncUpdate() override { deliverPending(); }

    std::function<void (uint32_t)> handler;
    std::atomic<uint32_t> pending{ 0 };
    std::atomic<int> relayedPosts{ 0 };
    Orvalen::dsp::WakeUpSignal wakeUp;
};

#include "plugin/MessageThreadNotifier.h"

#include <mutex>

struct MessageThreadNotifier::Deliveries
{
    /** Held for the whole of a delivery, so that close() waits for one that is running. */
    std::mutex lock;
    std::function<void (uint32_t)> handler;
    bool open = true;

    std::atomic<uint32_t> pending{ 0 };

    /** A message is on its way; later wake-ups post no other. */
    std::atomic<bool> posted{ false };

    void deliver()
    {
        const std::lock_guard<std::mutex> hold (lock);
        posted.store (false);

        if (! open)
            return;

        if (const auto notices = pending.exchange (0); notices != 0 && handler)
            handler (notices);
    }
};

MessageThreadNotifier::MessageThreadNotifier (std::function<void (uint32_t)> handlerToUse)
    : juce::Thread ("Coilvox notices")
    , deliveries (std::make_shared<Deliveries>())
{
    deliveries->handler = std::move (handlerToUse);
    startThread();
}

MessageThreadNotifier::~MessageThreadNotifier() { close(); }

void MessageThreadNotifier::close()
{
    signalThreadShouldExit();
    wakeUp.post();
    stopThread (-1);

    // A cancelled update does not wait for one already running; this lock does. Messages still queued
    // find the door shut, and the handler (and all it reaches) is let go here, not on the message thread.
    const std::lock_guard<std::mutex> hold (deliveries->lock);
    deliveries->open = false;
    deliveries->handler = nullptr;
}

void MessageThreadNotifier::notify (uint32_t notices) noexcept
{
    // Always through the helper thread, from the message thread too: the caller may be inside the
    // framework's locks (a parameter listener), where the handler must not run.
    deliveries->pending.fetch_or (notices);
    wakeUp.post();
}

void MessageThreadNotifier::deliverPending() { deliveries->deliver(); }

void MessageThreadNotifier::run()
{
    for (;;)
    {
        wakeUp.wait();

        if (threadShouldExit())
            return;

        if (deliveries->posted.exchange (true))
            continue;

        ++relayedPosts;

        if (! juce::MessageManager::callAsync ([shared = deliveries] { shared->deliver(); }))
            deliveries->posted.store (false);
    }
}

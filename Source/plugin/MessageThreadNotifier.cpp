#include "plugin/MessageThreadNotifier.h"

MessageThreadNotifier::MessageThreadNotifier (std::function<void (uint32_t)> handlerToUse)
    : juce::Thread ("Coilvox notices")
    , handler (std::move (handlerToUse))
{
    startThread();
}

MessageThreadNotifier::~MessageThreadNotifier()
{
    signalThreadShouldExit();
    wakeUp.post();
    stopThread (-1);
    cancelPendingUpdate();
}

void MessageThreadNotifier::notify (uint32_t notices) noexcept
{
    // Always through the helper thread, from the message thread too: the caller may be inside the
    // framework's locks (a parameter listener), where the handler must not run.
    pending.fetch_or (notices);
    wakeUp.post();
}

void MessageThreadNotifier::deliverPending()
{
    if (const auto notices = pending.exchange (0); notices != 0 && handler)
        handler (notices);
}

void MessageThreadNotifier::run()
{
    for (;;)
    {
        wakeUp.wait();

        if (threadShouldExit())
            return;

        ++relayedPosts;
        triggerAsyncUpdate();
    }
}

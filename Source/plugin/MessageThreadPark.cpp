#include "plugin/MessageThreadPark.h"

struct MessageThreadPark::Handshake
{
    juce::WaitableEvent parked{ true }, released{ true };
};

void MessageThreadPark::park()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || handshake != nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;

    // Shared with the message, which may run long after a wait here gave up on it.
    auto shared = std::make_shared<Handshake>();
    const bool posted = juce::MessageManager::callAsync (
        [shared]
        {
            shared->parked.signal();
            shared->released.wait (releaseTimeoutMs);
        });

    if (posted && shared->parked.wait (parkTimeoutMs))
        handshake = std::move (shared);
    else
        shared->released.signal(); // nobody dispatches: should the message run later, it returns at once
}

MessageThreadPark::~MessageThreadPark()
{
    if (handshake != nullptr)
        handshake->released.signal();
}

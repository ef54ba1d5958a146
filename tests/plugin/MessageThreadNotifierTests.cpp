// Teardown on a host's thread while the message thread delivers a notice: what a failed park (the
// message thread busy for longer than the park waits) leaves to the notifier. Run under
// ThreadSanitizer by scripts/test.sh --tsan.

#include "plugin/MessageThreadNotifier.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

TEST (ConcurrentNotifier, ClosingOnAnotherThreadWaitsForTheDeliveryThatIsRunning)
{
    struct Progress
    {
        std::atomic<bool> entered{ false }, finished{ false }, closed{ false };
        std::atomic<bool> finishedWhenClosed{ false };
    };

    auto progress = std::make_shared<Progress>();
    auto notifier = std::make_unique<MessageThreadNotifier> (
        [progress] (uint32_t)
        {
            progress->entered = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            progress->finished = true;
        });

    notifier->notify (1);

    std::thread host (
        [&]
        {
            while (! progress->entered)
                std::this_thread::yield();

            notifier.reset();
            progress->finishedWhenClosed = progress->finished.load();
            progress->closed = true;
        });

    while (! progress->closed)
    {
        testsupport::pumpOneMessage();
        std::this_thread::yield();
    }

    host.join();
    EXPECT_TRUE (progress->finishedWhenClosed) << "the notifier went while its handler still ran";
}

TEST (ConcurrentNotifier, NothingIsDeliveredAfterClose)
{
    std::atomic<int> deliveries{ 0 };
    MessageThreadNotifier notifier ([&deliveries] (uint32_t) { ++deliveries; });

    notifier.notify (1);
    testsupport::pumpMessages();
    notifier.deliverPending();
    const int before = deliveries.load();

    notifier.notify (2);
    notifier.close();
    notifier.deliverPending();
    juce::Thread::sleep (20);
    testsupport::pumpMessages();

    EXPECT_EQ (deliveries.load(), before);
}

#include "plugin/MessageThreadPark.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** Stands in for the parameter tree's timer: the message thread counts its ticks. */
struct Ticker : juce::Timer
{
    std::atomic<int> ticks{ 0 };
    void timerCallback() override { ++ticks; }
};

/** Runs the message loop on this (the message) thread until the flag is set. */
void dispatchUntil (const std::atomic<bool>& done)
{
    while (! done)
    {
        testsupport::pumpOneMessage();
        std::this_thread::yield();
    }
}
} // namespace

TEST (MessageThreadPark, HoldsTheMessageThreadFromParkUntilItGoes)
{
    Ticker ticker;
    ticker.startTimer (1);
    std::atomic<bool> done{ false }, parked{ false };
    std::atomic<int> ticksAtPark{ -1 }, ticksBeforeRelease{ -2 };

    std::thread worker (
        [&]
        {
            {
                MessageThreadPark park;
                park.park();
                parked = park.isParked();
                ticksAtPark = ticker.ticks.load();
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
                ticksBeforeRelease = ticker.ticks.load();
            }
            done = true;
        });

    dispatchUntil (done);
    worker.join();

    EXPECT_TRUE (parked);
    EXPECT_EQ (ticksAtPark.load(), ticksBeforeRelease.load()) << "the message thread ran timers while parked";

    // Released, the message thread goes on with its timers.
    const int released = ticker.ticks;
    const auto until = juce::Time::getMillisecondCounter() + 200;

    while (ticker.ticks == released && juce::Time::getMillisecondCounter() < until)
        testsupport::pumpOneMessage();

    EXPECT_GT (ticker.ticks.load(), released);
}

TEST (MessageThreadPark, DoesNothingOnTheMessageThreadAndGivesUpWhereNothingDispatches)
{
    MessageThreadPark here;
    here.park();
    EXPECT_FALSE (here.isParked());

    // The message thread is busy joining the worker: the park gives up, and its message, run later,
    // returns at once instead of holding the message thread.
    bool parkedWithoutDispatch = true;
    std::thread worker (
        [&]
        {
            MessageThreadPark park;
            park.park();
            parkedWithoutDispatch = park.isParked();
        });
    worker.join();
    EXPECT_FALSE (parkedWithoutDispatch);

    std::atomic<bool> after{ false };
    juce::MessageManager::callAsync ([&after] { after = true; });
    const auto started = juce::Time::getMillisecondCounter();
    dispatchUntil (after);
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) MessageThreadPark::releaseTimeoutMs);
}

TEST (MessageThreadPark, ProcessorsGoOnAHostThreadWhileTheMessageThreadRuns)
{
    // As the framework's LV2 wrapper does: made and prepared, then destroyed on the host's thread while
    // the parameter tree's timer runs on the message thread.
    for (int round = 0; round < 4; ++round)
    {
        auto processor = std::make_unique<VantorraCoilvoxAudioProcessor>();
        processor->prepareToPlay (44100.0, 256);
        processor->getParameters()[0]->setValueNotifyingHost (0.3f); // gives the tree's timer work
        std::atomic<bool> done{ false };
        std::thread host (
            [&]
            {
                processor.reset();
                done = true;
            });
        dispatchUntil (done);
        host.join();
        EXPECT_EQ (processor, nullptr);
    }
}

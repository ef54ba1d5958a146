#include "dsp/WakeUpSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Orvalen::dsp::WakeUpSignal;
using Clock = std::chrono::steady_clock;

// Long enough that a wake-up that is on its way always arrives; a lost one shows as a time-out.
constexpr int wakeUpTimeoutMs = 2000;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}
} // namespace

TEST (WakeUpSignal, APostBeforeTheWaitIsKeptAndPostsMergeIntoOneWakeUp)
{
    WakeUpSignal signal;

    // Nothing posted: a timed wait times out, after its time and not much later.
    auto start = Clock::now();
    EXPECT_FALSE (signal.waitFor (50));
    EXPECT_GE (millisecondsSince (start), 45.0);
    EXPECT_LT (millisecondsSince (start), 1000.0);

    // Posted before anyone waits: the next wait returns at once.
    signal.post();
    start = Clock::now();
    EXPECT_TRUE (signal.waitFor (wakeUpTimeoutMs));
    EXPECT_LT (millisecondsSince (start), 500.0);

    // Several posts before a wait are one wake-up, and a timed-out wait does not eat a later post.
    signal.post();
    signal.post();
    signal.post();
    EXPECT_TRUE (signal.waitFor (wakeUpTimeoutMs));
    EXPECT_FALSE (signal.waitFor (20));
    signal.post();
    EXPECT_TRUE (signal.waitFor (wakeUpTimeoutMs));
}

TEST (WakeUpSignal, NoWakeUpIsLostBetweenTwoThreads)
{
    // Ping-pong: each side posts and then sleeps until the other answers, so every single post must
    // reach a thread that is going to sleep, is asleep or is just waking.
    WakeUpSignal ping, pong;
    constexpr int rounds = 5000;
    std::atomic<int> answered{ 0 };
    std::atomic<bool> lost{ false };

    std::thread responder (
        [&]
        {
            for (int i = 0; i < rounds; ++i)
            {
                if (! ping.waitFor (wakeUpTimeoutMs))
                {
                    lost = true;
                    return;
                }

                ++answered;
                pong.post();
            }
        });

    int received = 0;

    for (int i = 0; i < rounds && ! lost; ++i)
    {
        ping.post();

        if (! pong.waitFor (wakeUpTimeoutMs))
            break;

        ++received;
    }

    if (received < rounds)
        ping.post(); // lets the responder end if it is the one still waiting

    responder.join();
    EXPECT_FALSE (lost);
    EXPECT_EQ (received, rounds);
    EXPECT_EQ (answered.load(), rounds);
}

TEST (WakeUpSignal, WorkPublishedBeforeManyPostsIsAllSeenByTheSleeper)
{
    // Producers post far faster than the sleeper wakes: the posts merge, but the last one always
    // leaves a wake-up that shows the sleeper everything published before it.
    WakeUpSignal signal;
    constexpr int producers = 3, itemsEach = 20000;
    std::atomic<int> published{ 0 };
    std::vector<std::thread> threads;

    for (int p = 0; p < producers; ++p)
        threads.emplace_back (
            [&]
            {
                for (int i = 0; i < itemsEach; ++i)
                {
                    published.fetch_add (1, std::memory_order_release);
                    signal.post();
                }
            });

    int seen = 0;

    while (seen < producers * itemsEach && signal.waitFor (wakeUpTimeoutMs))
        seen = published.load (std::memory_order_acquire);

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (seen, producers * itemsEach);
}

// The session's changed mark, set by the first parameter move on whatever thread moves it while the
// message thread names presets. Run under ThreadSanitizer by scripts/test.sh --tsan.

#include "plugin/SessionState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (ConcurrentSessionState, AMoveRacingTheNamingOfTheNextPresetNeverLeavesItMarkedAndStillArmed)
{
    // A move lands while preset B is being named in place of A: B may start clean or changed by that
    // move, but a changed B must have used up its mark, or its first real move would be reported again.
    SessionState session;
    constexpr int rounds = 200000;
    std::atomic<int> go{ 0 }, moved{ 0 };

    std::thread mover (
        [&]
        {
            for (int round = 1; round <= rounds; ++round)
            {
                while (go.load() < round)
                {
                }

                session.markPresetChanged();
                moved.store (round);
            }
        });

    int markedAndArmed = 0;

    for (int round = 1; round <= rounds; ++round)
    {
        session.setPresetIdentity ("A", false);
        go.store (round);
        session.setPresetIdentity ("B", false);

        while (moved.load() < round)
        {
        }

        if (session.getPresetIdentity().changed && session.markPresetChanged())
            ++markedAndArmed;
    }

    mover.join();
    EXPECT_EQ (markedAndArmed, 0);
}

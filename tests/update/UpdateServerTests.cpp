#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "update/UpdateServerAsyncUpdater.h"

#include <gtest/gtest.h>

// The check goes through the platform's own HTTP (curl on Linux, WinINet on Windows), so it runs in
// every build's suite and reads the key of the system it runs on.
TEST (UpdateServerAsyncUpdater, ReadsTheVersionListedForThisSystemThroughThePlatformsHttp)
{
#if JUCE_WINDOWS
    const juce::String key = "win", expected = "7.0.2";
#else
    const juce::String key = "linux", expected = "7.0.3";
#endif
    EXPECT_EQ (OV::UpdateServerAsyncUpdater::osKey(), key);

    LocalHttpServer server (R"({ "mac": "7.0.1", "win": "7.0.2", "linux": "7.0.3" })");
    ASSERT_TRUE (server.isListening());

    juce::StringArray received;
    OV::UpdateServerAsyncUpdater updater ([&] (const juce::String& version) { received.add (version); });
    updater.start (server.documentUrl());

    for (int i = 0; i < 2000 && updater.isBusy(); ++i)
    {
        testsupport::pumpMessages();
        juce::Thread::sleep (5);
    }

    EXPECT_FALSE (updater.isBusy());
    EXPECT_EQ (received, juce::StringArray (expected));
    EXPECT_EQ (updater.getLatestVersion(), expected);
    EXPECT_EQ (server.getRequestCount(), 1);
}

namespace
{
double millisecondsSince (double startMs) { return juce::Time::getMillisecondCounterHiRes() - startMs; }

/** Delivers messages for the given time, as a host's message loop does while the editor is open. */
void runMessageLoopFor (int milliseconds)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    while (millisecondsSince (start) < milliseconds)
    {
        testsupport::pumpMessages();
        juce::Thread::sleep (2);
    }
}

/** A version document of exactly the given length in bytes, listing "7.0.3" for this system. */
juce::String documentOfLength (int bytes)
{
    const auto head = "{ \"" + OV::UpdateServerAsyncUpdater::osKey() + "\": \"7.0.3\", \"padding\": \"";
    const juce::String tail = "\" }";
    return head + juce::String::repeatedString ("x", bytes - head.length() - tail.length()) + tail;
}
} // namespace

// A firewall that drops packets: the connection is made, the reply never comes. A host's window must
// not freeze while the editor closes, however often it is opened and closed.
TEST (UpdateServerAsyncUpdater, IsDestroyedAtOnceWhileTheServerNeverAnswers)
{
    LocalHttpServer server ("{}", LocalHttpServer::neverAnswers);
    ASSERT_TRUE (server.isListening());
    bool reported = false;

    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE (opening);
        auto updater = std::make_unique<OV::UpdateServerAsyncUpdater> ([&] (const juce::String&) { reported = true; });
        updater->start (server.documentUrl());
        runMessageLoopFor (100);

        if (opening == 0)
        {
            // The request is at the server, waiting for an answer.
            for (int i = 0; i < 400 && server.getRequestCount() == 0; ++i)
                runMessageLoopFor (5);

            ASSERT_EQ (server.getRequestCount(), 1);
        }

        EXPECT_TRUE (updater->isBusy());
        const auto start = juce::Time::getMillisecondCounterHiRes();
        updater.reset();
        EXPECT_LT (millisecondsSince (start), 100.0);
    }

    runMessageLoopFor (200);
    EXPECT_FALSE (reported);
}

TEST (UpdateServerAsyncUpdater, ReadsRepliesUpToTheCapAndRefusesLongerOnes)
{
    constexpr auto cap = OV::UpdateServerAsyncUpdater::maximumReplyBytes;
    const struct
    {
        int bytes;
        bool declared;
        juce::String expected;
    } cases[] = {
        { cap, true, "7.0.3" },
        { cap + 1, true, {} },
        { 8 * cap, true, {} },
        // No declared length: the reply is read only up to the cap.
        { cap, false, "7.0.3" },
        { cap + 1, false, {} },
        { 8 * cap, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bytes) + (c.declared ? " bytes, declared" : " bytes, undeclared"));
        LocalHttpServer server (documentOfLength (c.bytes), 0, c.declared);
        juce::StringArray received;
        OV::UpdateServerAsyncUpdater updater ([&] (const juce::String& version) { received.add (version); });
        updater.start (server.documentUrl());

        for (int i = 0; i < 2000 && updater.isBusy(); ++i)
            runMessageLoopFor (5);

        EXPECT_FALSE (updater.isBusy());
        EXPECT_EQ (updater.getLatestVersion(), c.expected);
        EXPECT_EQ (received, c.expected.isEmpty() ? juce::StringArray() : juce::StringArray (c.expected));
    }
}

// A request still hanging when the process ends is stopped and joined: the process exits at once, with
// no thread left running in code being torn down and nothing leaked (the sanitizer build's leak check
// fails the exit otherwise).
TEST (UpdateServerAsyncUpdaterDeathTest, TheProcessExitsAtOnceAndCleanlyWhileARequestHangs)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_EXIT (
        {
            LocalHttpServer server ("{}", LocalHttpServer::neverAnswers);
            {
                OV::UpdateServerAsyncUpdater updater;
                updater.start (server.documentUrl());

                for (int i = 0; i < 400 && server.getRequestCount() == 0; ++i)
                    juce::Thread::sleep (5);
            }
            std::exit (server.getRequestCount() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode (0),
        "");

    EXPECT_LT (millisecondsSince (start), (double) OV::UpdateServerAsyncUpdater::connectionTimeoutMs);
}

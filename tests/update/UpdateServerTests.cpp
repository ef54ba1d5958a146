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

#include "EditorFixture.h"
#include "support/LocalHttpServer.h"

#include "update/WebAddresses.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace
{
/** Collects what is written to the process's standard error while it lives. */
class ScopedStderrCapture
{
public:
    ScopedStderrCapture()
    {
        std::fflush (stderr);
        saved = dup (STDERR_FILENO);
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        dup2 (fd, STDERR_FILENO);
        ::close (fd);
    }

    ~ScopedStderrCapture() { restore(); }

    juce::String text()
    {
        restore();
        return file.loadFileAsString();
    }

private:
    void restore()
    {
        if (saved < 0)
            return;

        std::fflush (stderr);
        dup2 (saved, STDERR_FILENO);
        ::close (saved);
        saved = -1;
    }

    TemporaryFolder folder;
    juce::File file = folder.folder.getChildFile ("stderr.txt");
    int saved = -1;
};

/** Sets an environment variable for as long as it lives. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const juce::String& value)
        : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = old;

        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

struct UpdateCheck : public EditorFixture
{
    /** Opens the editor in a window of its own, as a host shows it: only then does it ask the server. */
    VantorraCoilvoxAudioProcessorEditor& openShown (const juce::URL& versionUrl)
    {
        auto& e = openEditor (versionUrl);
        e.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        e.setVisible (true);
        return e;
    }

    /** Delivers messages until the editor's check has ended and its result has been handled. */
    bool waitForCheck (int timeoutMs = 8000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            pumpMessages();

            if (! updateCheckBusy (*editor))
                return true;

            juce::Thread::sleep (5);
        }

        return false;
    }

    juce::File notificationFile() const
    {
        return configHome.home.folder.getChildFile (OV::StateFiles::notificationFile);
    }

    bool notificationFlag() const
    {
        return (bool) OV::StateFiles::readStateFlag (OV::StateFiles::notificationFile,
                                                     OV::StateFiles::notificationKey,
                                                     configHome.home.folder);
    }

    bool badgeShown() const { return editor->getHeader().updateBadge.isVisible(); }
    bool noticeShown() const { return updateNoticeOf (*editor).isVisible() && backdropOf (*editor).isVisible(); }
    juce::String menuText() const { return menuOf (*editor).entry (OV::HeaderPopupMenu::Item::update).text; }
};
} // namespace

TEST_F (UpdateCheck, TheSameVersionIsUpToDateAndClearsTheNotice)
{
    OV::StateFiles::writeStateFile (OV::StateFiles::notificationFile,
                                    OV::StateFiles::notificationKey,
                                    true,
                                    configHome.home.folder);
    LocalHttpServer server (R"({ "mac": "9.9.9", "win": "9.9.9", "linux": ")" JucePlugin_VersionString R"(" })");
    ASSERT_TRUE (server.isListening());

    openShown (server.documentUrl());
    ASSERT_TRUE (waitForCheck());

    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (latestVersionOf (*editor), JucePlugin_VersionString);
    EXPECT_FALSE (badgeShown());
    EXPECT_EQ (menuText(), "Up to date!");
    EXPECT_FALSE (menuOf (*editor).entry (OV::HeaderPopupMenu::Item::update).enabled);
    EXPECT_FALSE (noticeShown());
    EXPECT_FALSE (notificationFile().exists());
}

TEST_F (UpdateCheck, AnyOtherVersionIsAnUpdateNoticedOncePerVersion)
{
    for (const auto* version : { "1.3.0", "1.0.0", "not a version" })
    {
        SCOPED_TRACE (version);
        notificationFile().deleteFile();
        LocalHttpServer server ("{ \"linux\": \"" + juce::String (version) + "\" }");

        openShown (server.documentUrl());
        ASSERT_TRUE (waitForCheck());

        EXPECT_TRUE (badgeShown());
        EXPECT_EQ (menuText(), "Update now!");
        EXPECT_TRUE (menuOf (*editor).entry (OV::HeaderPopupMenu::Item::update).enabled);
        EXPECT_TRUE (menuOf (*editor).updateAvailable);
        EXPECT_TRUE (noticeShown());
        EXPECT_EQ (updateNoticeOf (*editor).latestVersion, version);
        EXPECT_TRUE (notificationFlag());

        // The next editor finds the same newer version: badge and menu again, but no second notice.
        editor.reset();
        openShown (server.documentUrl());
        ASSERT_TRUE (waitForCheck());
        EXPECT_TRUE (badgeShown());
        EXPECT_EQ (menuText(), "Update now!");
        EXPECT_FALSE (noticeShown());
        EXPECT_TRUE (notificationFlag());
        editor.reset();
    }
}

TEST_F (UpdateCheck, FailedChecksReportOnStandardErrorAndChangeNothing)
{
    struct Case
    {
        std::string body;
        const char* message;
    };

    const Case cases[] = {
        { R"({ "win": "1.3.0", "mac": "1.3.0" })", "checkForUpdates: property \"linux\" not found\n" },
        { R"([ "linux", "1.3.0" ])", "checkForUpdates: Did not receive an object\n" },
        { "linux 1.3.0", "checkForUpdates: Did not receive an object\n" },
        // An answer nested deeper than the bounded reader allows is refused as a whole (the framework's
        // parser would recurse once per level and a hostile server could exhaust the stack); unbounded,
        // this valid document would give the property message instead.
        { "{ \"linux\": " + std::string (100, '[') + std::string (100, ']') + " }",
          "checkForUpdates: Did not receive an object\n" },
        { "", "checkForUpdates: Unable to read text stream from URL \"" },
        // Longer than any version document: refused, not read to its end.
        { R"({ "linux": "1.3.0", "padding": ")"
              + std::string ((size_t) OV::UpdateServerAsyncUpdater::maximumReplyBytes, ' ') + "\" }",
          "checkForUpdates: Reply from URL \"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body.substr (0, 40));
        LocalHttpServer server (c.body);
        ScopedStderrCapture capture;

        openShown (server.documentUrl());
        ASSERT_TRUE (waitForCheck());
        const auto written = capture.text();

        EXPECT_TRUE (written.contains (c.message)) << written;
        EXPECT_TRUE (latestVersionOf (*editor).isEmpty());
        EXPECT_FALSE (badgeShown());
        EXPECT_EQ (menuText(), "Network failed");
        EXPECT_FALSE (menuOf (*editor).entry (OV::HeaderPopupMenu::Item::update).enabled);
        EXPECT_FALSE (noticeShown());
        EXPECT_FALSE (notificationFile().exists());
        editor.reset();
    }
}

TEST_F (UpdateCheck, NoServerIsReportedWithinTheTimeOut)
{
    int freePort = 0;
    {
        LocalHttpServer server ("");
        freePort = server.getPort();
    }
    const juce::URL url ("http://127.0.0.1:" + juce::String (freePort) + "/CVcurrentVersion.json");
    ScopedStderrCapture capture;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    openShown (url);
    ASSERT_TRUE (waitForCheck (OV::UpdateServerAsyncUpdater::connectionTimeoutMs + 2000));

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, OV::UpdateServerAsyncUpdater::connectionTimeoutMs);
    EXPECT_TRUE (
        capture.text().contains ("checkForUpdates: Unable to connect to URL \"" + url.toString (true) + "\"\n"));
    EXPECT_EQ (menuText(), "Network failed");
    EXPECT_FALSE (badgeShown());
}

// A firewall that drops packets: the connection is made and the answer never comes. The editor,
// closed 100 ms after it opened, closes at once, and the host's message thread is never held up. The
// close is compared with that of an editor whose check has ended, which costs the same on a loaded
// machine; waiting for the request would add the connection time-out.
TEST_F (UpdateCheck, ClosingTheEditorWhileTheServerNeverAnswersIsImmediateAndShowsNothing)
{
    LocalHttpServer silent (R"({ "linux": "1.3.0" })", LocalHttpServer::neverAnswers);
    const auto timed = [] (auto&& step)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        step();
        return juce::Time::getMillisecondCounterHiRes() - start;
    };

    const auto opened = juce::Time::getMillisecondCounterHiRes();
    openShown (silent.documentUrl());

    // Closed once the request is held by the server, and not before 100 ms (a slow build may take
    // longer to connect).
    while (juce::Time::getMillisecondCounterHiRes() - opened < 100.0
           || (silent.getRequestCount() == 0 && juce::Time::getMillisecondCounterHiRes() - opened < 10000.0))
    {
        pumpMessages();
        juce::Thread::sleep (2);
    }

    EXPECT_TRUE (updateCheckBusy (*editor));
    const auto closeWhileHangingMs = timed ([this] { editor.reset(); });
    double longestStepMs = 0.0;

    for (int i = 0; i < 100; ++i)
    {
        longestStepMs = std::max (longestStepMs, timed ([this] { pumpMessages(); }));
        juce::Thread::sleep (2);
    }

    EXPECT_EQ (silent.getRequestCount(), 1);
    EXPECT_FALSE (notificationFile().exists());

    // A new editor afterwards still works normally; its close is the measure for the one above.
    LocalHttpServer server (R"({ "linux": "1.3.0" })");
    openShown (server.documentUrl());
    ASSERT_TRUE (waitForCheck());
    EXPECT_TRUE (badgeShown());
    const auto closeMs = timed ([this] { editor.reset(); });

    EXPECT_LT (closeWhileHangingMs - closeMs, 100.0) << closeWhileHangingMs << " ms against " << closeMs << " ms";
    EXPECT_LT (longestStepMs, 100.0);
}

TEST (UpdateServerAsyncUpdater, ASecondStartWhileBusyIsSkipped)
{
    LocalHttpServer server (R"({ "linux": "2.0.0" })", 300);
    int calls = 0;
    juce::String received;
    OV::UpdateServerAsyncUpdater updater (
        [&] (const juce::String& v)
        {
            ++calls;
            received = v;
        });
    ScopedStderrCapture capture;

    updater.start (server.documentUrl());
    updater.start (server.documentUrl());
    EXPECT_TRUE (capture.text().contains ("checkForUpdates: HTTP thread already busy - skipping this update check\n"));

    for (int i = 0; i < 800 && updater.isBusy(); ++i)
    {
        testsupport::pumpMessages();
        juce::Thread::sleep (5);
    }

    EXPECT_FALSE (updater.isBusy());
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (received, "2.0.0");
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (OV::UpdateServerAsyncUpdater::osKey(), "linux");
}

TEST_F (UpdateCheck, OnlyAnEditorOnScreenAsksTheServer)
{
    LocalHttpServer server (R"({ "linux": "9.0.0" })");
    const auto serverBase = server.documentUrl().getParentURL().toString (false);
    const ScopedEnvironmentVariable base (OV::WebAddresses::environmentVariable, serverBase);
    ASSERT_EQ (OV::WebAddresses::versionFile().toString (false), server.documentUrl().toString (false));

    // As the LV2 data generator does at build time, and tools, tests and benchmarks do: an editor made,
    // painted and dropped, never shown.
    {
        std::unique_ptr<juce::AudioProcessorEditor> built (processor.createEditor());
        juce::Image frame (juce::Image::ARGB, built->getWidth(), built->getHeight(), true);
        juce::Graphics g (frame);
        built->paintEntireComponent (g, false);

        for (int i = 0; i < 40; ++i)
        {
            pumpMessages();
            juce::Thread::sleep (5);
        }
    }
    EXPECT_EQ (server.getRequestCount(), 0);

    // As a host opens it, at the address of the environment.
    editor.reset (dynamic_cast<VantorraCoilvoxAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);

    for (int i = 0; i < 400 && server.getRequestCount() == 0; ++i)
        juce::Thread::sleep (5);

    ASSERT_TRUE (waitForCheck());
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_TRUE (badgeShown());
}

TEST (WebAddresses, TheEnvironmentOverridesTheBuiltInBaseOnlyWithAWebAddress)
{
    const struct
    {
        const char* value;
        juce::String expectedBase;
    } cases[] = {
        { "http://127.0.0.1:8080/coilvox/", "http://127.0.0.1:8080/coilvox/" },
        { "https://updates.example.org/cv", "https://updates.example.org/cv/" },
        { "  https://updates.example.org/  ", "https://updates.example.org/" },
        { "", OV::WebAddresses::builtInBase() },
        { "file:///etc/passwd", OV::WebAddresses::builtInBase() },
        { "updates.example.org", OV::WebAddresses::builtInBase() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const ScopedEnvironmentVariable base (OV::WebAddresses::environmentVariable, c.value);
        EXPECT_EQ (OV::WebAddresses::base(), c.expectedBase);
        EXPECT_EQ (OV::WebAddresses::versionFile().toString (false), c.expectedBase + "CVcurrentVersion.json");
    }

    // The build's default is the maker's placeholder, and ends with a slash.
    EXPECT_TRUE (OV::WebAddresses::builtInBase().endsWithChar ('/'));
}

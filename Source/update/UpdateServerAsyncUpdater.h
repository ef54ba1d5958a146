#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace OV
{
/** Asks the maker's server for the version document on a thread of its own and hands the version
    listed for this operating system to onVersion on the message thread. Failures end with an empty
    result and a line on standard error; onVersion is then not called. One check per start.

    Destroying the updater never waits for the network: a running request is told to stop and left to
    end on its own thread, which from then on never reaches the updater. A process-wide reaper joins
    such threads, at the latest when the module is unloaded or the process exits. */
class UpdateServerAsyncUpdater : public juce::AsyncUpdater
{
public:
    using VersionCallback = std::function<void (const juce::String&)>;

    explicit UpdateServerAsyncUpdater (VersionCallback callback = {});

    /** Message thread; returns at once, whatever the request is doing. */
    ~UpdateServerAsyncUpdater() override;

    /** Starts a check of the document at url (message thread); skipped while one is running. */
    void start (const juce::URL& url);

    /** Reports a non-empty result (message thread). */
    void handleAsyncUpdate() override;

    /** The document's key for the running system ("win", "mac" or "linux"), empty for any other. */
    static juce::String osKey();

    /** Message thread. */
    juce::String getLatestVersion() const { return latestVersion; }
    bool isBusy() const { return request != nullptr; }

    VersionCallback onVersion;

    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int maximumRedirects = 5;
    /** The document is a few dozen bytes: a longer reply is refused rather than read without end. */
    static constexpr int maximumReplyBytes = 64 * 1024;

private:
    struct Request;
    class WorkerReaper;

    /** The worker's body: fetches and reads the document, then hands the result to the updater if it
        still exists. Runs on the worker thread and touches nothing but the request. */
    static void checkForUpdates (std::shared_ptr<Request> request, juce::URL url);

    std::shared_ptr<Request> request;
    juce::String latestVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateServerAsyncUpdater)
};
} // namespace OV

#include "update/UpdateServerAsyncUpdater.h"

#include "update/BoundedJson.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if JUCE_WINDOWS
    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <pthread.h>
    #include <windows.h>
#endif

namespace OV
{
namespace
{
    void reportToStandardError (const juce::String& text)
    {
        std::fputs (text.toRawUTF8(), stderr);
        std::fflush (stderr);
    }

    juce::String quoted (const juce::URL& url) { return "\"" + url.toString (true) + "\""; }
} // namespace

//==============================================================================
/** What an updater and its worker share. The worker holds it for as long as it runs, so it outlives an
    updater destroyed first; the updater's pointer is cleared under the lock, so the worker never
    reaches a destroyed updater. */
struct UpdateServerAsyncUpdater::Request
{
    explicit Request (UpdateServerAsyncUpdater& updater)
        : owner (&updater)
    {
    }

    /** Message thread, from the updater's destructor; waits at most for a delivery in progress. */
    void release()
    {
        const std::lock_guard<std::mutex> scopedLock (lock);
        owner = nullptr;
        cancelled = true;
    }

    /** The reaper, at unload or exit: ends a blocking connect or read of the worker's stream. */
    void cancel()
    {
        const std::lock_guard<std::mutex> scopedLock (lock);
        cancelled = true;

        if (stream != nullptr)
            stream->cancel();
    }

    /** Worker thread: makes the stream cancellable, or refuses it when the check is already cancelled. */
    bool attach (juce::WebInputStream* newStream)
    {
        const std::lock_guard<std::mutex> scopedLock (lock);
        stream = cancelled ? nullptr : newStream;
        return stream != nullptr;
    }

    /** Worker thread: stores the result and wakes the updater on the message thread, if it still exists. */
    void deliver (const juce::String& result)
    {
        const std::lock_guard<std::mutex> scopedLock (lock);
        version = result;

        if (owner != nullptr)
            owner->triggerAsyncUpdate();
    }

    /** Message thread. */
    juce::String getVersion()
    {
        const std::lock_guard<std::mutex> scopedLock (lock);
        return version;
    }

    /** Worker thread, as its last step. */
    void markFinished()
    {
        {
            const std::lock_guard<std::mutex> scopedLock (lock);
            finished = true;
        }

        finishedCondition.notify_all();
    }

    /** Any thread. */
    bool isFinished()
    {
        const std::lock_guard<std::mutex> scopedLock (lock);
        return finished;
    }

    /** Any thread but the worker's; false when it has not finished by then. */
    bool waitUntilFinished (int timeoutMs)
    {
        std::unique_lock<std::mutex> scopedLock (lock);
        return finishedCondition.wait_for (scopedLock,
                                           std::chrono::milliseconds (timeoutMs),
                                           [this] { return finished; });
    }

    std::atomic<bool> cancelled{ false };

private:
    std::mutex lock;
    std::condition_variable finishedCondition;
    UpdateServerAsyncUpdater* owner;
    juce::WebInputStream* stream = nullptr;
    juce::String version;
    bool finished = false;
};

//==============================================================================
/** Owns the worker threads of every updater in the process, so that an updater can be destroyed at
    once. Finished workers are joined when the next one starts; those still running when the module is
    unloaded or the process exits are cancelled and joined then, so none runs on in code that is gone,
    and nothing is left behind. */
class UpdateServerAsyncUpdater::WorkerReaper
{
public:
    WorkerReaper()
    {
        // The framework sets up its HTTP client's process-wide state (its library lock, its object
        // counters) on first use. Using it here first means that state is torn down after this
        // reaper, which still cancels streams at exit.
        juce::WebInputStream warmUp (juce::URL ("http://127.0.0.1/"), false);
        juce::MemoryOutputStream reply;
    }

    ~WorkerReaper()
    {
        // The connect and the read are bounded by their time-outs, and a cancelled stream ends sooner;
        // the limit only keeps exit from hanging on a stream that ignores the cancel.
        constexpr int cancelledWorkerLimitMs = UpdateServerAsyncUpdater::connectionTimeoutMs;

        for (auto& worker : workers)
        {
            if (hasEnded (worker.first))
            {
                worker.first.join();
                continue;
            }

            worker.second->cancel();
            const auto finished = worker.second->waitUntilFinished (cancelledWorkerLimitMs);

            if (finished && joinsAtUnload)
                worker.first.join();
            else
                worker.first.detach();
        }
    }

    /** Message thread. */
    void adopt (std::thread thread, std::shared_ptr<Request> request)
    {
        const std::lock_guard<std::mutex> scopedLock (lock);

        for (auto i = workers.begin(); i != workers.end();)
        {
            if (i->second->isFinished())
            {
                // It has stored its result and only leaves the thread: the join is immediate.
                i->first.join();
                i = workers.erase (i);
            }
            else
            {
                ++i;
            }
        }

        workers.emplace_back (std::move (thread), std::move (request));
    }

private:
#if JUCE_WINDOWS
    // Unloading a DLL runs the reaper under the loader lock, which a thread needs to end: a join would
    // deadlock. A worker that has finished only leaves its thread then.
    static constexpr bool joinsAtUnload = false;
#else
    static constexpr bool joinsAtUnload = true;
#endif

    /** At process exit Windows ends the other threads before a DLL's static objects are destroyed. */
    static bool hasEnded ([[maybe_unused]] std::thread& thread)
    {
#if JUCE_WINDOWS
        return WaitForSingleObject (pthread_gethandle (thread.native_handle()), 0) == WAIT_OBJECT_0;
#else
        return false;
#endif
    }

    std::mutex lock;
    std::vector<std::pair<std::thread, std::shared_ptr<Request>>> workers;
};

//==============================================================================
UpdateServerAsyncUpdater::UpdateServerAsyncUpdater (VersionCallback callback)
    : onVersion (std::move (callback))
{
}

UpdateServerAsyncUpdater::~UpdateServerAsyncUpdater()
{
    // A request may still be waiting for the network: it is left to end on its own and no longer
    // reaches this updater, so the editor closes at once whatever the server does.
    if (request != nullptr)
        request->release();

    cancelPendingUpdate();
}

void UpdateServerAsyncUpdater::start (const juce::URL& url)
{
    if (request != nullptr)
    {
        reportToStandardError ("checkForUpdates: HTTP thread already busy - skipping this update check\n");
        return;
    }

    static WorkerReaper reaper;
    request = std::make_shared<Request> (*this);

    // A thread the system refuses must not take the host down with the editor: the check is skipped.
    try
    {
        reaper.adopt (std::thread (&UpdateServerAsyncUpdater::checkForUpdates, request, url), request);
    }
    catch (const std::system_error&)
    {
        reportToStandardError ("checkForUpdates: thread constructor failed\n");
        request.reset();
    }
}

void UpdateServerAsyncUpdater::checkForUpdates (std::shared_ptr<Request> request, juce::URL url)
{
    const auto version = [&request, &url]() -> juce::String
    {
        juce::WebInputStream stream (url, false);
        stream.withConnectionTimeout (connectionTimeoutMs);
        stream.withNumRedirectsToFollow (maximumRedirects);

        if (! request->attach (&stream))
            return {};

        // Whatever happens from here, the stream is detached before it is destroyed.
        const auto reply = [&request, &stream]
        {
            struct Reply
            {
                bool connected = false, tooLong = false;
                juce::String text;
            } result;

            result.connected = stream.connect (nullptr);

            // A declared length over the cap is refused before anything else: the framework's client
            // may already have given up on the rest of a long body.
            result.tooLong = result.connected && stream.getTotalLength() > maximumReplyBytes;
            result.connected = result.connected && (result.tooLong || ! stream.isError());

            if (! result.connected)
                return result;

            juce::MemoryOutputStream bytes;
            char buffer[4096];

            // Read in pieces up to the cap, so that an endless or huge reply is refused, not stored.
            while (! result.tooLong && ! request->cancelled)
            {
                const auto n = stream.read (buffer, (int) sizeof (buffer));

                if (n <= 0)
                    break;

                result.tooLong = (int) bytes.getDataSize() + n > maximumReplyBytes;

                if (! result.tooLong)
                    bytes.write (buffer, (size_t) n);
            }

            result.text = bytes.toString();
            return result;
        }();

        request->attach (nullptr);

        // A cancelled check has no one to tell.
        if (request->cancelled)
            return {};

        if (! reply.connected)
        {
            reportToStandardError ("checkForUpdates: Unable to connect to URL " + quoted (url) + "\n");
            return {};
        }

        if (reply.tooLong)
        {
            reportToStandardError ("checkForUpdates: Reply from URL " + quoted (url) + " is longer than "
                                   + juce::String (maximumReplyBytes) + " bytes\n");
            return {};
        }

        if (reply.text.isEmpty())
        {
            reportToStandardError ("checkForUpdates: Unable to read text stream from URL " + quoted (url) + "\n");
            return {};
        }

        // Bounded: the answer comes from the network, and the parser would recurse on any nesting depth.
        const auto document = BoundedJson::parse (reply.text);

        // The framework counts an array as an object too; only a real object has properties.
        if (document.getDynamicObject() == nullptr)
        {
            reportToStandardError ("checkForUpdates: Did not receive an object\n");
            return {};
        }

        const auto key = osKey();

        if (key.isEmpty())
        {
            reportToStandardError ("checkForUpdates: Unknown OS\n");
            return {};
        }

        const auto found = document.getProperty (juce::Identifier (key), juce::var()).toString();

        if (found.isEmpty())
            reportToStandardError ("checkForUpdates: property \"" + key + "\" not found\n");

        return found;
    }();

    request->deliver (version);
    request->markFinished();
}

void UpdateServerAsyncUpdater::handleAsyncUpdate()
{
    if (request == nullptr)
        return;

    // The worker has delivered its last word; its thread ends on its own and the reaper joins it.
    latestVersion = request->getVersion();
    request.reset();

    if (latestVersion.isNotEmpty() && onVersion)
        onVersion (latestVersion);
}

juce::String UpdateServerAsyncUpdater::osKey()
{
    const auto os = juce::SystemStats::getOperatingSystemType();

    if ((os & juce::SystemStats::Windows) != 0)
        return "win";

    if ((os & juce::SystemStats::MacOSX) != 0)
        return "mac";

    if ((os & juce::SystemStats::Linux) != 0)
        return "linux";

    return {};
}
} // namespace OV

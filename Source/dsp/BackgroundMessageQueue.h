#pragma once

#include "dsp/LoaderCommand.h"
#include "dsp/WakeUpSignal.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

namespace Orvalen::dsp
{
/** A thread that runs small commands pushed to it through a bounded single-producer ring, and sleeps
    until there is work: every push, and every wake(), posts a wake-up that never blocks, so the audio
    thread may push. When the ring is full the push fails and the caller keeps its command.

    An owner with work of its own (the engine's spring response) passes it as onWake: it runs on this
    thread each time the thread wakes, before the queued commands, so one thread serves the owner and
    every convolver that shares the ring.
*/
class BackgroundMessageQueue : private juce::Thread
{
public:
    static constexpr const char* defaultThreadName = "Convolution background loader";

    /** Allocates the ring; the thread is not started. At most capacity - 1 commands wait at once. */
    explicit BackgroundMessageQueue (int capacity,
                                     const juce::String& threadName = defaultThreadName,
                                     std::function<void()> onWake = {});

    /** Stops and joins the thread (see stop()). */
    ~BackgroundMessageQueue() override;

    /** Starts the thread at normal priority. */
    void start();

    /** Any thread but the loader's: wakes the thread, lets the command it is running finish and joins it.
        Commands still waiting stay in the ring, unrun, until it is destroyed. */
    void stop();

    /** Wait-free; one producer thread at a time. On success the command is moved into the ring and the
        caller's is left empty; on failure (ring full) it is left with the caller and false is returned. */
    bool tryPush (LoaderCommand& command) noexcept;

    /** Any thread, the audio thread included; wait-free. Wakes the thread so that onWake runs. */
    void wake() noexcept { wakeUp.post(); }

    /** Runs every waiting command on the calling thread, in order. Blocks while the loader thread is
        running a command. Not for the audio thread. */
    void drainAll();

    /** Number of commands waiting; any thread, wait-free (a snapshot). */
    int getNumWaiting() const noexcept { return fifo.getNumReady(); }

    /** How often the thread has woken up (diagnostics and tests); any thread. */
    int getNumWakeUps() const noexcept { return wakeUps.load(); }

    using juce::Thread::getThreadName;
    using juce::Thread::isThreadRunning;

private:
    void run() override;
    bool runOne();

    juce::CriticalSection takeLock;
    juce::AbstractFifo fifo;
    std::vector<LoaderCommand> cells;
    std::function<void()> onWake;
    WakeUpSignal wakeUp;
    std::atomic<int> wakeUps{ 0 };
};
} // namespace Orvalen::dsp

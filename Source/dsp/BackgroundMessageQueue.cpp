#include "dsp/BackgroundMessageQueue.h"

namespace Orvalen::dsp
{
BackgroundMessageQueue::BackgroundMessageQueue (int capacity,
                                                const juce::String& threadName,
                                                std::function<void()> onWakeToUse)
    : juce::Thread (threadName)
    , fifo (capacity)
    , cells ((size_t) capacity)
    , onWake (std::move (onWakeToUse))
{
}

BackgroundMessageQueue::~BackgroundMessageQueue() { stop(); }

void BackgroundMessageQueue::start() { startThread (juce::Thread::Priority::normal); }

void BackgroundMessageQueue::stop()
{
    // The thread sleeps on the semaphore, not on the framework's event, so it is woken by hand.
    signalThreadShouldExit();
    wakeUp.post();
    stopThread (-1);
}

bool BackgroundMessageQueue::tryPush (LoaderCommand& command) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 <= 0)
        return false;

    cells[(size_t) start1] = std::move (command);
    command = nullptr;
    fifo.finishedWrite (1);
    wakeUp.post();
    return true;
}

bool BackgroundMessageQueue::runOne()
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (1, start1, size1, start2, size2);

    if (size1 <= 0)
        return false;

    // The cell stays taken while its command runs, so a producer never writes into it meanwhile.
    auto& cell = cells[(size_t) start1];

    if (cell)
        cell();

    cell = nullptr;
    fifo.finishedRead (1);
    return true;
}

void BackgroundMessageQueue::drainAll()
{
    const juce::ScopedLock scopedLock (takeLock);

    while (runOne())
    {
    }
}

void BackgroundMessageQueue::run()
{
    while (! threadShouldExit())
    {
        wakeUp.wait();
        ++wakeUps;

        if (onWake != nullptr && ! threadShouldExit())
            onWake();

        // One command per lock, so that drainAll on another thread can take its turn between them.
        while (! threadShouldExit())
        {
            const juce::ScopedLock scopedLock (takeLock);

            if (! runOne())
                break;
        }
    }
}
} // namespace Orvalen::dsp

#pragma once

#include <atomic>
#include <semaphore.h>

namespace Orvalen::dsp
{
/** A wake-up that any thread, the audio thread included, may post without ever blocking, and that one
    thread sleeps on. Posts that arrive while one is still pending merge into it.

    juce::WaitableEvent::signal() takes a mutex, so it is no use on the audio thread; a POSIX semaphore's
    post is an atomic increment plus, only when someone sleeps, a futex wake-up, and never waits.
*/
class WakeUpSignal
{
public:
    WakeUpSignal() noexcept;
    ~WakeUpSignal();

    /** Any thread; wait-free and allocation-free. */
    void post() noexcept;

    /** The sleeping thread only; blocks until a post arrives that came after the previous wait returned.
        Work published before a post is visible once this returns. */
    void wait() noexcept;

    WakeUpSignal (const WakeUpSignal&) = delete;
    WakeUpSignal& operator= (const WakeUpSignal&) = delete;

private:
    std::atomic<bool> pending{ false };
    sem_t semaphore;
};
} // namespace Orvalen::dsp

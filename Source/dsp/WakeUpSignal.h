#pragma once

#include <atomic>

#if ! defined(_WIN32)
    #include <semaphore.h>
#endif

namespace Orvalen::dsp
{
/** A wake-up that any thread, the audio thread included, may post without ever blocking, and that one
    thread sleeps on. Posts that arrive while one is still pending merge into it.

    juce::WaitableEvent::signal() takes a mutex, so it is no use on the audio thread. On Linux a POSIX
    semaphore's post is an atomic increment plus, only when someone sleeps, a futex wake-up. On Windows
    the MinGW runtime's POSIX semaphore guards its count with a mutex that the sleeper takes too, so a
    descheduled sleeper could hold up the audio thread: there the system's own semaphore is used, whose
    release is one kernel call that never waits on another thread.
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

    /** The sleeping thread only; as wait(), but gives up after timeoutMs and then returns false. */
    bool waitFor (int timeoutMs) noexcept;

    WakeUpSignal (const WakeUpSignal&) = delete;
    WakeUpSignal& operator= (const WakeUpSignal&) = delete;

private:
    /** Sleeps on the system's primitive; a negative time-out waits without limit. */
    bool sleep (int timeoutMs) noexcept;

    std::atomic<bool> pending{ false };
#if defined(_WIN32)
    void* semaphore = nullptr;
#else
    sem_t semaphore;
#endif
};
} // namespace Orvalen::dsp

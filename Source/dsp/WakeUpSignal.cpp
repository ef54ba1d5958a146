#include "dsp/WakeUpSignal.h"

#if defined(_WIN32)
    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
#else
    #include <cerrno>
    #include <ctime>
#endif

namespace Orvalen::dsp
{
#if defined(_WIN32)
namespace
{
    // The pending flag keeps the count at one at most; the ceiling only has to be above that.
    constexpr LONG maximumCount = 0x7fffffff;
} // namespace

WakeUpSignal::WakeUpSignal() noexcept
    : semaphore (CreateSemaphoreW (nullptr, 0, maximumCount, nullptr))
{
}

WakeUpSignal::~WakeUpSignal()
{
    if (semaphore != nullptr)
        CloseHandle (semaphore);
}

void WakeUpSignal::post() noexcept
{
    // Only the first post since the sleeper last woke touches the semaphore, so it never counts up
    // more than one wake-up however often the producers post.
    if (! pending.exchange (true))
        ReleaseSemaphore (semaphore, 1, nullptr);
}

bool WakeUpSignal::sleep (int timeoutMs) noexcept
{
    return WaitForSingleObject (semaphore, timeoutMs < 0 ? INFINITE : (DWORD) timeoutMs) == WAIT_OBJECT_0;
}
#else
WakeUpSignal::WakeUpSignal() noexcept { sem_init (&semaphore, 0, 0); }

WakeUpSignal::~WakeUpSignal() { sem_destroy (&semaphore); }

void WakeUpSignal::post() noexcept
{
    // Only the first post since the sleeper last woke touches the semaphore, so it never counts up
    // more than one wake-up however often the producers post.
    if (! pending.exchange (true))
        sem_post (&semaphore);
}

bool WakeUpSignal::sleep (int timeoutMs) noexcept
{
    if (timeoutMs < 0)
    {
        while (sem_wait (&semaphore) != 0)
            if (errno != EINTR)
                return false;

        return true;
    }

    // Measured on the monotonic clock, so that a change of the wall clock neither cuts nor stretches it.
    timespec deadline{};
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;

    if (deadline.tv_nsec >= 1000000000L)
    {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }

    while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0)
        if (errno != EINTR)
            return false;

    return true;
}
#endif

void WakeUpSignal::wait() noexcept
{
    sleep (-1);

    // Cleared before the caller looks for work: a post that lands after this wakes it once more, and one
    // that landed before it is seen through this exchange.
    pending.exchange (false);
}

bool WakeUpSignal::waitFor (int timeoutMs) noexcept
{
    if (! sleep (timeoutMs))
        return false;

    pending.exchange (false);
    return true;
}
} // namespace Orvalen::dsp

#include "dsp/WakeUpSignal.h"

#include <cerrno>

namespace Orvalen::dsp
{
WakeUpSignal::WakeUpSignal() noexcept { sem_init (&semaphore, 0, 0); }

WakeUpSignal::~WakeUpSignal() { sem_destroy (&semaphore); }

void WakeUpSignal::post() noexcept
{
    // Only the first post since the sleeper last woke touches the semaphore, so it never counts up
    // more than one wake-up however often the producers post.
    if (! pending.exchange (true))
        sem_post (&semaphore);
}

void WakeUpSignal::wait() noexcept
{
    while (sem_wait (&semaphore) != 0 && errno == EINTR)
    {
    }

    // Cleared before the caller looks for work: a post that lands after this wakes it once more, and one
    // that landed before it is seen through this exchange.
    pending.exchange (false);
}
} // namespace Orvalen::dsp

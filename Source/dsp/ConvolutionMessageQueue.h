#pragma once

#include "dsp/BackgroundMessageQueue.h"

namespace Orvalen::dsp
{
/** Owns one running "Convolution background loader" thread and its ring of 1000 commands: the loader
    of a convolver that is given none to share. */
class ConvolutionMessageQueue
{
public:
    static constexpr int capacity = 1000;

    /** Starts the loader thread at normal priority. */
    ConvolutionMessageQueue();

    /** Stops the loader thread, waiting for it without a time limit; waiting commands are dropped unrun. */
    ~ConvolutionMessageQueue() = default;

    /** Wait-free; one producer thread at a time. See BackgroundMessageQueue::tryPush. */
    bool tryPush (LoaderCommand& command) noexcept { return queue.tryPush (command); }

    /** Runs every waiting command on the calling thread; may block. */
    void drainAll() { queue.drainAll(); }

    BackgroundMessageQueue& getQueue() noexcept { return queue; }

private:
    BackgroundMessageQueue queue{ capacity };
};
} // namespace Orvalen::dsp

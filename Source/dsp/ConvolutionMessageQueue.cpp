/*
 * Starts the owned loader thread as soon as this object is constructed.
 */
#include "dsp/ConvolutionMessageQueue.h"

namespace Orvalen::dsp
{
ConvolutionMessageQueue::ConvolutionMessageQueue() { queue.start(); }
} // namespace Orvalen::dsp

#pragma once

#include <juce_dsp/juce_dsp.h>

namespace Orvalen::dsp
{
/** A no-argument callable stored inline in 400 bytes, so that building, moving and queueing one never
    allocates. The framework's type leaves a moved-from command holding its moved-from callable, and calling
    an empty one throws: whoever needs it empty after a move assigns nullptr, and callers test it first. */
using LoaderCommand = juce::dsp::FixedSizeFunction<400, void()>;
} // namespace Orvalen::dsp

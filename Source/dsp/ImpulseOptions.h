#pragma once

namespace Orvalen::dsp
{
/** How a convolver treats an impulse response it loads, as juce::dsp::Convolution names them: a call
    reads loadFromBuffer (ir, rate, Stereo::yes, Trim::no, Normalise::no) instead of a row of bools. */
enum class Stereo
{
    no,
    yes
};

/** Whether leading and trailing silence (below -80 dB on every channel) is cut off. */
enum class Trim
{
    no,
    yes
};

/** Whether the level is normalised to a fixed energy instead of kept (scaled by the rate ratio). */
enum class Normalise
{
    no,
    yes
};
} // namespace Orvalen::dsp

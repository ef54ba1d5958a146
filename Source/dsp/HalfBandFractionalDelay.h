#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace Orvalen::dsp
{
/** The first-order Thiran all-pass delay that juce::dsp::Oversampling puts after its last down-sampling
    stage to make its latency whole, computed with the same operations in the same order, so its output
    is bit-identical to the framework's DelayLine<float, Thiran> for delays below two samples.

    Without its ring buffer and modulo index per sample it costs a few operations per sample.
*/
class HalfBandFractionalDelay
{
public:
    /** Allocates the per-channel state; not for the audio thread. delayInSamples is in [0, 2). */
    void prepare (size_t numChannels, float delayInSamples);

    /** Clears the state; never allocates. */
    void reset() noexcept;

    /** In place on the first channels of the block (at most the prepared number). */
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    /** The inputs x[n], x[n-1], x[n-2] and the last output: all a delay below two samples needs. */
    struct ChannelState
    {
        std::array<float, 3> recent{};
        float lastOutput = 0.0f;
    };

    std::vector<ChannelState> channels;
    int wholeSamples = 0;
    float fraction = 0.0f, alpha = 0.0f;
};
} // namespace Orvalen::dsp

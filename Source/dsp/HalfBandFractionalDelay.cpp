#include "dsp/HalfBandFractionalDelay.h"

#include <cmath>

namespace Orvalen::dsp
{
void HalfBandFractionalDelay::prepare (size_t numChannels, float delayInSamples)
{
    // The framework's DelayLine::setDelay for Thiran interpolation: a fraction below 0.618 borrows a
    // whole sample so the all-pass coefficient stays well inside the unit circle.
    constexpr float frameworkMaximumDelay = 8.0f; // the framework builds its delay line with room for 8
    const float delay = juce::jlimit (0.0f, frameworkMaximumDelay, delayInSamples);
    wholeSamples = static_cast<int> (std::floor (delay));
    fraction = delay - (float) wholeSamples;

    if (fraction < 0.618f && wholeSamples >= 1)
    {
        fraction++;
        wholeSamples--;
    }

    jassert (wholeSamples <= 1);
    alpha = (1 - fraction) / (1 + fraction);

    channels.assign (numChannels, ChannelState{});
}

void HalfBandFractionalDelay::reset() noexcept
{
    for (auto& state : channels)
        state = ChannelState{};
}

void HalfBandFractionalDelay::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), channels.size());
    const auto numSamples = block.getNumSamples();
    const auto older = (size_t) wholeSamples;

    for (size_t c = 0; c < numChannels; ++c)
    {
        auto* samples = block.getChannelPointer (c);
        auto& state = channels[c];
        auto recent = state.recent;
        auto v = state.lastOutput;

        for (size_t i = 0; i < numSamples; ++i)
        {
            recent[2] = recent[1];
            recent[1] = recent[0];
            recent[0] = samples[i];

            // y[n] = x[n-d-1] + alpha * (x[n-d] - y[n-1]), as the framework's Thiran interpolation writes it
            const float value1 = recent[older], value2 = recent[older + 1];
            v = fraction == 0 ? value1 : value2 + alpha * (value1 - v);
            samples[i] = v;
        }

        state.recent = recent;
        state.lastOutput = v;
    }
}
} // namespace Orvalen::dsp

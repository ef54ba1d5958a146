#include "dsp/HalfBandOversampler.h"

#include <cmath>

namespace Orvalen::dsp
{
HalfBandOversampler::HalfBandOversampler (size_t numChannelsToUse, size_t exponent)
    : numChannels (numChannelsToUse)
{
    jassert (numChannels > 0 && exponent <= maximumExponent);
    stages.reserve (exponent);

    // The framework's maximum-quality settings: the first stage, which sits nearest the audible band,
    // gets half the transition width; each further stage is allowed 10 dB less attenuation.
    for (size_t n = 0; n < exponent; ++n)
    {
        const auto transitionUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto transitionDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const auto stopbandDbUp = -90.0f + 10.0f * (float) n;
        const auto stopbandDbDown = -75.0f + 10.0f * (float) n;
        stages.emplace_back (numChannels, transitionUp, stopbandDbUp, transitionDown, stopbandDbDown);
    }

    // As the framework's updateDelayLine: top the latency up to a whole number with a fraction of at
    // least 0.618, where the Thiran all-pass stays flat enough.
    const auto latency = getUncompensatedLatency();
    fractionalDelay = 1.0f - (latency - std::floor (latency));

    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
}

void HalfBandOversampler::initProcessing (size_t maximumBlockSize)
{
    auto samples = maximumBlockSize;

    for (auto& stage : stages)
    {
        stage.initProcessing (samples);
        samples *= 2;
    }

    if (stages.empty())
        passThrough.setSize ((int) numChannels, (int) maximumBlockSize, false, false, true);

    delay.prepare (numChannels, fractionalDelay);
    isReady = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();

    passThrough.clear();
    delay.reset();
}

juce::dsp::AudioBlock<float>
HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (! isReady)
        return {};

    const auto numSamples = input.getNumSamples();

    if (stages.empty())
    {
        for (size_t c = 0; c < juce::jmin (input.getNumChannels(), numChannels); ++c)
            passThrough.copyFrom ((int) c, 0, input.getChannelPointer (c), (int) numSamples);

        return juce::dsp::AudioBlock<float> (passThrough).getSubBlock (0, numSamples);
    }

    stages.front().processSamplesUp (input);
    auto block = stages.front().getProcessedSamples (numSamples * 2);

    for (size_t k = 1; k < stages.size(); ++k)
    {
        stages[k].processSamplesUp (block);
        block = stages[k].getProcessedSamples (block.getNumSamples() * 2);
    }

    return block;
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    if (! isReady)
        return;

    const auto numSamples = output.getNumSamples();

    if (stages.empty())
    {
        output.copyFrom (juce::dsp::AudioBlock<float> (passThrough).getSubBlock (0, numSamples));
        return;
    }

    // each stage filters its own buffer down into the one before, the first into the output
    for (size_t k = stages.size() - 1; k > 0; --k)
    {
        auto lower = stages[k - 1].getProcessedSamples (numSamples << k);
        stages[k].processSamplesDown (lower);
    }

    stages.front().processSamplesDown (output);

    if (fractionalDelay > 0.0f)
        delay.process (output);
}

float HalfBandOversampler::getLatencyInSamples() const noexcept { return getUncompensatedLatency() + fractionalDelay; }

float HalfBandOversampler::getUncompensatedLatency() const noexcept
{
    // Summed in the framework's order, so the figure is the same float.
    auto latency = 0.0f;
    size_t order = 1;

    for (auto& stage : stages)
    {
        order *= 2;
        latency += stage.getLatencyInSamples() / static_cast<float> (order);
    }

    return latency;
}
} // namespace Orvalen::dsp

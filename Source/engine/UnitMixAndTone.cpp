#include "engine/UnitMixAndTone.h"

#include "engine/BufferOps.h"
#include "engine/SpringPath.h"

namespace
{
constexpr float driveMin = 1.0f;
constexpr float driveCompensationDivisor = 14.0f;
constexpr float dryExponent = 5.0f;
} // namespace

void UnitMixAndTone::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto* biquad : std::initializer_list<BiquadFilter*>{ &lowPass, &shelf, &airShelf, &peak, &channelPeak })
    {
        biquad->sampleRate = (float) sampleRate;
        biquad->setParameters (biquad->frequency, biquad->q, biquad->gainDb);
    }

    airShelf.setParameters (2500.0f, 0.05f, 0.25f);

    // Histories from the old rate would ring through the new coefficients.
    reset();

    for (auto* ramp : { &widthRamp, &dryRamp, &outputRamp })
        ramp->reset (sampleRate, StageContract::rampSeconds);
}

void UnitMixAndTone::reset() noexcept
{
    for (auto* biquad : std::initializer_list<BiquadFilter*>{ &lowPass, &shelf, &airShelf, &peak, &channelPeak })
        biquad->reset();
}

void UnitMixAndTone::settleRamps() noexcept
{
    for (auto* ramp : { &widthRamp, &dryRamp, &outputRamp })
        ramp->reset (sampleRate, StageContract::rampSeconds);

    // The drive ramps keep the length counted at the oversampled rate.
    for (auto& ramp : driveRamp)
        ramp.setCurrentAndTargetValue (ramp.getTargetValue());
}

void UnitMixAndTone::setOversampledRate (double oversampledRate) noexcept
{
    for (auto& ramp : driveRamp)
        ramp.reset (oversampledRate, StageContract::rampSeconds);
}

void UnitMixAndTone::process (juce::AudioBuffer<float>& send,
                              juce::AudioBuffer<float>& input,
                              size_t tank,
                              bool stereo,
                              const Tone& settings,
                              int n) noexcept
{
    mix (send, input, tank, stereo, n);
    tone (send, settings, n);
}

void UnitMixAndTone::mix (
    juce::AudioBuffer<float>& send, juce::AudioBuffer<float>& input, size_t tank, bool stereo, int n) noexcept
{
    if (stereo && send.getNumChannels() == 2)
    {
        auto* left = send.getWritePointer (0);
        auto* right = send.getWritePointer (1);

        for (int i = 0; i < n; ++i)
        {
            const float w = widthRamp.getNextValue();
            const float mid = (left[i] + right[i]) * 0.5f;
            const float side = (right[i] - left[i]) * 0.5f * w;
            left[i] = mid - side;
            right[i] = mid + side;
        }
    }

    // the reverb follows the channels' drive, on or off
    for (int i = 0; i < n; ++i)
    {
        const float ga = driveRamp[0].getNextValue();
        const float gb = driveRamp[1].getNextValue();
        const float gc = driveRamp[2].getNextValue();
        const float g = (ga - driveMin) / driveCompensationDivisor + (gb - driveMin) / driveCompensationDivisor
                        + (gc - driveMin) / driveCompensationDivisor + 1.0f;

        for (int c = 0; c < send.getNumChannels(); ++c)
            send.getWritePointer (c)[i] *= g;
    }

    send.applyGain (0, n, juce::Decibels::decibelsToGain (SpringPath::tankTrimDb[tank]));

    // the unit's own dry signal falls as the reverb amount rises
    const auto dryGain = [] (float amount) { return 1.0f - std::pow (juce::jlimit (0.0f, 1.0f, amount), dryExponent); };

    if (! dryRamp.isSmoothing())
    {
        input.applyGain (0, n, dryGain (dryRamp.getTargetValue()));
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = dryGain (dryRamp.getNextValue());

            for (int c = 0; c < input.getNumChannels(); ++c)
                input.getWritePointer (c)[i] *= g;
        }
    }

    for (int c = 0; c < send.getNumChannels(); ++c)
        send.addFrom (c, 0, input, juce::jmin (c, input.getNumChannels() - 1), 0, n);
}

void UnitMixAndTone::tone (juce::AudioBuffer<float>& send, const Tone& settings, int n) noexcept
{
    const int channels = send.getNumChannels();

    lowPass.setParameters (
        3000.0f + (20000.0f - 3000.0f) * std::pow (juce::jlimit (0.0f, 1.0f, 1.0f + settings.negative), 1.5f),
        0.71f,
        0.0f);

    // Each filter keeps a state per channel, so a channel can run through a whole block at once.
    for (int c = 0; c < channels; ++c)
        lowPass.processChannel (send.getWritePointer (c), n, c);

    // The shelf and peak take these linear factors as their dB arguments: the unit's voicing.
    const float shelfArgument = std::pow (10.0f, 27.0f * settings.positive / 20.0f);
    const float peakArgument = std::pow (10.0f, -0.25f * settings.positive / 20.0f);
    shelf.setParameters (6500.0f, 0.25f, shelfArgument <= -100.0f ? 0.0f : shelfArgument);
    peak.setParameters (1000.0f, 0.4f, peakArgument <= -100.0f ? 0.0f : peakArgument);

    for (int c = 0; c < channels; ++c)
    {
        shelf.processChannel (send.getWritePointer (c), n, c);
        peak.processChannel (send.getWritePointer (c), n, c);
    }

    airShelf.processBlock (send);

    channelPeak.setParameters (1200.0f, 0.5f, std::pow (10.0f, -1.0f * settings.channelBPeak / 20.0f));

    for (int c = 0; c < channels; ++c)
        channelPeak.processChannel (send.getWritePointer (c), n, c);

    BufferOps::applyRamp (outputRamp, send, n);
}

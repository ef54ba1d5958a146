/*
 * Crossfades from an outgoing engine set to an incoming one over a linear ramp. prepare() sizes
 * the ramp and fade buffers and must come before process(). start() arms a ramp from 1 down to 0,
 * and each process() call advances it by the block's samples. Each call mixes the outgoing output
 * scaled by the ramp with the incoming output scaled by one minus the ramp.
 */
#include "dsp/EngineCrossfader.h"

#include <cmath>

namespace Orvalen::dsp
{
void EngineCrossfader::prepare (const juce::dsp::ProcessSpec& spec)
{
    // At 48 kHz this gives floor (0.05 * 48000) = 2400 steps; below 20 Hz it is 0, and the gain
    // jumps straight to its target.
    stepsPerRamp = (int) std::floor (rampSeconds * spec.sampleRate);
    outgoingGain.reset (stepsPerRamp);
    rampBuffer.setSize (1, (int) spec.maximumBlockSize);
    fadeBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    reset();
}

void EngineCrossfader::reset() noexcept { outgoingGain.setCurrentAndTargetValue (1.0f); }

void EngineCrossfader::start() noexcept
{
    // With no ramp length the framework's value jumps straight to the target, as a crossfade must.
    outgoingGain.setCurrentAndTargetValue (1.0f);
    outgoingGain.setTargetValue (0.0f);
}

void EngineCrossfader::process (const juce::dsp::AudioBlock<const float>& input,
                                const juce::dsp::AudioBlock<const float>& fadingInput,
                                float fadingGain,
                                const juce::dsp::AudioBlock<float>& output,
                                EngineSet* fading,
                                EngineSet& active) noexcept
{
    // Samples past the ramp buffer's length are neither processed nor written, so a block longer
    // than the prepared maximum is cut short.
    const size_t numSamples = std::min ({ input.getNumSamples(),
                                          fadingInput.getNumSamples(),
                                          output.getNumSamples(),
                                          (size_t) rampBuffer.getNumSamples() });
    const size_t channels = std::min (output.getNumChannels(), (size_t) fadeBuffer.getNumChannels());
    float* ramp = rampBuffer.getWritePointer (0);

    for (size_t i = 0; i < numSamples; ++i)
        ramp[i] = outgoingGain.getNextValue();

    juce::dsp::AudioBlock<float> fade (fadeBuffer.getArrayOfWritePointers(), channels, numSamples);
    fade.clear();

    // The outgoing engine runs first so that an in-place block is still intact for the incoming one.
    if (fading != nullptr)
        fading->process (fadingInput.getSubBlock (0, numSamples), fade);
    else
        fade.copyFrom (fadingInput.getSubsetChannelBlock (0, std::min (channels, fadingInput.getNumChannels()))
                           .getSubBlock (0, numSamples));

    // For example, a ramp value of 0.25 and a fadingGain of 0.5 leave the outgoing sample at 0.125
    // of its level.
    for (size_t channel = 0; channel < channels; ++channel)
    {
        juce::FloatVectorOperations::multiply (fade.getChannelPointer (channel), ramp, (int) numSamples);

        if (fadingGain != 1.0f)
            juce::FloatVectorOperations::multiply (fade.getChannelPointer (channel), fadingGain, (int) numSamples);
    }

    // 1 - ramp: the incoming engine's gain.
    juce::FloatVectorOperations::negate (ramp, ramp, (int) numSamples);
    juce::FloatVectorOperations::add (ramp, 1.0f, (int) numSamples);

    const auto out = output.getSubBlock (0, numSamples);
    active.process (input.getSubBlock (0, numSamples), out);

    // Channels beyond the fade buffer's count keep the incoming output unscaled.
    for (size_t channel = 0; channel < channels; ++channel)
    {
        float* y = out.getChannelPointer (channel);
        // out = out * (1 - ramp) + fade, so at a ramp value of 0.25 the incoming share is 0.75 and
        // the two gains sum to 1.
        juce::FloatVectorOperations::multiply (y, ramp, (int) numSamples);
        juce::FloatVectorOperations::add (y, fade.getChannelPointer (channel), (int) numSamples);
    }
}
} // namespace Orvalen::dsp

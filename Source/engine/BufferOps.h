#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Small per-block operations the engine's stages share. Audio thread; no allocation. */
namespace BufferOps
{
/** Multiplies every channel at each sample by the ramp's next value; a settled ramp costs one pass. */
inline void applyRamp (juce::SmoothedValue<float>& ramp, juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (! ramp.isSmoothing())
    {
        buffer.applyGain (0, n, ramp.getTargetValue());
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float g = ramp.getNextValue();

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.getWritePointer (c)[i] *= g;
    }
}

/** Crossfade: a × g and b × (1 − g) per sample. */
inline void applyCrossfade (juce::SmoothedValue<float>& ramp,
                            juce::AudioBuffer<float>& a,
                            juce::AudioBuffer<float>& b,
                            int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float g = ramp.getNextValue();

        for (int c = 0; c < a.getNumChannels(); ++c)
            a.getWritePointer (c)[i] *= g;

        for (int c = 0; c < b.getNumChannels(); ++c)
            b.getWritePointer (c)[i] *= 1.0f - g;
    }
}

/** Copies channel min(c, source channels − 1) of the source into each channel c of the target. */
inline void copyMapped (juce::AudioBuffer<float>& target, const juce::AudioBuffer<float>& source, int n) noexcept
{
    for (int c = 0; c < target.getNumChannels(); ++c)
        target.copyFrom (c, 0, source, juce::jmin (c, source.getNumChannels() - 1), 0, n);
}

/** Sets a buffer's visible length within the capacity reserved in prepare. */
inline void setLength (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (buffer.getNumSamples() != n)
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
}

/** A gain in decibels as a factor; −100 dB and below is silence. */
inline float decibelsToGain (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

/** Multiplies every channel by a ramp read in decibels, divided by divisor first. A settled ramp costs
    one pow per block, and none at 0 dB. */
inline void applyDecibelRamp (juce::SmoothedValue<float>& ramp,
                              juce::AudioBuffer<float>& buffer,
                              int n,
                              float divisor = 1.0f) noexcept
{
    if (! ramp.isSmoothing())
    {
        if (ramp.getTargetValue() != 0.0f)
            buffer.applyGain (0, n, decibelsToGain (ramp.getTargetValue() / divisor));

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float g = decibelsToGain (ramp.getNextValue() / divisor);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.getWritePointer (c)[i] *= g;
    }
}
} // namespace BufferOps

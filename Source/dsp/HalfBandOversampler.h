#pragma once

#include "dsp/HalfBandFractionalDelay.h"
#include "dsp/HalfBandStage.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace Orvalen::dsp
{
/** A faster stand-in for juce::dsp::Oversampling<float> built as
    Oversampling (channels, exponent, filterHalfBandFIREquiripple, true, true): the same maximum-quality
    equiripple half-band stages, the same latency and the same Thiran delay that makes it whole, with the
    same samples out (see HalfBandStage for how the stages are computed). Exponent 0 passes the signal
    through, as the framework's does.

    Constructed and initialised off the audio thread; processing never allocates and is for one thread
    at a time. Up to the prepared number of channels and any block length up to the prepared maximum.
*/
class HalfBandOversampler
{
public:
    static constexpr size_t maximumExponent = 3;

    /** Designs the stages for a factor 2^exponent, exponent 0 to 3. */
    HalfBandOversampler (size_t numChannels, size_t exponent);

    /** Allocates for blocks of up to maximumBlockSize samples at the host rate, then resets. */
    void initProcessing (size_t maximumBlockSize);

    /** Clears every stage and the delay, as if freshly initialised; never allocates. */
    void reset() noexcept;

    /** The up-sampled signal: every channel, numSamples × factor long; valid until the next call. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Filters the (possibly modified) up-sampled block back down into output. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** Whole samples at the host rate, up and down together, the fractional delay included. */
    float getLatencyInSamples() const noexcept;

    size_t getOversamplingFactor() const noexcept { return (size_t) 1 << stages.size(); }

private:
    float getUncompensatedLatency() const noexcept;

    size_t numChannels;
    std::vector<HalfBandStage> stages;
    juce::AudioBuffer<float> passThrough; // exponent 0 only
    HalfBandFractionalDelay delay;
    float fractionalDelay = 0.0f;
    bool isReady = false;
};
} // namespace Orvalen::dsp

#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace Orvalen::dsp
{
/** One 2× up- and down-sampling stage with equiripple half-band FIR filters, giving the same samples as
    the framework's equiripple stage inside juce::dsp::Oversampling (same coefficients, same gain, same
    order of operations per output sample), computed polyphase.

    A half-band filter of 4n + 3 taps has zeros at every odd tap but the centre one (index 2n + 1, value
    0.5), so each phase is cheap: up-sampling writes the even outputs with the n + 1 symmetric taps at the
    low rate and the odd ones as a delayed copy times the centre tap; down-sampling computes only the kept
    outputs, from the even inputs through the symmetric taps plus the odd inputs delayed by n + 1. The
    symmetric pairs are added before they are multiplied, four outputs share one SSE2 register, and each
    channel keeps a linear history that is shifted once per block, not once per sample.

    Built off the audio thread; afterwards one thread at a time, without allocating.
*/
class HalfBandStage
{
public:
    /** Designs both filters with the framework's FilterDesign, exactly as its Oversampling does. */
    HalfBandStage (size_t numChannels,
                   float normalisedTransitionWidthUp,
                   float stopbandAmplitudeDbUp,
                   float normalisedTransitionWidthDown,
                   float stopbandAmplitudeDbDown);

    /** Allocates for blocks of up to maximumInputSamples at this stage's low rate. */
    void initProcessing (size_t maximumInputSamples);

    /** Clears the filter histories and the output buffer; never allocates. */
    void reset() noexcept;

    /** Latency of up plus down at this stage's high rate: half the sum of the two filter orders. */
    float getLatencyInSamples() const noexcept;

    /** Filters the input's first channels (at most the stage's) into this stage's buffer at twice the rate. */
    void processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Filters this stage's buffer (twice the output's length) down into the output's first channels. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** The first numSamples of every channel of the high-rate buffer. */
    juce::dsp::AudioBlock<float> getProcessedSamples (size_t numSamples) noexcept;

private:
    /** One filter's symmetric taps: n + 1 of them, kept also as groups of four equal floats for SIMD. */
    struct PairTaps
    {
        explicit PairTaps (const juce::dsp::FIR::Coefficients<float>& design);

        /** The symmetric sums for count outputs over a history, each handed to finish (see the .cpp). */
        template <typename Finish>
        void sum (const float* history, size_t count, Finish& finish) const noexcept;

        std::vector<float> taps, broadcast;
        size_t pairs = 0, span = 0; // span = 2n + 1: distance from the oldest to the newest input of a sum
        float centre = 0.0f;
        size_t order = 0;
    };

    /** Past inputs at the front (the filter's reach), the current block after them. */
    struct History
    {
        void allocate (size_t pastSamples, size_t maximumBlock);
        void clear() noexcept;
        float* block() noexcept { return samples.data() + past; }
        void keepLast (size_t blockLength) noexcept;

        std::vector<float> samples;
        size_t past = 0;
    };

    size_t numChannels;
    PairTaps up, down;
    juce::AudioBuffer<float> buffer;
    std::vector<History> upInputs, downEvenInputs, downOddInputs;
};
} // namespace Orvalen::dsp

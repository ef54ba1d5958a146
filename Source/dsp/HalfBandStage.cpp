/*
 * Runs one 2× polyphase half-band stage per channel. PairTaps pulls a designed filter's
 * even-indexed taps and its centre tap, symmetricSums evaluates the paired sums over a linear
 * History, and the InterleaveWithCentre or AddCentre finisher joins each sum with the centre-tap
 * phase and stores it. processSamplesUp doubles the input into the up history and writes the
 * interleaved result into buffer. The caller may change buffer, and processSamplesDown then splits
 * it into even and odd histories and filters it into the output. initProcessing must run before
 * either, since it sizes every history and the buffer.
 */
#include "dsp/HalfBandStage.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
    // Chosen at compile time: with SSE2 the sums and the deinterleaving run four or sixteen
    // outputs at a time; otherwise only the scalar loops are built.
    #define ORVALEN_HALFBAND_SSE2 1
    #include <emmintrin.h>
#else
    #define ORVALEN_HALFBAND_SSE2 0
#endif

namespace Orvalen::dsp
{
namespace
{
    /** For i in [0, count): sum over m of (x[i + m] + x[i + span - m]) * taps[m], the oldest pair first and
        starting from zero, as the framework sums, then handed to finish. Sixteen outputs at a time keep
        four independent additions in flight; each lane still adds its own terms in the same order, so
        the result does not depend on the path that computed it. */
    template <typename Finish>
    void symmetricSums (const float* x,
                        const float* taps,
                        const float* broadcastTaps,
                        size_t pairs,
                        size_t span,
                        size_t count,
                        Finish& finish) noexcept
    {
        // i carries over between the loops, so each narrower loop starts where the wider one
        // stopped. For count 23 the sixteen-wide loop does 0 to 15, the four-wide loop 16 to 19
        // and the scalar loop 20 to 22.
        size_t i = 0;

#if ORVALEN_HALFBAND_SSE2
        for (; i + 16 <= count; i += 16)
        {
            // older[m] and newer[-m] are the two inputs that tap m multiplies, x[i + m] and x[i +
            // span - m]. For m = 0 the newest read is x[i + 15 + span], so x must hold count +
            // span floats.
            const float* older = x + i;
            const float* newer = x + i + span;
            auto a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;

            for (size_t m = 0; m < pairs; ++m)
            {
                // Tap m is stored four times in a row, so one unaligned load puts it in every lane
                // without a shuffle.
                const auto tap = _mm_loadu_ps (broadcastTaps + 4 * m);
                const float* o = older + m;
                const float* n = newer - m;
                // The pair is added before the multiply, and each accumulator takes m in ascending
                // order: the same operations as the scalar loop, lane by lane.
                a0 = _mm_add_ps (a0, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (o), _mm_loadu_ps (n)), tap));
                a1 = _mm_add_ps (a1, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (o + 4), _mm_loadu_ps (n + 4)), tap));
                a2 = _mm_add_ps (a2, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (o + 8), _mm_loadu_ps (n + 8)), tap));
                a3 = _mm_add_ps (a3, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (o + 12), _mm_loadu_ps (n + 12)), tap));
            }

            finish.four (i, a0);
            finish.four (i + 4, a1);
            finish.four (i + 8, a2);
            finish.four (i + 12, a3);
        }

        for (; i + 4 <= count; i += 4)
        {
            auto a = _mm_setzero_ps();

            for (size_t m = 0; m < pairs; ++m)
                a = _mm_add_ps (a,
                                _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (x + i + m), _mm_loadu_ps (x + i + span - m)),
                                            _mm_loadu_ps (broadcastTaps + 4 * m)));

            finish.four (i, a);
        }
#else
        // Without SSE2 only the scalar copy of the taps is read.
        juce::ignoreUnused (broadcastTaps);
#endif

        // Handles the last count % 4 outputs, or every output when SSE2 is absent.
        for (; i < count; ++i)
        {
            float sum = 0.0f;

            for (size_t m = 0; m < pairs; ++m)
                sum += (x[i + m] + x[i + span - m]) * taps[m];

            finish.one (i, sum);
        }
    }

    /** Up-sampling: the even outputs are the sums, the odd ones the input delayed by n samples times the
        centre tap; written interleaved. */
    struct InterleaveWithCentre
    {
        float* out;
        const float* delayed;
        float centre;

        void one (size_t i, float sum) noexcept
        {
            // Even outputs come from the symmetric taps; the odd phase needs only the centre tap
            // because every other odd tap is zero.
            out[2 * i] = sum;
            out[2 * i + 1] = delayed[i] * centre;
        }

#if ORVALEN_HALFBAND_SSE2
        void four (size_t i, __m128 sums) noexcept
        {
            const auto odd = _mm_mul_ps (_mm_loadu_ps (delayed + i), _mm_set1_ps (centre));
            // unpacklo gives sum0, odd0, sum1, odd1 and unpackhi gives sum2, odd2, sum3, odd3: the
            // eight interleaved outputs from 2i to 2i + 7.
            _mm_storeu_ps (out + 2 * i, _mm_unpacklo_ps (sums, odd));
            _mm_storeu_ps (out + 2 * i + 4, _mm_unpackhi_ps (sums, odd));
        }
#endif
    };

    /** Down-sampling: the sums of the even inputs plus the odd input delayed by n + 1, added last. */
    struct AddCentre
    {
        float* out;
        const float* delayed;
        float centre;

        // The centre product is added after the complete sum, in both this path and the four-lane
        // one.
        void one (size_t i, float sum) noexcept { out[i] = sum + delayed[i] * centre; }

#if ORVALEN_HALFBAND_SSE2
        void four (size_t i, __m128 sums) noexcept
        {
            _mm_storeu_ps (out + i, _mm_add_ps (sums, _mm_mul_ps (_mm_loadu_ps (delayed + i), _mm_set1_ps (centre))));
        }
#endif
    };

    // Writes count samples, each doubled, into the block region of the up history.
    void copyDoubled (const float* in, float* out, size_t count) noexcept
    {
        // The framework feeds twice the input to the up-sampling filter, restoring the gain the zeros take.
        for (size_t i = 0; i < count; ++i)
            out[i] = 2 * in[i];
    }

    void deinterleave (const float* in, float* even, float* odd, size_t count) noexcept
    {
        size_t i = 0;
#if ORVALEN_HALFBAND_SSE2
        for (; i + 4 <= count; i += 4)
        {
            const auto a = _mm_loadu_ps (in + 2 * i), b = _mm_loadu_ps (in + 2 * i + 4);
            // Lanes 0 and 2 of each register are the even samples in[2i] to in[2i + 6]; the second
            // shuffle takes lanes 1 and 3 for the odd ones.
            _mm_storeu_ps (even + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (odd + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
        }
#endif
        for (; i < count; ++i)
        {
            even[i] = in[2 * i];
            odd[i] = in[2 * i + 1];
        }
    }
} // namespace

//==============================================================================
HalfBandStage::PairTaps::PairTaps (const juce::dsp::FIR::Coefficients<float>& design)
    : order (design.getFilterOrder())
{
    // 4n + 3 taps: the non-zero ones are the even indices up to 2n, mirrored, and the centre 2n + 1.
    const auto* raw = design.getRawCoefficients();
    // Worked example: an 11-tap design (order 10, n = 2) gives span 5, pairs 3 and centre raw[5].
    // taps holds raw[0], raw[2] and raw[4], and output i sums (x[i] + x[i + 5]) raw[0] + (x[i + 1]
    // + x[i + 4]) raw[2] + (x[i + 2] + x[i + 3]) raw[4].
    const auto length = order + 1;
    jassert (length % 4 == 3);

    span = length / 2;
    pairs = span / 2 + 1;
    centre = raw[span];

    for (size_t m = 0; m < pairs; ++m)
    {
        taps.push_back (raw[2 * m]);
        // broadcast ends up 4 × pairs floats long, with tap m at indices 4m to 4m + 3.
        broadcast.insert (broadcast.end(), 4, raw[2 * m]);
    }
}

template <typename Finish>
void HalfBandStage::PairTaps::sum (const float* history, size_t count, Finish& finish) const noexcept
{
    symmetricSums (history, taps.data(), broadcast.data(), pairs, span, count, finish);
}

//==============================================================================
void HalfBandStage::History::allocate (size_t pastSamples, size_t maximumBlock)
{
    // past is the filter's reach: past zeros first, then room for maximumBlock new samples.
    past = pastSamples;
    samples.assign (pastSamples + maximumBlock, 0.0f);
}

void HalfBandStage::History::clear() noexcept { std::fill (samples.begin(), samples.end(), 0.0f); }

void HalfBandStage::History::keepLast (size_t blockLength) noexcept
{
    // Moves the last past samples of the past + blockLength just used to the front, where they
    // precede the next block. memmove is needed because the ranges overlap whenever blockLength is
    // less than past. blockLength must not exceed the allocated block size.
    std::memmove (samples.data(), samples.data() + blockLength, past * sizeof (float));
}

//==============================================================================
HalfBandStage::HalfBandStage (size_t numChannelsToUse,
                              float normalisedTransitionWidthUp,
                              float stopbandAmplitudeDbUp,
                              float normalisedTransitionWidthDown,
                              float stopbandAmplitudeDbDown)
    : numChannels (numChannelsToUse)
    , up (*juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (normalisedTransitionWidthUp,
                                                                                     stopbandAmplitudeDbUp))
    , down (*juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (normalisedTransitionWidthDown,
                                                                                       stopbandAmplitudeDbDown))
    , upInputs (numChannelsToUse)
    , downEvenInputs (numChannelsToUse)
    , downOddInputs (numChannelsToUse)
{
}

void HalfBandStage::initProcessing (size_t maximumInputSamples)
{
    // Twice the low-rate length, because the buffer holds the high-rate signal.
    buffer.setSize ((int) numChannels, (int) (maximumInputSamples * 2), false, false, true);

    for (size_t c = 0; c < numChannels; ++c)
    {
        // The up and even-down histories reach back span samples. The odd-down history reaches
        // back span / 2 + 1 = n + 1, which the centre term reads as its delay.
        upInputs[c].allocate (up.span, maximumInputSamples);
        downEvenInputs[c].allocate (down.span, maximumInputSamples);
        downOddInputs[c].allocate (down.span / 2 + 1, maximumInputSamples);
    }

    // Zeroes everything, so the first block sees silence as its past.
    reset();
}

void HalfBandStage::reset() noexcept
{
    buffer.clear();

    for (auto* histories : { &upInputs, &downEvenInputs, &downOddInputs })
        for (auto& history : *histories)
            history.clear();
}

// Example: orders 10 and 14 give 12 samples at the high rate.
float HalfBandStage::getLatencyInSamples() const noexcept { return static_cast<float> (up.order + down.order) * 0.5f; }

juce::dsp::AudioBlock<float> HalfBandStage::getProcessedSamples (size_t numSamples) noexcept
{
    // A view into buffer, not a copy. It holds until the next processSamplesUp, and numSamples
    // must not exceed the buffer's length.
    return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, numSamples);
}

void HalfBandStage::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto numSamples = input.getNumSamples();
    // Channels beyond the smaller count keep their old buffer contents and histories.
    const auto channels = juce::jmin (input.getNumChannels(), numChannels);
    jassert (numSamples * 2 <= (size_t) buffer.getNumSamples());

    for (size_t c = 0; c < channels; ++c)
    {
        auto& history = upInputs[c];
        // The new block lands right after the past samples, so the sums see past and present as
        // one contiguous array.
        copyDoubled (input.getChannelPointer (c), history.block(), numSamples);

        // the odd phase is the input n = span / 2 samples back: index span - n of the history
        InterleaveWithCentre finish{ buffer.getWritePointer ((int) c),
                                     history.samples.data() + (up.span - up.span / 2),
                                     up.centre };
        // Output i reads history[i] to history[i + span] and yields two interleaved samples, 2 ×
        // numSamples in all.
        up.sum (history.samples.data(), numSamples, finish);
        // Runs after the sums, because they still need the whole block in place.
        history.keepLast (numSamples);
    }
}

void HalfBandStage::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto numSamples = output.getNumSamples();
    const auto channels = juce::jmin (output.getNumChannels(), numChannels);
    jassert (numSamples * 2 <= (size_t) buffer.getNumSamples());

    for (size_t c = 0; c < channels; ++c)
    {
        auto& even = downEvenInputs[c];
        auto& odd = downOddInputs[c];
        // buffer carries 2 × numSamples per channel; the even and odd phases each go behind their
        // own past samples.
        deinterleave (buffer.getReadPointer ((int) c), even.block(), odd.block(), numSamples);

        // the odd history starts n + 1 samples back, so index i is the odd input n + 1 before output i
        AddCentre finish{ output.getChannelPointer (c), odd.samples.data(), down.centre };
        // The even history runs through the down taps, and AddCentre folds in the odd phase for
        // each output.
        down.sum (even.samples.data(), numSamples, finish);
        even.keepLast (numSamples);
        // Both histories shift by the same count, so the n + 1 offset between them stays fixed.
        odd.keepLast (numSamples);
    }
}
} // namespace Orvalen::dsp

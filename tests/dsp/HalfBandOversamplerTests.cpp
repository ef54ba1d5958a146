/*
 * Checks a half-band oversampler against the framework's equiripple FIR oversampler built with the
 * same factor and channel count. Both get identical noise in blocks of changing length, and their
 * up-sampled blocks, down-sampled outputs, latency and factor must agree within 1e-6. Every
 * exponent up to maximumExponent runs mono and stereo, with and without a tanh shaper at the high
 * rate. Further tests check that reset leaves the oversampler like a fresh one, and that
 * processing at the largest factor makes no allocations.
 */
#include "dsp/HalfBandOversampler.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using Orvalen::dsp::HalfBandOversampler;
using Framework = juce::dsp::Oversampling<float>;

// Both oversamplers are prepared for maximumBlock samples and the output buffers hold that many,
// so no entry of blockSizes may exceed it.
constexpr size_t maximumBlock = 512;
const std::vector<size_t> blockSizes{ 1, 7, 64, 441, 512 };

/** The framework's oversampler exactly as the engine builds it for these factors. */
Framework makeFramework (size_t channels, size_t exponent)
{
    // The last argument asks the framework for an integer latency, which the match test checks by
    // rounding.
    return Framework (channels, exponent, Framework::filterHalfBandFIREquiripple, true, true);
}

juce::AudioBuffer<float> makeNoise (size_t channels, int length, unsigned seed)
{
    // The fixed seed makes each run identical; channels are filled one after another from the same
    // generator, so each channel gets different noise.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    juce::AudioBuffer<float> b ((int) channels, length);

    for (int c = 0; c < (int) channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, dist (rng));

    return b;
}

/** What runs at the high rate between up and down: nothing, or a hard-driven shaper like the engine's. */
void shape (juce::dsp::AudioBlock<float>& block)
{
    for (size_t c = 0; c < block.getNumChannels(); ++c)
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            block.setSample ((int) c, (int) i, std::tanh (4.0f * block.getSample ((int) c, (int) i)));
}

struct Comparison
{
    // The largest absolute sample differences seen over all blocks.
    float upDifference = 0.0f, downDifference = 0.0f;
    // The sum of squared outputs from our oversampler, so two silent outputs cannot pass as a
    // match.
    double downEnergy = 0.0;
    bool lengthsMatch = true;
};

/** Feeds the same noise to both in blocks of changing length (each channel different) and records the
    largest differences of the up-sampled blocks and of the outputs. */
Comparison compare (HalfBandOversampler& ours, Framework& theirs, size_t channels, bool shaped, unsigned seed)
{
    Comparison result;
    // With sizes 1, 7, 64, 441 and 512, total is 3 × 1025 = 3075 samples.
    const int rounds = 3;
    int total = 0;
    for (auto n : blockSizes)
        total += rounds * (int) n;

    const auto input = makeNoise (channels, total, seed);
    juce::AudioBuffer<float> ourOut ((int) channels, (int) maximumBlock), theirOut ((int) channels, (int) maximumBlock);

    // Block k has length blockSizes[k % 5]. After three cycles start reaches total exactly, so no
    // block is cut short.
    for (int start = 0, k = 0; start < total; ++k)
    {
        const auto n = blockSizes[(size_t) k % blockSizes.size()];
        const auto in = juce::dsp::AudioBlock<const float> (input).getSubBlock ((size_t) start, n);
        start += (int) n;

        auto ourUp = ours.processSamplesUp (in);
        auto theirUp = theirs.processSamplesUp (in);
        // The up-sampled length must be n times the factor; for example, 441 samples at exponent 2
        // give 1764.
        result.lengthsMatch &= ourUp.getNumSamples() == theirUp.getNumSamples()
                               && ourUp.getNumSamples() == n * ours.getOversamplingFactor()
                               && ourUp.getNumChannels() == channels;

        for (size_t c = 0; c < channels; ++c)
            for (size_t i = 0; i < theirUp.getNumSamples(); ++i)
                result.upDifference =
                    std::max (result.upDifference,
                              std::abs (ourUp.getSample ((int) c, (int) i) - theirUp.getSample ((int) c, (int) i)));

        // The same shaper runs on both high-rate blocks, so the down-sampling filters see
        // identical non-linear content.
        if (shaped)
        {
            shape (ourUp);
            shape (theirUp);
        }

        // Each output uses only the first n samples of the maximumBlock-sized buffers.
        auto ourBlock = juce::dsp::AudioBlock<float> (ourOut).getSubBlock (0, n);
        auto theirBlock = juce::dsp::AudioBlock<float> (theirOut).getSubBlock (0, n);
        ours.processSamplesDown (ourBlock);
        theirs.processSamplesDown (theirBlock);

        for (size_t c = 0; c < channels; ++c)
            for (size_t i = 0; i < n; ++i)
            {
                const auto ourSample = ourBlock.getSample ((int) c, (int) i);
                result.downDifference =
                    std::max (result.downDifference, std::abs (ourSample - theirBlock.getSample ((int) c, (int) i)));
                result.downEnergy += (double) ourSample * ourSample;
            }
    }

    return result;
}

//==============================================================================
struct Case
{
    size_t exponent, channels;
    bool shaped;
};

std::string describe (const Case& c)
{
    // Exponent 2, stereo and shaped gives "4x_stereo_tanh"; exponent 0 gives a "1x" name.
    return std::to_string (1 << c.exponent) + "x_" + (c.channels == 1 ? "mono" : "stereo")
           + (c.shaped ? "_tanh" : "_linear");
}

std::string caseName (const testing::TestParamInfo<Case>& info) { return describe (info.param); }

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a failing
// parameter.
void PrintTo (const Case& c, std::ostream* os) { *os << describe (c); }

class HalfBandOversamplerMatch : public testing::TestWithParam<Case>
{
};

TEST_P (HalfBandOversamplerMatch, GivesTheFrameworksSamplesAndLatency)
{
    const auto [exponent, channels, shaped] = GetParam();
    HalfBandOversampler ours (channels, exponent);
    auto theirs = makeFramework (channels, exponent);
    ours.initProcessing (maximumBlock);
    theirs.initProcessing (maximumBlock);

    EXPECT_EQ (ours.getLatencyInSamples(), theirs.getLatencyInSamples());
    // An integer latency equals its own rounded value.
    EXPECT_EQ (ours.getLatencyInSamples(), std::round (ours.getLatencyInSamples()));
    EXPECT_EQ (ours.getOversamplingFactor(), theirs.getOversamplingFactor());

    const auto result = compare (ours, theirs, channels, shaped, 11);
    EXPECT_TRUE (result.lengthsMatch);
    EXPECT_LE (result.upDifference, 1.0e-6f);
    EXPECT_LE (result.downDifference, 1.0e-6f);
    EXPECT_GT (result.downEnergy, 1.0); // the outputs are signal, not two equal silences
}

TEST_P (HalfBandOversamplerMatch, AfterResetBehavesLikeAFreshOne)
{
    const auto [exponent, channels, shaped] = GetParam();
    HalfBandOversampler ours (channels, exponent);
    ours.initProcessing (maximumBlock);

    // leave sound in every history and in the fractional delay, with an odd last block length
    const auto before = makeNoise (channels, 441, 5);
    // 441 is odd and not a multiple of the factor, so internal state is left mid-way before reset.
    juce::AudioBuffer<float> out ((int) channels, 441);
    auto block = juce::dsp::AudioBlock<float> (out);
    ours.processSamplesUp (juce::dsp::AudioBlock<const float> (before));
    ours.processSamplesDown (block);
    ours.reset();

    auto theirs = makeFramework (channels, exponent);
    theirs.initProcessing (maximumBlock);
    // A fresh framework oversampler and a different seed show whether anything from the earlier
    // noise survived the reset.
    const auto result = compare (ours, theirs, channels, shaped, 12);
    EXPECT_LE (result.upDifference, 1.0e-6f);
    EXPECT_LE (result.downDifference, 1.0e-6f);
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    // Exponent 0 is included, so factor 1 is compared too; there are (maximumExponent + 1) × 4
    // cases.
    for (size_t exponent = 0; exponent <= HalfBandOversampler::maximumExponent; ++exponent)
        for (size_t channels : { 1, 2 })
            for (bool shaped : { false, true })
                cases.push_back ({ exponent, channels, shaped });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (FactorsAndLayouts, HalfBandOversamplerMatch, testing::ValuesIn (allCases()), caseName);

//==============================================================================
TEST (HalfBandOversampler, ProcessingNeverAllocates)
{
    HalfBandOversampler ours (2, HalfBandOversampler::maximumExponent);
    ours.initProcessing (maximumBlock);
    const auto input = makeNoise (2, (int) maximumBlock, 3);
    juce::AudioBuffer<float> out (2, (int) maximumBlock);

    // Counting starts after construction and initProcessing, so only processing, shaping and reset
    // are measured.
    const testsupport::ScopedAllocationCounter counter;

    for (auto n : blockSizes)
    {
        auto up = ours.processSamplesUp (juce::dsp::AudioBlock<const float> (input).getSubBlock (0, n));
        shape (up);
        auto block = juce::dsp::AudioBlock<float> (out).getSubBlock (0, n);
        ours.processSamplesDown (block);
    }

    ours.reset();
    EXPECT_EQ (counter.getCount(), 0u);
}
} // namespace

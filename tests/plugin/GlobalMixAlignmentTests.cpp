#include "plugin/ProcessorFixture.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <complex>
#include <iostream>

namespace
{
constexpr double rate = 44100.0;

/** The magnitude of the transfer function from input to output in dB (cross-spectrum over input
    spectrum, Hann-windowed segments with half overlap), from the left channel. */
std::vector<double>
transferDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int order)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<std::complex<double>> cross ((size_t) size / 2 + 1);
    std::vector<double> power ((size_t) size / 2 + 1);
    std::vector<float> x ((size_t) size * 2), y ((size_t) size * 2);

    for (int start = size; start + size <= input.getNumSamples(); start += size / 2)
    {
        std::fill (x.begin(), x.end(), 0.0f);
        std::fill (y.begin(), y.end(), 0.0f);
        std::copy_n (input.getReadPointer (0, start), size, x.begin());
        std::copy_n (output.getReadPointer (0, start), size, y.begin());
        window.multiplyWithWindowingTable (x.data(), (size_t) size);
        window.multiplyWithWindowingTable (y.data(), (size_t) size);
        fft.performRealOnlyForwardTransform (x.data(), true);
        fft.performRealOnlyForwardTransform (y.data(), true);

        for (size_t k = 0; k < cross.size(); ++k)
        {
            const std::complex<double> a (x[2 * k], x[2 * k + 1]), b (y[2 * k], y[2 * k + 1]);
            cross[k] += b * std::conj (a);
            power[k] += std::norm (a);
        }
    }

    std::vector<double> db (cross.size());

    for (size_t k = 0; k < db.size(); ++k)
        db[k] = 20.0 * std::log10 (std::abs (cross[k]) / std::max (power[k], 1.0e-30) + 1.0e-30);

    return db;
}

class GlobalMixAlignment : public ::testing::TestWithParam<float>
{
protected:
    ProcessorFixture fixture;
};
} // namespace

TEST_P (GlobalMixAlignment, HalfMixHasNoCombAndNoMixIsTheInputDelayedByTheReportedLatency)
{
    fixture.setPlain ("OSMenu", GetParam());
    fixture.setPlain ("DRY_REV_SEND", 0.0f);
    fixture.setPlain ("MIX", 50.0f);
    fixture.prepare (rate, 512);

    // half a second to settle, then the measurement
    juce::AudioBuffer<float> input (2, (int) (6.0 * rate));
    testsupport::fillNoise (input, 0.2f, 31);
    juce::AudioBuffer<float> output (input);
    fixture.processInBlocks (output, 512);

    const int latency = fixture.processor.getLatencySamples();
    juce::AudioBuffer<float> aligned (2, input.getNumSamples() - latency);

    for (int c = 0; c < 2; ++c)
        aligned.copyFrom (c, 0, output, c, latency, aligned.getNumSamples());

    const int order = 12;
    const auto db = transferDb (input, aligned, order);
    const double binHz = rate / (1 << order);
    double lowest = 1000.0, highest = -1000.0;

    for (size_t k = (size_t) std::ceil (200.0 / binHz); k <= (size_t) (5000.0 / binHz); ++k)
    {
        lowest = std::min (lowest, db[k]);
        highest = std::max (highest, db[k]);
    }

    // What remains is the unit's own voicing (16X's polyphase IIR half-bands delay each frequency a
    // little differently, but no comb is left there either); printed for the record.
    const double ripple = highest - lowest;
    std::cout << "OSMenu " << GetParam() << ": ripple " << ripple << " dB (" << lowest << " to " << highest << ")\n";
    EXPECT_LE (ripple, 1.5);

    // MIX 0 is the dry path alone: the input, exactly as late as the host is told
    fixture.setPlain ("MIX", 0.0f);
    juce::AudioBuffer<float> dry (2, (int) rate);
    testsupport::fillNoise (dry, 0.8f, 32);
    const juce::AudioBuffer<float> dryInput (dry);
    fixture.processInBlocks (dry, 512);

    float error = 0.0f;

    // after the 25 ms ramp from MIX 50
    for (int c = 0; c < 2; ++c)
        for (int i = 4096; i < dry.getNumSamples(); ++i)
            error = std::max (error, std::abs (dry.getSample (c, i) - dryInput.getSample (c, i - latency)));

    EXPECT_LT (error, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Oversampling, GlobalMixAlignment, ::testing::Values (1.0f, 2.0f, 3.0f, 4.0f));

TEST (GlobalMixLatency, FollowsTheOversamplingChoiceWhilePlaying)
{
    ProcessorFixture fixture;
    fixture.setPlain ("MIX", 0.0f);
    fixture.prepare (rate, 256);

    for (const float menuValue : { 1.0f, 2.0f, 4.0f, 3.0f })
    {
        SCOPED_TRACE (menuValue);

        // the change arrives on the message thread, as from the editor, without a new prepare
        fixture.setPlain ("OSMenu", menuValue);
        fixture.processor.deliverPendingNotices(); // the host hears of it from the message thread
        const int reported = fixture.processor.getLatencySamples();

        juce::AudioBuffer<float> buffer (2, 8192);
        buffer.clear();
        fixture.processInBlocks (buffer, 256);
        buffer.clear();
        buffer.setSample (0, 1000, 0.5f);
        fixture.processInBlocks (buffer, 256);

        EXPECT_EQ (testsupport::firstSampleAbove (buffer, 0, 0.25f) - 1000, reported);
        EXPECT_NEAR (buffer.getSample (0, 1000 + reported), 0.5f, 1.0e-6f);

        // bypass follows the same latency
        buffer.clear();
        buffer.setSample (0, 1000, 0.5f);
        fixture.processInBlocks (buffer, 256, true);
        EXPECT_EQ (testsupport::firstSampleAbove (buffer, 0, 0.25f) - 1000, reported);
    }
}

/*
 * Checks RingDelay against the framework's dsp::DelayLine. Both get the same seeded noise in a
 * repeating pattern of block sizes, and the delay changes once after the first second. Every
 * sample must match exactly: third-order Lagrange at fractional delays and linear at whole ones. A
 * last test checks that setDelay clamps to the prepared range and that reset clears the line.
 */
#include "engine/RingDelay.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
struct DelayCase
{
    float delay;
    float laterDelay; // set after the first second, as the pre-delay's crossfade does
};

/** Runs the same noise through the framework's line and ours in changing block sizes; returns the
    largest difference. */
template <typename Interpolation>
float largestDifference (const DelayCase& delays, int maximumDelay)
{
    constexpr int maximumBlock = 512, channels = 2;
    juce::dsp::DelayLine<float, Interpolation> reference;
    reference.setMaximumDelayInSamples (maximumDelay);
    reference.prepare ({ 44100.0, (juce::uint32) maximumBlock, (juce::uint32) channels });
    reference.setDelay (delays.delay);

    RingDelay ours;
    ours.prepare (channels, maximumDelay, maximumBlock);
    ours.setDelay (delays.delay);

    juce::Random random (42);
    // Sizes as small as 1 and 3 and odd ones such as 7 and 441 move the ring's wrap point to many
    // offsets inside a block, and b % 7 cycles through them.
    const int blocks[] = { 1, 7, 64, 512, 441, 3, 128 };
    float worst = 0.0f;

    for (int b = 0, done = 0; done < 60000; ++b)
    {
        const int n = blocks[b % 7];
        juce::AudioBuffer<float> theirs (channels, n), mine (channels, n);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                theirs.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        mine.makeCopyOf (theirs);

        // Only one block passes this test. One cycle of sizes is 1156 samples, and 38 cycles end
        // at 43928; after 1, 7, 64 and 512 more, the 441-sample block starting at 44512 is the one
        // where the change lands, on both lines before either processes it.
        if (done >= 44100 && done - n < 44100)
        {
            reference.setDelay (delays.laterDelay);
            ours.setDelay (delays.laterDelay);
        }

        juce::dsp::AudioBlock<float> block (theirs);
        reference.process (juce::dsp::ProcessContextReplacing<float> (block));
        ours.process (mine, n);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                worst = std::max (worst, std::abs (theirs.getSample (c, i) - mine.getSample (c, i)));

        done += n;
    }

    return worst;
}
} // namespace

TEST (RingDelay, GivesTheFrameworksLagrangeSamplesAtAnyDelay)
{
    for (const auto& delays : { DelayCase{ 0.0f, 3.0f },
                                DelayCase{ 1.0f, 0.0f },
                                DelayCase{ 264.6f, 264.6f },
                                DelayCase{ 59.0f, 147.0f },
                                DelayCase{ 2.25f, 270.5f },
                                DelayCase{ 0.5f, 1.75f } })
    {
        SCOPED_TRACE (juce::String (delays.delay) + " then " + juce::String (delays.laterDelay));
        // A largest difference of exactly 0.0f asks for the same arithmetic, not just close
        // results. The maximum of 274 lies above every delay in the cases.
        EXPECT_EQ (largestDifference<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> (delays, 274), 0.0f);
    }
}

TEST (RingDelay, GivesTheFrameworksLinearSamplesAtWholeDelays)
{
    // The pre-delay's lines: whole delays up to 250 ms, changed while running.
    for (const auto& delays : { DelayCase{ 0.0f, 882.0f }, DelayCase{ 11025.0f, 0.0f }, DelayCase{ 8820.0f, 8821.0f } })
    {
        SCOPED_TRACE (juce::String (delays.delay) + " then " + juce::String (delays.laterDelay));
        // 11025 samples is 250 ms at 44.1 kHz, and the line is prepared to hold ten more.
        EXPECT_EQ (largestDifference<juce::dsp::DelayLineInterpolationTypes::Linear> (delays, 11035), 0.0f);
    }
}

TEST (RingDelay, ClampsTheDelayAndClearsOnReset)
{
    RingDelay line;
    line.prepare (1, 10, 4);
    // The line was prepared for at most 10 samples, so 25 clamps to 10 and -1 clamps to 0.
    line.setDelay (25.0f);
    EXPECT_EQ (line.getDelay(), 10.0f);
    line.setDelay (-1.0f);
    EXPECT_EQ (line.getDelay(), 0.0f);

    line.setDelay (2.0f);
    juce::AudioBuffer<float> buffer (1, 4);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    line.process (buffer, 4);
    // The impulse written at sample 0 comes out at sample 2 of the same call, so a delay shorter
    // than the block passes fresh input through at once.
    EXPECT_EQ (buffer.getSample (0, 2), 1.0f);

    // After reset, a block of silence must give silence, with nothing of the earlier signal coming
    // back.
    line.reset();
    buffer.clear();
    line.process (buffer, 4);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 4), 0.0f);
}

#include "engine/Coilvox.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
struct EngineFixture : ::testing::Test
{
    void prepare (double rate, int blockSize, int inputs = 2, int outputs = 2)
    {
        engine.numInputChannels = inputs;
        engine.numOutputChannels = outputs;
        engine.setTank (3.0f);
        engine.prepare (rate, blockSize, inputs, outputs);
        engine.setInputLevel (0.0f);
        engine.setReverbAmount (23.0f);
        engine.setPreDelay (20);
        engine.setOversampling (3.0f);
    }

    void processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(),
                                            buffer.getNumChannels(),
                                            start,
                                            juce::jmin (blockSize, buffer.getNumSamples() - start));
            engine.process (block);
        }
    }

    Coilvox engine;
};
} // namespace

TEST (EngineStatics, OversamplingMenuMapsToTheFactorExponent)
{
    EXPECT_EQ (Coilvox::oversamplingExponentFor (1.0f), 4);
    EXPECT_EQ (Coilvox::oversamplingExponentFor (2.0f), 3);
    EXPECT_EQ (Coilvox::oversamplingExponentFor (3.0f), 2);
    EXPECT_EQ (Coilvox::oversamplingExponentFor (4.0f), 1); // "OFF" still runs at 2×
    EXPECT_EQ (Coilvox::oversamplingExponentFor (0.0f), 0);
    EXPECT_EQ (Coilvox::oversamplingExponentFor (5.0f), 0);
}

TEST (EngineStatics, InputStageIsOneDecibelDownAtZeroAndSilentAtTheBottom)
{
    const float trim = juce::Decibels::decibelsToGain (Coilvox::inputTrimDb);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (Coilvox::inputGainFor (0.0f) * trim), -1.0f, 1.0e-4f);
    EXPECT_EQ (Coilvox::inputGainFor (-70.0f), 0.0f);
    EXPECT_GT (Coilvox::inputGainFor (-69.0f), 0.0f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (Coilvox::inputGainFor (10.0f) * trim), 9.0f, 1.0e-4f);
}

TEST_F (EngineFixture, InputMeterJumpsUpAtOnceAndFallsLinearlyInDecibelsOverThreeTenthsOfASecond)
{
    prepare (48000.0, 480);
    juce::AudioBuffer<float> block (2, 480);

    // let the input ramp settle, then one loud block
    testsupport::fillSine (block, 48000.0, 1000.0, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        testsupport::fillSine (block, 48000.0, 1000.0, 0.5f);
        engine.process (block);
    }

    const float peakDb = engine.getInputLevelDb();
    EXPECT_NEAR (peakDb, juce::Decibels::gainToDecibels (0.5f / std::sqrt (2.0f) * 0.891251f), 0.05f);

    // The meter advances before it measures, so the fall starts with the second silent block:
    // after 15 silent blocks of 10 ms it has fallen for 14 of the 30 it takes.
    for (int i = 0; i < 15; ++i)
    {
        block.clear();
        engine.process (block);
    }
    EXPECT_NEAR (engine.getInputLevelDb(), peakDb + (-60.0f - peakDb) * 14.0f / 30.0f, 0.05f);

    for (int i = 0; i < 16; ++i)
    {
        block.clear();
        engine.process (block);
    }
    EXPECT_FLOAT_EQ (engine.getInputLevelDb(), -60.0f);
}

TEST_F (EngineFixture, SilentInputAfterSilentOutputSkipsEveryHeavyStageAndResumesFromItsState)
{
    prepare (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int i = 0; i < 8; ++i)
    {
        testsupport::fillNoise (buffer, 0.5f, i);
        engine.process (buffer);
    }
    EXPECT_FALSE (engine.isOutputSilent());

    // the pre-delayed send keeps the chain running after the input stops
    buffer.clear();
    engine.process (buffer);
    EXPECT_FALSE (engine.isInputSilent());

    // the spring's tail rings for seconds before the output is silent too, and the chain stops once
    // nothing it holds can come out any more
    int blocks = 0;
    while (! engine.isIdle() && blocks++ < 4000)
    {
        buffer.clear();
        engine.process (buffer);
    }
    ASSERT_LT (blocks, 4000);
    EXPECT_GT (blocks, (int) (0.02 * 48000 / 256)); // at least the 20 ms pre-delay

    // skipped: the buffer is left as it came and nothing allocates or runs
    {
        const testsupport::ScopedAllocationCounter counter;
        for (int i = 0; i < 10; ++i)
        {
            buffer.clear();
            engine.process (buffer);
        }
        EXPECT_EQ (counter.getCount(), 0u);
    }
    EXPECT_EQ (testsupport::peakOf (buffer), 0.0f);

    // one sample wakes it up; it comes out after the same latency as before
    juce::AudioBuffer<float> resumed (2, 2048);
    resumed.clear();
    resumed.setSample (0, 0, 0.5f);
    resumed.setSample (1, 0, 0.5f);
    processInBlocks (resumed, 256);
    const int arrival = testsupport::firstSampleAbove (resumed, 0, 0.01f);
    EXPECT_GT (arrival, 96);
    EXPECT_LT (arrival, 96 + (int) engine.getOversamplingLatency() + 8);
}

TEST_F (EngineFixture, BlocksLargerThanPreparedAreProcessedInSlicesWithTheSameResult)
{
    prepare (44100.0, 64);
    juce::AudioBuffer<float> small (2, 4096);
    testsupport::fillNoise (small, 0.6f, 5);
    juce::AudioBuffer<float> large (small);
    processInBlocks (small, 64);

    Coilvox other;
    other.setTank (3.0f);
    other.prepare (44100.0, 64, 2, 2);
    other.setInputLevel (0.0f);
    other.setReverbAmount (23.0f);
    other.setPreDelay (20);
    other.setOversampling (3.0f);

    for (int start = 0; start < 4096; start += 1000)
    {
        juce::AudioBuffer<float> block (large.getArrayOfWritePointers(), 2, start, juce::jmin (1000, 4096 - start));
        other.process (block);
    }

    // the convolution's partitions follow the block size, so only rounding may differ
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_NEAR (small.getSample (c, i), large.getSample (c, i), 1.0e-5f) << i;
}

TEST_F (EngineFixture, ReverbSendFollowsThePotLaw)
{
    // the send only shows through the silence test here: a send of zero lets the input stop at once
    prepare (48000.0, 256);
    engine.setReverbAmount (0.0f);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int i = 0; i < 8; ++i)
    {
        testsupport::fillNoise (buffer, 0.5f, i);
        engine.process (buffer);
    }

    int blocks = 0;
    while (! engine.isInputSilent() && blocks++ < 10)
    {
        buffer.clear();
        engine.process (buffer);
    }
    EXPECT_LE (blocks, 1);
}

//==============================================================================
TEST_F (EngineFixture, TankChangeFromTheAudioThreadAllocatesNothingAndTheLoaderAloneServesIt)
{
    prepare (48000.0, 256);
    const int wakeUpsBefore = engine.getLoaderWakeUpCount();

    {
        testsupport::ScopedAllocationCounter allocations;
        engine.setTank (1.0f);
        EXPECT_EQ (allocations.getCount(), 0u);
    }

    // No process() call in between: the loader shapes the response and hands it to the convolver itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (engine.getCompletedSpringRebuildCount() < engine.getSpringRebuildCount()
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_EQ (engine.getCompletedSpringRebuildCount(), engine.getSpringRebuildCount());
    EXPECT_EQ (engine.getLastBuiltResponse().tank, 1);
    EXPECT_GT (engine.getLoaderWakeUpCount(), wakeUpsBefore);
}

TEST (EngineLifetime, DestroyedRightAfterTankChangesWhileTheLoaderBuilds)
{
    // Caught by the sanitizer builds if the loader outlived anything it shapes or loads into.
    for (int round = 0; round < 3; ++round)
    {
        auto engine = std::make_unique<Coilvox>();
        engine->setTank (3.0f);
        engine->prepare (44100.0, 128, 2, 2);
        engine->setTank (1.0f);
        engine->setTank (2.0f);
        engine.reset();
    }
}

TEST_F (EngineFixture, ChannelBsPeakReachesTheToneOnlyWhileBIsOn)
{
    prepare (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    const auto settleOneBlock = [&]
    {
        buffer.clear();
        engine.process (buffer);
    };

    engine.setChannelOn (Coilvox::Channel::B, true);
    engine.setChannelGain (Coilvox::Channel::B, 50.0f);
    settleOneBlock();
    const float whileOn = engine.getChannelBPeakValue();
    EXPECT_FLOAT_EQ (whileOn, 0.5f * (1.0f + 4.0f * 0.5f)); // A is on: half of B's drive

    // Off, B's level moves nothing the tone hears, and turning A off neither.
    engine.setChannelOn (Coilvox::Channel::B, false);
    engine.setChannelGain (Coilvox::Channel::B, 90.0f);
    settleOneBlock();
    engine.setChannelOn (Coilvox::Channel::A, false);
    settleOneBlock();
    EXPECT_FLOAT_EQ (engine.getChannelBPeakValue(), whileOn);

    // On again, with A off: B's own amount.
    engine.setChannelOn (Coilvox::Channel::B, true);
    settleOneBlock();
    EXPECT_FLOAT_EQ (engine.getChannelBPeakValue(), 0.9f);
}

//==============================================================================
// A tank's drive, make-up and trim belong to its response. After a tank change the response that plays
// keeps its own gains until the new one crossfades in: the level may not step where the change lands.
TEST (EngineTankChange, TheOldTankKeepsItsOwnLevelUntilTheNewOneCrossfadesIn)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256, changeAt = 40 * block, total = changeAt + 16 * block;
    constexpr int firstMillisecond = 48;

    const auto render = [] (int fromTank, int toTank)
    {
        Coilvox engine;
        engine.setTank ((float) fromTank);
        engine.prepare (rate, block, 2, 2);
        engine.setInputLevel (0.0f);
        engine.setReverbAmount (100.0f);
        engine.setReverbDrive (47.0f);

        juce::AudioBuffer<float> signal (2, total);
        testsupport::fillNoise (signal, 0.25f, 31);

        for (int start = 0; start < total; start += block)
        {
            // As an offline render does: the new response is ready for the block where the change lands.
            if (start == changeAt && toTank != fromTank)
            {
                engine.setTank ((float) toTank);
                engine.completePendingSpringWork();
            }

            juce::AudioBuffer<float> slice (signal.getArrayOfWritePointers(), 2, start, block);
            engine.process (slice);
        }

        EXPECT_EQ (engine.getPlayingTank(), toTank - 1);
        return signal;
    };

    const auto levelOf = [] (const juce::AudioBuffer<float>& b, int start, int n)
    {
        double sum = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = start; i < start + n; ++i)
                sum += (double) b.getSample (c, i) * b.getSample (c, i);
        return std::sqrt (sum / (2.0 * n));
    };

    for (const auto& [from, to] : { std::pair{ 3, 2 }, std::pair{ 3, 1 }, std::pair{ 2, 1 } })
    {
        SCOPED_TRACE (testing::Message() << "tank " << from << " to " << to);
        const auto changed = render (from, to);
        const auto kept = render (from, from);

        // The change is heard where the two renders part (the limiter's look-ahead after it lands).
        int heard = 0;
        while (heard < total && changed.getSample (0, heard) == kept.getSample (0, heard))
            ++heard;
        ASSERT_GE (heard, changeAt);
        ASSERT_LT (heard, total - firstMillisecond);

        // In its first millisecond the crossfade still plays the old response at 98 % or more, and the
        // new one has barely begun: the level is the old tank's.
        const double stepDb =
            20.0 * std::log10 (levelOf (changed, heard, firstMillisecond) / levelOf (kept, heard, firstMillisecond));
        EXPECT_NEAR (stepDb, 0.0, 0.3);
    }
}

/*
 * Checks the processor as a host meets it: its self-description and bus layouts, the latency it
 * reports, and how bypass delays the input by exactly that figure. It also covers mono and
 * extra-channel routing, play-head tempo, the hidden-section gain combination, decay rebuild
 * throttling and oversampling switches. Each test uses the fixture's processor, prepares it where
 * a sample rate matters, and moves parameters through setPlain or the parameter objects. Latency
 * checks share latencyFor, and notices for the host are flushed with deliverPendingNotices or the
 * message pump before a latency is read.
 */
#include "plugin/ProcessorFixture.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class ProcessorTest : public ::testing::Test, public ProcessorFixture
{
};

// Hands back whatever the test last put into info, so each processed block sees the position set
// just before it; a position is always present, so only its fields vary between cases.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// Expected reported latency: the engine's oversampling latency rounded to the nearest sample, plus
// a 2 ms look-ahead truncated to whole samples. At 44100 Hz the look-ahead is 88 (88.2 truncated),
// at 48000 Hz 96 and at 96000 Hz 192. The rate is cast to int before the multiply.
int latencyFor (VantorraCoilvoxAudioProcessor& p, double rate)
{
    return (int) std::lround (p.getEngine().getOversamplingLatency()) + (int) (0.002 * (int) rate);
}
} // namespace

TEST_F (ProcessorTest, DescribesItselfToTheHost)
{
    EXPECT_EQ (processor.getName(), "OV Vantorra Coilvox");
    // The 9-second tail is what TailProperties waits out, with the latency, before it demands
    // exact silence.
    EXPECT_EQ (processor.getTailLengthSeconds(), 9.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST_F (ProcessorTest, AcceptsMonoOrStereoOutputsOnly)
{
    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (Set::stereo());

    // The input stays stereo; only the output bus varies, and a three-channel LCR output must be
    // refused.
    layout.outputBuses.add (Set::mono());
    EXPECT_TRUE (processor.isBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = Set::stereo();
    EXPECT_TRUE (processor.isBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = Set::createLCR();
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout));
}

TEST_F (ProcessorTest, LatencyIsTheOversamplerPlusTheLimiterLookAhead)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        prepare (rate, 256);
        // The look-ahead latencyFor derives at each rate; subtracting it must leave exactly the
        // rounded oversampler latency.
        const int lookAhead = rate == 44100.0 ? 88 : rate == 48000.0 ? 96 : 192;
        EXPECT_EQ (processor.getLatencySamples(), latencyFor (processor, rate));
        EXPECT_EQ (processor.getLatencySamples() - lookAhead,
                   (int) std::lround (processor.getEngine().getOversamplingLatency()));
        EXPECT_GT (processor.getLatencySamples(), lookAhead); // the 4× oversampler adds its own delay
    }

    // OSMenu 1 selects 16X and 4 selects 2X, as the menu cases below show; at the same rate the
    // two must report different latencies, each matching latencyFor.
    setPlain ("OSMenu", 1.0f);
    prepare (48000.0, 256);
    const int latencyAt16x = processor.getLatencySamples();
    setPlain ("OSMenu", 4.0f);
    prepare (48000.0, 256);
    EXPECT_NE (processor.getLatencySamples(), latencyAt16x);
    EXPECT_EQ (processor.getLatencySamples(), latencyFor (processor, 48000.0));
}

TEST_F (ProcessorTest, BypassedOutputIsTheInputDelayedByExactlyTheLatency)
{
    for (const double rate : { 44100.0, 48000.0, 192000.0 })
    {
        prepare (rate, 128);
        const int latency = processor.getLatencySamples();
        // The bypass delay must already equal the reported latency right after prepare, before any
        // audio runs.
        ASSERT_EQ (processor.getBypassDelaySamples(), latency);

        juce::AudioBuffer<float> buffer (2, latency + 1000);
        testsupport::fillNoise (buffer, 0.8f, 7);
        const juce::AudioBuffer<float> input (buffer);

        // 97-sample blocks line up neither with the latency nor with the 128 announced in prepare,
        // so the delay line's position has to carry across uneven block edges.
        processInBlocks (buffer, 97, true);

        for (int c = 0; c < 2; ++c)
        {
            // The first latency samples come only from the delay line's initial contents, so they
            // must be exactly zero.
            for (int i = 0; i < latency; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.0f);

            // Exact float equality: bypass may only delay, with no gain or smoothing applied.
            for (int i = latency; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i - latency))
                    << "rate " << rate << " sample " << i;
        }
    }
}

TEST_F (ProcessorTest, GlobalMixAtZeroGivesTheHostInputAsLateAsTheReportedLatencyThroughTheLimiter)
{
    // With the mix at zero the output must be the input delayed by the reported latency; the 1e-5
    // tolerance allows only rounding, so the limiter must leave this input unchanged.
    setPlain ("MIX", 0.0f);
    prepare (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 24000);
    testsupport::fillNoise (buffer, 0.9f, 21);
    const juce::AudioBuffer<float> input (buffer);
    processInBlocks (buffer, 512);

    const int delay = processor.getLatencySamples(); // the unit path's delay, then the limiter's look-ahead
    float error = 0.0f;

    // Only samples from the latency on are compared; earlier ones come from the delay lines'
    // initial contents.
    for (int c = 0; c < 2; ++c)
        for (int i = delay; i < buffer.getNumSamples(); ++i)
            error = std::max (error, std::abs (buffer.getSample (c, i) - input.getSample (c, i - delay)));

    EXPECT_LT (error, 1.0e-5f);
}

TEST_F (ProcessorTest, MonoInputFeedsBothChannels)
{
    // A mono input bus feeding a stereo output; only channel 0 of the buffer gets the 500 Hz sine,
    // and channel 1 starts silent.
    processor.setPlayConfigDetails (1, 2, 48000.0, 256);
    prepare (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 9600);
    buffer.clear();
    juce::AudioBuffer<float> mono (1, 9600);
    testsupport::fillSine (mono, 48000.0, 500.0, 0.5f);
    buffer.copyFrom (0, 0, mono, 0, 0, 9600);
    processInBlocks (buffer, 256);

    // the width copy makes the two sides differ a little, but both carry the signal
    EXPECT_GT (buffer.getRMSLevel (1, 4800, 4800), 0.1f);
    // Measured over the second half, well past the latency: the channels' RMS ratio must be within
    // 10% of one.
    EXPECT_NEAR (buffer.getRMSLevel (0, 4800, 4800) / buffer.getRMSLevel (1, 4800, 4800), 1.0f, 0.1f);
}

TEST_F (ProcessorTest, ChannelsBeyondTheStereoChainAreClearedNotRead)
{
    prepare (48000.0, 256);
    // Four channels against a stereo chain: channels 2 and 3 start as noise and must come out
    // exactly zero.
    juce::AudioBuffer<float> buffer (4, 2048);
    testsupport::fillNoise (buffer, 0.5f, 3);
    processInBlocks (buffer, 256);

    EXPECT_EQ (buffer.getMagnitude (2, 0, 2048), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, 2048), 0.0f);
    // Channel 0 is read from sample 1024, past the latency, to show the chain still produced
    // output.
    EXPECT_GT (buffer.getMagnitude (0, 1024, 1024), 0.1f);
    EXPECT_TRUE (testsupport::allFinite (buffer));
}

TEST_F (ProcessorTest, PlayHeadTempoReachesTheEngineOnlyWithAMusicalPosition)
{
    FakePlayHead playHead;
    // Set before prepare and cleared at the end, since the play head is a local the processor
    // would otherwise keep pointing at.
    processor.setPlayHead (&playHead);
    prepare (48000.0, 64);
    auto& engine = processor.getEngine();
    engine.tremoloRestartRequested = false; // the parameter push re-synced the tremolo
    juce::AudioBuffer<float> buffer (2, 64);

    // A tempo without a musical position is ignored, and the engine keeps its 120.
    playHead.info.setBpm (90.0);
    buffer.clear();
    processInBlocks (buffer, 64);
    EXPECT_EQ (engine.bpm.load(), 120.0);

    // With a position and a running transport, tempo, position and playing state all reach the
    // engine, and no tremolo restart is requested.
    playHead.info.setPpqPosition (8.0);
    playHead.info.setIsPlaying (true);
    processInBlocks (buffer, 64);
    EXPECT_EQ (engine.bpm.load(), 90.0);
    EXPECT_EQ (engine.ppqPosition.load(), 8.0);
    EXPECT_TRUE (engine.isPlaying.load());
    EXPECT_FALSE (engine.tremoloRestartRequested.load());

    // Stopping the transport asks the engine to restart the tremolo.
    playHead.info.setIsPlaying (false);
    processInBlocks (buffer, 64);
    EXPECT_FALSE (engine.isPlaying.load());
    EXPECT_TRUE (engine.tremoloRestartRequested.load());
    processor.setPlayHead (nullptr);
}

TEST_F (ProcessorTest, ChannelGainCombinationRevealsTheHiddenSectionUntilUnlocked)
{
    // The combination is A at 65, B at 5 and C at 20; the flag rises only once all three hold, and
    // A at 70.5 breaks it.
    setPlain ("CH_A_GAIN", 65.0f);
    setPlain ("CH_B_GAIN", 5.0f);
    EXPECT_FALSE (processor.hiddenComboSet.load());
    setPlain ("CH_C_GAIN", 20.0f);
    EXPECT_TRUE (processor.hiddenComboSet.load());
    setPlain ("CH_A_GAIN", 70.5f);
    EXPECT_FALSE (processor.hiddenComboSet.load());

    setPlain ("CH_A_GAIN", 65.0f);
    EXPECT_TRUE (processor.hiddenComboSet.load());
    // Once the hidden section is unlocked, A at 90, off the combination, still leaves the flag
    // set.
    processor.getSessionState().setHiddenSectionUnlocked (true);
    setPlain ("CH_A_GAIN", 90.0f);
    EXPECT_TRUE (processor.hiddenComboSet.load());
}

TEST_F (ProcessorTest, DecayAutomationRebuildsOnEveryStepLargerThanTheThreshold)
{
    prepare (48000.0, 256);
    auto& engine = processor.getEngine();
    // Each unit of DECAY moves the normalised decay by 0.05 here (0 gives 0.5, as checked below),
    // so a one-unit step passes the 0.04 rebuild threshold.
    const int before = engine.getSpringRebuildCount();

    setPlain ("DECAY", -1.0f); // 0.05 > 0.04
    EXPECT_EQ (engine.getSpringRebuildCount(), before + 1);
    setPlain ("DECAY", 0.0f); // within 100 ms, but no gesture: builds too
    EXPECT_EQ (engine.getSpringRebuildCount(), before + 2);
    EXPECT_DOUBLE_EQ (engine.getNormalisedDecay(), 0.5);
}

TEST_F (ProcessorTest, GesturesOnOtherParametersChangeNothingAndADecayDragEndsOnItsLastValue)
{
    prepare (48000.0, 256);
    auto& engine = processor.getEngine();
    auto* decay = processor.parameters.getParameter ("DECAY");
    auto* width = processor.parameters.getParameter ("WIDTH");

    // A finished gesture on WIDTH must neither count as a decay gesture nor rebuild the springs.
    const int before = engine.getSpringRebuildCount();
    width->beginChangeGesture();
    width->setValueNotifyingHost (0.3f);
    width->endChangeGesture();
    EXPECT_EQ (engine.getSpringRebuildCount(), before);

    // A fast drag: the throttle lets at most one rebuild through per 100 ms ...
    decay->beginChangeGesture();
    // Plain values −1 to 2 are converted to normalised form and sent within one gesture, so they
    // all fall inside the throttle's window.
    for (const float v : { -1.0f, 0.0f, 1.0f, 2.0f })
        decay->setValueNotifyingHost (decay->convertTo0to1 (v));
    EXPECT_LE (engine.getSpringRebuildCount(), before + 2);

    // ... and the end of the drag builds the value the control shows.
    decay->endChangeGesture();
    // Plain 2 is the drag's last value: 0.5 + 2 × 0.05 = 0.6.
    EXPECT_DOUBLE_EQ (engine.getNormalisedDecay(), 0.6);
    const int afterDrag = engine.getSpringRebuildCount();
    EXPECT_GT (afterDrag, before);

    // A gesture that carries no value change must not rebuild.
    decay->beginChangeGesture();
    decay->endChangeGesture();
    EXPECT_EQ (engine.getSpringRebuildCount(), afterDrag);
}

TEST_F (ProcessorTest, OversamplingMenuSwitchesTheFactorAndTheReportedLatencyWithoutAPrepare)
{
    prepare (44100.0, 128);
    auto& engine = processor.getEngine();
    juce::AudioBuffer<float> buffer (2, 128);

    // Menu value to factor: 1 gives 16X, 2 gives 8X, 3 gives 4X and 4 gives 2X; 4 comes first so
    // the first case already differs from the 4X set at construction.
    const std::pair<float, int> cases[] = { { 4.0f, 2 }, { 1.0f, 16 }, { 2.0f, 8 }, { 3.0f, 4 } };

    for (const auto& [menuValue, factor] : cases)
    {
        setPlain ("OSMenu", menuValue);
        processor.deliverPendingNotices(); // the host hears of it from the message thread
        testsupport::fillNoise (buffer, 0.5f, 1);
        // The new factor must be active on the next block without another prepare, and the latency
        // must match latencyFor for it.
        processInBlocks (buffer, 128);
        EXPECT_EQ (engine.getActiveOversamplingFactor(), factor) << menuValue;
        EXPECT_EQ (processor.getLatencySamples(), latencyFor (processor, 44100.0));
        EXPECT_TRUE (testsupport::allFinite (buffer));
    }
}

TEST_F (ProcessorTest, ConcurrentAutomationWhileProcessing)
{
    prepare (48000.0, 128);
    std::atomic<bool> running{ true };

    // Parameter writes and decay gestures run on a second thread while this one plays 1500 blocks,
    // so they race processBlock throughout.
    std::thread automation (
        [&]
        {
            juce::Random random (5);
            auto* decay = processor.parameters.getParameter ("DECAY");

            while (running)
            {
                // Every parameter gets a random normalised value, then DECAY gets a full gesture,
                // so its end-of-drag rebuild races the audio as well.
                for (auto* p : processor.getParameters())
                    p->setValueNotifyingHost (random.nextFloat());

                decay->beginChangeGesture();
                decay->setValueNotifyingHost (random.nextFloat());
                decay->endChangeGesture();
            }
        });

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;

    for (int block = 0; block < 1500; ++block)
    {
        testsupport::fillNoise (buffer, 0.9f, block);
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (testsupport::allFinite (buffer));
        // With noise input of 0.9 and any settings, each block must stay finite and at most full
        // scale.
        ASSERT_LE (testsupport::peakOf (buffer), 1.0f);
    }

    running = false;
    automation.join();
}

TEST_F (ProcessorTest, EngagingBypassPlaysTheInputDelayedByTheLatencyAndNothingStale)
{
    prepare (48000.0, 128);
    const int latency = processor.getLatencySamples();

    // A first stretch bypassed, then processed, then bypassed again: each bypassed stretch continues
    // the input exactly the latency late, whatever played before it.
    juce::AudioBuffer<float> buffer (2, 128 * 40);
    testsupport::fillNoise (buffer, 0.5f, 3);
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;

    for (int b = 0; b < 40; ++b)
    {
        // The block aliases the large buffer at b × 128, so processing writes in place and buffer
        // ends up as the output stream.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, b * 128, 128);
        // Blocks 0 to 9 and 25 to 39 are bypassed; 10 to 24 are processed.
        const bool bypassed = b < 10 || b >= 25;

        if (bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);

        if (! bypassed)
            continue;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
            {
                // At block 25 (sample 3200) the expected sample lies in the processed stretch, so
                // the bypass delay must keep taking input while the chain processes.
                const int at = b * 128 + i;
                ASSERT_EQ (block.getSample (c, i), at < latency ? 0.0f : input.getSample (c, at - latency))
                    << "block " << b << " sample " << i;
            }
    }
}

TEST_F (ProcessorTest, BeforeTheFirstPrepareTheLatencyIsKnownAndNothingIsBuilt)
{
    // Reported from construction: the 4X oversampler and the look-ahead at 44.1 kHz.
    EXPECT_EQ (processor.getLatencySamples(), 149);

    // A host restoring a project before it prepares: stored, nothing built, no loader woken (the one
    // wake-up so far carried the cabinet's recording, posted at construction).
    auto& engine = processor.getEngine();

    // That wake-up is counted when the loader thread runs, which a busy machine may delay.
    for (int waited = 0; engine.getLoaderWakeUpCount() == 0 && waited < 5000; waited += 5)
        juce::Thread::sleep (5);

    // Exactly one wake-up before any change is made: the one posted at construction.
    const int wakeUpsAtConstruction = engine.getLoaderWakeUpCount();
    ASSERT_EQ (wakeUpsAtConstruction, 1);
    // DECAY 8, TANK 1, DECAY −8 and OSMenu 1 (16X) before any prepare: none may rebuild or wake
    // the loader, yet the oversampling change must still move the reported latency off 149.
    setPlain ("DECAY", 8.0f);
    setPlain ("TANK", 1.0f);
    setPlain ("DECAY", -8.0f);
    setPlain ("OSMenu", 1.0f);
    processor.deliverPendingNotices(); // the host hears of it from the message thread
    testsupport::pumpMessages();

    EXPECT_EQ (engine.getSpringRebuildCount(), 0);
    EXPECT_EQ (engine.getLoaderWakeUpCount(), wakeUpsAtConstruction);
    EXPECT_EQ (processor.getLatencySamples(), latencyFor (processor, 44100.0));
    EXPECT_NE (processor.getLatencySamples(), 149);

    // Prepare builds the stored tank and decay once and reports the latency at its rate.
    prepare (48000.0, 256);
    // Only the last stored values are built: tank 1 and DECAY −8, which is 0.5 − 8 × 0.05 = 0.1.
    EXPECT_EQ (engine.getLastBuiltResponse().tank, 1);
    EXPECT_DOUBLE_EQ (engine.getLastBuiltResponse().decay, 0.1);
    EXPECT_EQ (processor.getLatencySamples(), latencyFor (processor, 48000.0));
}

TEST_F (ProcessorTest, AnOversamplingChangeOnTheAudioThreadReachesTheHostFromTheMessageThread)
{
    prepare (44100.0, 64);
    const int before = processor.getLatencySamples();

    // The change is made on a separate thread standing in for the audio thread, and joined at
    // once.
    std::thread audio ([this] { setPlain ("OSMenu", 1.0f); });
    audio.join();

    // Nothing changes on the audio thread; the message thread hears of it within moments.
    for (int i = 0; i < 200 && processor.getLatencySamples() == before; ++i)
    {
        // Up to 200 rounds of pumping with 5 ms sleeps, about one second, for the latency to
        // change.
        testsupport::pumpMessages();
        juce::Thread::sleep (5);
    }

    EXPECT_EQ (processor.getLatencySamples(), latencyFor (processor, 44100.0));
    EXPECT_NE (processor.getLatencySamples(), before);
}

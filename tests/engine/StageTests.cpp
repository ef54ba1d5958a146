// The engine's stages on their own: each one's contract with the stages around it.
#include "engine/AmplifierPath.h"
#include "engine/Cabinet.h"
#include "engine/ChannelStrip.h"
#include "engine/GlobalMix.h"
#include "engine/InputStage.h"
#include "engine/SendStage.h"
#include "engine/SpringPath.h"
#include "engine/Tremolo.h"
#include "engine/UnitMixAndTone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Every test here runs at 44.1 kHz in blocks of 64 samples.
constexpr double rate = 44100.0;
constexpr int block = 64;

/** Feeds blocks of a constant per channel until the ramps have settled; returns the last block. */
template <typename Process>
juce::AudioBuffer<float> settle (Process&& process, float left, float right, int blocks = 100)
{
    // The process argument is any callable taking (in, out). The 100 default blocks are 6400
    // samples, about 145 ms, and only the last block's output is returned.
    juce::AudioBuffer<float> in (2, block), out (2, block);

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            in.setSample (0, i, left);
            in.setSample (1, i, right);
        }

        process (in, out);
    }

    return out;
}

/** Where the first sample above half of the peak sits, in a mono response. */
int onsetOf (const std::vector<float>& response)
{
    // Half the peak is the threshold, so a scaled impulse still gives the sample where it arrives.
    // An all-zero response returns -1.
    float peak = 0.0f;
    for (float x : response)
        peak = std::max (peak, std::abs (x));

    for (size_t i = 0; i < response.size(); ++i)
        if (std::abs (response[i]) > 0.5f * peak)
            return (int) i;

    return -1;
}
} // namespace

TEST (InputStage, AppliesLevelAndTrimAndMetersTheLouderChannel)
{
    InputStage stage;
    stage.prepare (rate);
    stage.setGainTarget (0.5f);

    // The left channel's 0.1 is louder than the right's -0.02 by magnitude, so the meter must show
    // the left channel's level.
    const auto out = settle ([&] (auto& in, auto& o) { stage.process (in, o, block); }, 0.1f, -0.02f);

    const float trim = juce::Decibels::decibelsToGain (InputStage::trimDb);
    EXPECT_NEAR (out.getSample (0, block - 1), 0.1f * 0.5f * trim, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, block - 1), -0.02f * 0.5f * trim, 1.0e-6f);
    EXPECT_NEAR (stage.getLevelDb(), juce::Decibels::gainToDecibels (0.1f * 0.5f * trim), 0.01f);
}

TEST (SendStage, SendLawIsSilentAtZeroAndWholeAtOne)
{
    EXPECT_EQ (SendStage::sendGainFor (0.0f), 0.0f);
    EXPECT_EQ (SendStage::sendGainFor (1.0f), 1.0f);
    // At 0.5 the send gain is 1 - 0.5^2.5, about 1 - 0.177 = 0.823.
    EXPECT_NEAR (SendStage::sendGainFor (0.5f), 1.0f - std::pow (0.5f, 2.5f), 1.0e-6f);
}

TEST (SendStage, PreDelayDelaysByWholeMillisecondsAfterItsCrossfade)
{
    for (const int ms : { 0, 1, 20, SendStage::maxPreDelayMs })
    {
        SendStage stage;
        stage.prepare (rate, block, 2);
        stage.setSendTarget (1.0f);
        stage.setPreDelay (ms);

        // Silence until the send ramp and the lines' crossfade have settled, then one impulse.
        settle ([&] (auto& in, auto& o) { stage.process (in, o, block); }, 0.0f, 0.0f, 200);

        // The recording covers the longest pre-delay plus four blocks, so even at the maximum the
        // impulse arrives inside it.
        const int length = (int) (SendStage::maxPreDelayMs * rate / 1000.0) + 4 * block;
        std::vector<float> response;
        juce::AudioBuffer<float> in (2, block), out (2, block);

        for (int done = 0; done < length; done += block)
        {
            in.clear();
            if (done == 0)
                in.setSample (0, 0, 1.0f);

            stage.process (in, out, block);
            response.insert (response.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
        }

        // At 20 ms the onset must be 20 × 44100 / 1000 = 882 samples. A peak of 1.0 shows that
        // whole delays land on one sample and are not spread over two.
        EXPECT_EQ (onsetOf (response), (int) (ms * rate / 1000.0)) << ms << " ms";
        EXPECT_NEAR (*std::max_element (response.begin(), response.end()), 1.0f, 1.0e-6f) << ms << " ms";
    }
}

TEST (GlobalMix, DryIsTheDelayedInputAndTheLawIsTheOneAndAHalfPowerCurve)
{
    constexpr float delay = 5.0f;

    for (const float mix : { 0.0f, 0.3f, 1.0f })
    {
        GlobalMix stage;
        stage.prepare (rate, block, 64.0f, delay);
        stage.setMixTarget (mix);

        juce::AudioBuffer<float> host (2, block), unit (2, block);
        std::vector<float> out;

        // Ramps settle on silence first; then the host carries a unit impulse and the unit a constant.
        for (int b = 0; b < 100; ++b)
        {
            host.clear();
            unit.clear();
            stage.process (host, unit, block);
        }

        host.clear();
        host.setSample (0, 0, 1.0f);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (unit.getWritePointer (c), 0.25f, block);

        stage.process (host, unit, block);

        // At mix 0.3, dry is 1 - 0.3^1.5 ≈ 0.836 and wet is 1 - 0.7^1.5 ≈ 0.414, so the two gains
        // add to more than one.
        const float dry = 1.0f - std::pow (mix, 1.5f), wet = 1.0f - std::pow (1.0f - mix, 1.5f);

        // The impulse shows only at sample 5, after the dry delay. The unit's 0.25 shows at every
        // sample, scaled by wet, so the unit's path is not delayed.
        for (int i = 0; i < block; ++i)
            EXPECT_NEAR (host.getSample (0, i), (i == (int) delay ? dry : 0.0f) + 0.25f * wet, 1.0e-6f)
                << "mix " << mix << " sample " << i;
    }
}

TEST (Tremolo, WithoutDepthOrMixItPassesTheSignalAndWithDepthItRepeatsAtItsRate)
{
    struct Case
    {
        float mix, depth;
        bool modulates;
    };

    for (const auto& c : { Case{ 0.0f, 1.0f, false }, Case{ 1.0f, 0.0f, false }, Case{ 1.0f, 1.0f, true } })
    {
        Tremolo stage;
        stage.prepare (rate, block, 2);
        stage.setMixTarget (c.mix);
        stage.setDepthTarget (c.depth);
        stage.setBoostTarget (0.0f);
        stage.setRate (5.0f, true);
        Tremolo::Transport transport;
        transport.synced = true; // free-running: the host's transport plays no part

        std::vector<float> gains;
        juce::AudioBuffer<float> amp (2, block);

        // Two seconds is 88200 samples, which is 1378 blocks of 64.
        for (int b = 0; b < (int) (2.0 * rate) / block; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (amp.getWritePointer (ch), 0.5f, block);

            stage.process (amp, transport, block);

            // Dividing by the constant input of 0.5 turns each output sample into the stage's
            // gain.
            for (int i = 0; i < block; ++i)
                gains.push_back (amp.getSample (0, i) / 0.5f);
        }

        // The second second, after the ramps: one period of 5 Hz is 8820 samples.
        const auto period = (size_t) (rate / 5.0);
        float lowest = 1.0f, largestChange = 0.0f;

        // Reading starts one second in, after the ramps. Each gain is compared with the one a
        // whole period later, and a steady 5 Hz cycle keeps that change under 2e-3.
        for (size_t i = (size_t) rate; i + period < gains.size(); ++i)
        {
            lowest = std::min (lowest, gains[i]);
            largestChange = std::max (largestChange, std::abs (gains[i + period] - gains[i]));
        }

        if (c.modulates)
        {
            EXPECT_LT (lowest, 0.1f);
            EXPECT_LT (largestChange, 2.0e-3f);
        }
        else
        {
            // Without depth or mix, the gain must never drop below unity.
            EXPECT_NEAR (lowest, 1.0f, 1.0e-6f) << "mix " << c.mix << " depth " << c.depth;
        }
    }
}

namespace
{
/** A stage of one kind, prepared and settled, behind one call: process a block, or reset. */
struct ResettableStage
{
    // std::function lets stages of different types, whose process calls differ, sit in one table
    // of cases.
    std::function<void (juce::AudioBuffer<float>&)> process;
    std::function<void()> reset;
};

/** The unit's mix and tone with every tone filter in play; its "reset" is reset() or a new prepare. */
ResettableStage unitMixAndTone (bool prepareAgain)
{
    // The stage and its send buffer are shared by both lambdas and stay alive after this factory
    // returns.
    auto s = std::make_shared<UnitMixAndTone>();
    auto send = std::make_shared<juce::AudioBuffer<float>> (2, block);
    const auto settle = [s]
    {
        s->setWidthTarget (1.0f);
        s->setDryTarget (0.5f);
        s->setOutputTarget (1.0f);
        for (size_t channel = 0; channel < UnitMixAndTone::numDriveChannels; ++channel)
            s->setDriveTarget (channel, 1.0f);
        s->settleRamps();
    };
    s->prepare (rate);
    s->setOversampledRate (rate * 2.0);
    settle();
    const UnitMixAndTone::Tone tone{ -0.6f, 0.7f, 0.8f };
    // The block is the stage's input. What the stage writes into the cleared send buffer is copied
    // back over it, so that is what the test reads.
    return { [s, send, tone] (auto& b)
             {
                 send->clear();
                 s->process (*send, b, 0, true, tone, block);
                 for (int c = 0; c < 2; ++c)
                     b.copyFrom (c, 0, *send, c, 0, block);
             },
             [s, settle, prepareAgain]
             {
                 // A new prepare must set the oversampled rate and settle the ramps again, or the
                 // run would not compare with a fresh stage.
                 if (prepareAgain)
                 {
                     s->prepare (rate);
                     s->setOversampledRate (rate * 2.0);
                     settle();
                 }
                 else
                 {
                     s->reset();
                 }
             } };
}
} // namespace

// reset() clears what a stage remembers of the signal: a stage that played noise and was reset sounds
// as a freshly prepared one. The same stage not reset must sound different, or the case shows nothing.
TEST (StageContract, ResetLeavesAStageSoundingAsAFreshlyPreparedOne)
{
    using Stage = ResettableStage;

    struct Case
    {
        const char* name;
        std::function<Stage()> make;
    };

    const std::vector<Case> cases{
        { "ChannelStrip",
          []
          {
              auto s = std::make_shared<ChannelStrip>();
              s->prepare (rate, block, 2, 2);
              s->setChannel (0, 4.0f, true);
              s->setFadeTarget (1.0f);
              // Ramps are settled at once, so fresh and reset runs cannot differ by where a ramp
              // stands.
              s->settleRamps();
              return Stage{ [s] (auto& b) { s->process (b, block); }, [s] { s->reset(); } };
          } },
        { "SendStage",
          []
          {
              auto s = std::make_shared<SendStage>();
              auto send = std::make_shared<juce::AudioBuffer<float>> (2, block);
              s->prepare (rate, block, 2);
              s->setSendTarget (1.0f);
              s->setPreDelay (5);
              s->settleRamps();
              return Stage{ [s, send] (auto& b)
                            {
                                // As for the unit's tone, the send output replaces the block the
                                // test reads.
                                s->process (b, *send, block);
                                for (int c = 0; c < 2; ++c)
                                    b.copyFrom (c, 0, *send, c, 0, block);
                            },
                            [s] { s->reset(); } };
          } },
        { "GlobalMix",
          []
          {
              auto s = std::make_shared<GlobalMix>();
              auto unit = std::make_shared<juce::AudioBuffer<float>> (2, block);
              // The unit buffer stays silent, so the answer is the dry path alone, delayed by 150
              // samples. That still falls within the 512 samples recorded.
              unit->clear();
              s->prepare (rate, block, 400.0f, 150.0f);
              s->setMixTarget (0.5f);
              s->settleRamps();
              return Stage{ [s, unit] (auto& b) { s->process (b, *unit, block); }, [s] { s->reset(); } };
          } },
        { "AmplifierPath",
          []
          {
              auto s = std::make_shared<AmplifierPath>();
              s->prepare (rate, block, 2);
              s->setMixTarget (1.0f);
              s->setMasterTarget (1.0f);
              for (size_t band = 0; band < AmplifierPath::numToneStackBands; ++band)
                  s->setToneStackTarget (band, 6.0f);
              s->settleRamps();
              return Stage{ [s] (auto& b)
                            {
                                // The reference processIn returns is not needed. Both halves of
                                // the path run on the same block, in order.
                                auto& amp = s->processIn (b, block);
                                juce::ignoreUnused (amp);
                                s->processOut (b, block);
                            },
                            [s] { s->reset(); } };
          } },
        // The unit's tone filters, cleared by reset() and by a new prepare alike (a host prepares
        // again on a rate or block-size change, and nothing of the old signal may come back).
        { "UnitMixAndTone", [] { return unitMixAndTone (false); } },
        { "UnitMixAndTone prepared again", [] { return unitMixAndTone (true); } },
    };

    juce::Random random (3);
    const auto blockOf = [] (auto sample)
    {
        juce::AudioBuffer<float> b (2, block);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                b.setSample (c, i, sample (c, i));
        return b;
    };
    // Samples lie between -0.5 and 0.5. The seeded generator is shared, so each run of noise
    // differs, but the runs repeat from one test run to the next.
    const auto noise = [&] { return blockOf ([&] (int, int) { return random.nextFloat() - 0.5f; }); };
    // The click is 0.5 at the first sample of both channels and silence after it.
    const auto click = blockOf ([] (int, int i) { return i == 0 ? 0.5f : 0.0f; });

    /** The stage's answer to the click, after noise (and a reset, when asked), over a few blocks. */
    const auto answer = [&] (const Case& c, int noiseBlocks, bool reset)
    {
        // Each answer builds a new stage from its factory, so the three runs share no state apart
        // from the random generator.
        auto stage = c.make();
        for (int b = 0; b < noiseBlocks; ++b)
        {
            auto n = noise();
            stage.process (n);
        }
        if (reset)
            stage.reset();

        std::vector<float> out;
        for (int b = 0; b < 8; ++b)
        {
            auto in = b == 0 ? click : blockOf ([] (int, int) { return 0.0f; });
            stage.process (in);
            // Only channel 0 is kept: 8 blocks, or 512 samples.
            out.insert (out.end(), in.getReadPointer (0), in.getReadPointer (0) + block);
        }
        return out;
    };

    for (const auto& c : cases)
    {
        const auto fresh = answer (c, 0, false);
        // Twenty blocks of noise is 1280 samples, enough to fill what the stage remembers.
        const auto reset = answer (c, 20, true);
        const auto notReset = answer (c, 20, false);

        float resetError = 0.0f, notResetDifference = 0.0f;
        for (size_t i = 0; i < fresh.size(); ++i)
        {
            resetError = std::max (resetError, std::abs (reset[i] - fresh[i]));
            notResetDifference = std::max (notResetDifference, std::abs (notReset[i] - fresh[i]));
        }

        EXPECT_LT (resetError, 1.0e-6f) << c.name;
        // Without a difference here, the stage's answer to the click would not depend on the noise
        // before it, and the reset check would prove nothing.
        EXPECT_GT (notResetDifference, 1.0e-3f) << c.name << ": the case shows no state";
    }
}

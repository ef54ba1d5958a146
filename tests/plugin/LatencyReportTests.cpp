// How a new latency reaches the host when the oversampling switch moves: from the message thread,
// outside the framework's parameter locks, and always ending on the engine's figure. Run under
// ThreadSanitizer by scripts/test.sh --tsan.

#include "plugin/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class ConcurrentLatency : public ::testing::Test, public ProcessorFixture
{
};

/** A host that restarts the component the moment it hears of a new latency (JUCE's VST3 wrapper does
    so on the message thread) and waits there for its audio thread, which automates the same switch. */
struct RestartingHost : juce::AudioProcessorListener
{
    explicit RestartingHost (juce::AudioProcessorParameter& switchToAutomate)
        : automated (switchToAutomate)
    {
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.latencyChanged || audio.joinable())
            return;

        std::atomic<bool> done{ false };
        audio = std::thread (
            [this, &done]
            {
                automated.setValueNotifyingHost (automated.getValue());
                done = true;
            });

        const auto until = juce::Time::getMillisecondCounter() + 2000;

        while (! done && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (1);

        told = true;
        audioCameBack = done.load();

        // Joined here only when it came back; otherwise once the caller has let go of its locks.
        if (audioCameBack)
            audio.join();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    juce::AudioProcessorParameter& automated;
    std::thread audio;
    bool told = false, audioCameBack = false;
};
} // namespace

TEST_F (ConcurrentLatency, AHostThatRestartsAtOnceIsToldOutsideTheParameterLocks)
{
    prepare (48000.0, 256);
    auto* oversampling = processor.parameters.getParameter ("OSMenu");
    RestartingHost host (*oversampling);
    processor.addListener (&host);

    setPlain ("OSMenu", 2.0f); // 8X, from the message thread as the editor's menu does
    processor.deliverPendingNotices();

    processor.removeListener (&host);

    if (host.audio.joinable())
        host.audio.join();

    EXPECT_TRUE (host.told);
    EXPECT_TRUE (host.audioCameBack) << "the host waited for its audio thread inside the parameter's locks";
    EXPECT_EQ (processor.getLatencySamples(), processor.getEngine().getLatencySamples());
}

TEST_F (ConcurrentLatency, FastSwitchesEndWithTheHostAndTheBypassOnTheEnginesLatency)
{
    // 4X -> 8X -> 4X by automation while the message thread is telling the host of the one before.
    prepare (48000.0, 256);
    auto& engine = processor.getEngine();
    constexpr int rounds = 8000;
    std::atomic<int> go{ 0 }, switched{ 0 };

    std::thread audio (
        [&]
        {
            for (int round = 1; round <= rounds; ++round)
            {
                while (go.load() < round)
                {
                }

                setPlain ("OSMenu", 2.0f);
                setPlain ("OSMenu", 3.0f);
                switched.store (round);
            }
        });

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    int stale = 0;

    for (int round = 1; round <= rounds; ++round)
    {
        go.store (round);

        while (switched.load() < round)
            processor.deliverPendingNotices();

        processor.deliverPendingNotices();
        block.clear();
        processor.processBlockBypassed (block, midi);

        if (processor.getLatencySamples() != engine.getLatencySamples()
            || processor.getBypassDelaySamples() != engine.getLatencySamples())
            ++stale;
    }

    audio.join();
    EXPECT_EQ (stale, 0);
}

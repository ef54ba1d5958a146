// The processing thread of the framework's VST3 host under automation of every parameter, watched as
// the LV2 one is (RealtimeSafetyLv2Tests.cpp). The framework's VST3 wrapper allocates a little in every
// block of its own; what matters is that our code adds nothing to it, with or without an editor open.

#include "FirstPluginInstance.h"
#include "WatchedRun.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

using namespace threadactivity;

namespace
{
struct Automated
{
    Watched automated, still;
};

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::String error;
    return hosting::firstPluginInstance (format, COILVOX_VST3_BUNDLE, rate, block, error);
}

/** The host's audio callback: a random parameter before each block for 20 s, then a still second. */
Automated automate (juce::AudioPluginInstance& plugin)
{
    const auto& parameters = plugin.getParameters();
    std::mt19937 random (7);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    Automated run;

    for (int b = 0; b < (seconds + 1) * blocksPerSecond; ++b)
    {
        const bool change = b < seconds * blocksPerSecond;

        // Every parameter but the wrapper's own bypass, which would route around our code.
        if (change)
            parameters[(int) std::uniform_int_distribution<int> (0, parameters.size() - 2) (random)]->setValue (
                std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

        std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, noise (random));

        threadactivity::watch (true);
        plugin.processBlock (buffer, midi);
        threadactivity::watch (false);
        const auto counts = threadactivity::take();

        if (b >= blocksPerSecond)
            (change ? run.automated : run.still).add (counts);
    }

    return run;
}

void expectNothingButTheWrappersOwnAllocation (const Automated& run)
{
    std::printf ("automated: %s\nstill: %s\n", run.automated.describe().c_str(), run.still.describe().c_str());

    EXPECT_EQ (run.automated.total.writes, 0) << run.automated.describe();
    EXPECT_EQ (run.automated.total.opens, 0) << run.automated.describe();
    EXPECT_EQ (run.automated.total.sleeps, 0) << run.automated.describe();

    // What allocates here is the framework's wrapper, the same in a block without any change.
    ASSERT_GT (run.still.blocks, 0);
    EXPECT_EQ (run.automated.total.allocations * run.still.blocks, run.still.total.allocations * run.automated.blocks)
        << run.automated.describe() << " / " << run.still.describe();
    EXPECT_EQ (run.still.total.writes + run.still.total.opens + run.still.total.sleeps, 0) << run.still.describe();
}
} // namespace

TEST (RealtimeSafety, Vst3UnderFullAutomationOurCodeAddsNothingToTheWrappersOwnAllocation)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (rate, block);
    const auto run = automate (*plugin);
    plugin->releaseResources();

    expectNothingButTheWrappersOwnAllocation (run);
}

// With the editor open its controls listen to every parameter; automation on the audio thread must
// still post nothing to the message thread (the controls catch up on their own timer).
TEST (RealtimeSafety, Vst3WithTheEditorOpenTheAudioThreadStillPostsNothing)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    plugin->prepareToPlay (rate, block);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    testsupport::pumpMessages();

    Automated run;
    std::thread audio ([&] { run = automate (*plugin); });
    audio.join();

    testsupport::pumpMessages();
    editor.reset();
    plugin->releaseResources();

    expectNothingButTheWrappersOwnAllocation (run);
}

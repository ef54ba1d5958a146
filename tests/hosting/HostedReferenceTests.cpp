#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "FirstPluginInstance.h"
#include "plugin/ParameterIds.h"
#include "support/MessagePump.h"
#include "support/ReferenceRenders.h"
#include "support/TestSignals.h"

#include <memory>

/*  The built (or installed) VST3 in a host: it must render the reference scenarios as the in-process
    processor recorded them, on every platform it is built for. And a state saved by the plug-in on
    one platform must restore on the other to the same parameters and the same sound: in the folder
    COILVOX_STATE_EXCHANGE names (the Linux build has one of its own), each platform writes its
    state, values and render and checks the other platform's (required when
    COILVOX_REQUIRE_OTHER_PLATFORM is 1).
*/

namespace
{
using testsupport::ReferenceScenario;

#if JUCE_WINDOWS
constexpr const char* thisPlatform = "windows";
constexpr const char* otherPlatform = "linux";
#else
constexpr const char* thisPlatform = "linux";
constexpr const char* otherPlatform = "windows";
#endif

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate)
{
    const auto location = juce::SystemStats::getEnvironmentVariable ("COILVOX_VST3_BUNDLE", COILVOX_VST3_BUNDLE);
    juce::VST3PluginFormat format;
    juce::String error;
    auto plugin =
        hosting::firstPluginInstance (format, location, sampleRate, testsupport::referenceMaximumBlock, error);

    if (plugin != nullptr)
    {
        auto layout = plugin->getBusesLayout();
        layout.getChannelSet (true, 0) = juce::AudioChannelSet::stereo();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::stereo();
        plugin->setBusesLayout (layout);
        // As a host's offline export: the spring's recording is ready before the first block.
        plugin->setNonRealtime (true);
    }

    return plugin;
}

/** The host's parameter for one of the plug-in's IDs (the VST3 wrapper numbers them by a hash). */
juce::AudioProcessorParameter* parameterWithId (juce::AudioPluginInstance& plugin, const char* id)
{
    const auto wanted = (juce::uint32) juce::String (id).hashCode() & 0x7fffffffu;

    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if ((juce::uint32) hosted->getParameterID().getLargeIntValue() == wanted)
                return p;

    return nullptr;
}

/** Sets a plain value as a host's generic editor does: through the plug-in's own text parsing. */
void setPlain (juce::AudioPluginInstance& plugin, const char* id, float value)
{
    auto* p = parameterWithId (plugin, id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->getValueForText (juce::String (value)));
}

/** The latency the host reads once the plug-in's notice arrived: the settings reach the plug-in with
    the first block, and it tells the host of a new latency from the message thread. Waits up to two
    seconds for the expected figure. */
int settledLatency (juce::AudioPluginInstance& plugin, int expected)
{
    for (int waited = 0; plugin.getLatencySamples() != expected && waited < 2000; waited += 10)
    {
        testsupport::pumpMessages();
        juce::Thread::sleep (10);
    }

    return plugin.getLatencySamples();
}

/** Renders with the latency expected (in: what the reference says; out: what the host reads). */
juce::AudioBuffer<float>
render (juce::AudioPluginInstance& plugin, double sampleRate, juce::AudioBuffer<float> buffer, int& latency)
{
    plugin.prepareToPlay (sampleRate, testsupport::referenceMaximumBlock);
    juce::MidiBuffer midi;
    testsupport::renderInReferenceBlocks (buffer,
                                          [&] (juce::AudioBuffer<float>& block) { plugin.processBlock (block, midi); });
    latency = settledLatency (plugin, latency);
    plugin.releaseResources();
    return buffer;
}

void expectMatches (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference)
{
    ASSERT_EQ (reference.getNumChannels(), output.getNumChannels());
    ASSERT_EQ (reference.getNumSamples(), output.getNumSamples());
    const auto difference = testsupport::compareWithReference (output, reference);
    EXPECT_LE (difference.worst, testsupport::referenceTolerance) << "at sample " << difference.at;
    EXPECT_GT (testsupport::peakOf (reference), 0.01f);
}

/** Every parameter's value as the host sees it, one line each, exact. */
juce::String parameterValues (juce::AudioPluginInstance& plugin)
{
    juce::String lines;

    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            lines << hosted->getParameterID() << " " << juce::String (p->getValue(), 9) << "\n";

    return lines;
}

juce::File exchangeFolder()
{
#ifdef COILVOX_DEFAULT_STATE_EXCHANGE
    const juce::String fallback = COILVOX_DEFAULT_STATE_EXCHANGE;
#else
    const juce::String fallback;
#endif
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COILVOX_STATE_EXCHANGE", fallback);
    return folder.isEmpty() ? juce::File() : juce::File (folder);
}

// Settings away from every default, so that a state restored wrong shows.
namespace ids = ParameterIds;
const ReferenceScenario exchangedSession{ "exchange",
                                          44100.0,
                                          { { ids::tank, 2.0f },
                                            { ids::decay, 4.0f },
                                            { ids::amp, 1.0f },
                                            { ids::ampDrive, 3.5f },
                                            { ids::tremolo, 1.0f },
                                            { ids::sync, 0.0f },
                                            { ids::rate, 4.0f },
                                            { ids::mix, 60.0f },
                                            { ids::tone, -20.0f },
                                            { ids::preDelay, 35.0f } } };
} // namespace

class HostedReferenceRender : public ::testing::TestWithParam<ReferenceScenario>
{
};

TEST_P (HostedReferenceRender, MatchesTheRecordedSoundAndLatency)
{
    const auto& scenario = GetParam();

    for (const auto& [input, signal] : testsupport::referenceInputs (scenario.sampleRate))
    {
        SCOPED_TRACE (input);
        auto plugin = loadPlugin (scenario.sampleRate);
        ASSERT_NE (plugin, nullptr);

        for (const auto& [id, value] : scenario.settings)
            setPlain (*plugin, id, value);

        juce::AudioBuffer<float> reference;
        int referenceLatency = -1;
        const auto file = testsupport::referenceFile (scenario, input);
        ASSERT_TRUE (testsupport::readReference (file, reference, referenceLatency)) << file.getFullPathName();

        int latency = referenceLatency;
        const auto output = render (*plugin, scenario.sampleRate, signal, latency);
        ASSERT_TRUE (testsupport::allFinite (output));
        EXPECT_EQ (latency, referenceLatency);
        expectMatches (output, reference);
    }
}

INSTANTIATE_TEST_SUITE_P (Scenarios,
                          HostedReferenceRender,
                          ::testing::ValuesIn (testsupport::referenceScenarios()),
                          [] (const auto& info) { return testsupport::referenceTestName (info.param); });

TEST (HostedStateAcrossPlatforms, SavesASessionForTheOtherPlatform)
{
    const auto folder = exchangeFolder();

    if (folder == juce::File())
        GTEST_SKIP() << "COILVOX_STATE_EXCHANGE is not set";

    auto plugin = loadPlugin (exchangedSession.sampleRate);
    ASSERT_NE (plugin, nullptr);

    for (const auto& [id, value] : exchangedSession.settings)
        setPlain (*plugin, id, value);

    // A host saves after the settings reached the processor, which happens in its blocks.
    int latency = -1; // whatever it settles at
    const auto inputs = testsupport::referenceInputs (exchangedSession.sampleRate);
    render (*plugin, exchangedSession.sampleRate, inputs[1].second, latency);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    ASSERT_TRUE (folder.createDirectory());
    const auto prefix = juce::String (thisPlatform);
    ASSERT_TRUE (folder.getChildFile (prefix + ".state").replaceWithData (state.getData(), state.getSize()));
    ASSERT_TRUE (
        folder.getChildFile (prefix + ".values").replaceWithText (parameterValues (*plugin), false, false, "\n"));

    auto fresh = loadPlugin (exchangedSession.sampleRate);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    const auto output = render (*fresh, exchangedSession.sampleRate, inputs[0].second, latency);
    ASSERT_TRUE (testsupport::writeReference (folder.getChildFile (prefix + "-phrase.ref"), output, latency));
}

TEST (HostedStateAcrossPlatforms, RestoresTheOtherPlatformsSessionExactly)
{
    const auto folder = exchangeFolder();
    const auto required = juce::SystemStats::getEnvironmentVariable ("COILVOX_REQUIRE_OTHER_PLATFORM", {}) == "1";
    const auto prefix = juce::String (otherPlatform);
    const auto stateFile = folder.getChildFile (prefix + ".state");

    if (folder == juce::File() || ! stateFile.existsAsFile())
    {
        ASSERT_FALSE (required) << "no session saved by the " << otherPlatform << " build in "
                                << folder.getFullPathName();
        GTEST_SKIP() << "no session from the " << otherPlatform << " build";
    }

    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));
    auto plugin = loadPlugin (exchangedSession.sampleRate);
    ASSERT_NE (plugin, nullptr);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (parameterValues (*plugin), folder.getChildFile (prefix + ".values").loadFileAsString());

    juce::AudioBuffer<float> reference;
    int referenceLatency = -1;
    ASSERT_TRUE (
        testsupport::readReference (folder.getChildFile (prefix + "-phrase.ref"), reference, referenceLatency));
    int latency = referenceLatency;
    const auto output = render (*plugin,
                                exchangedSession.sampleRate,
                                testsupport::referenceInputs (exchangedSession.sampleRate)[0].second,
                                latency);
    EXPECT_EQ (latency, referenceLatency);
    expectMatches (output, reference);

    // Saved again here, the session still holds the same values.
    juce::MemoryBlock again;
    plugin->getStateInformation (again);
    auto reloaded = loadPlugin (exchangedSession.sampleRate);
    reloaded->setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (parameterValues (*reloaded), parameterValues (*plugin));
}

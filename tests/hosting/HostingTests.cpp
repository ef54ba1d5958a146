/*
 * Loads the built VST3 and LV2 plug-ins through the framework's hosting classes and checks them as
 * a host would: their names and parameter order, audio that stays finite and bounded, latency
 * reports, a bypass delayed by the reported latency, presets, and state moved between instances
 * and between formats. Every load goes through instantiate, and the audio tests go through
 * runNoise, which prepares, processes and releases the plug-in on each call. For moving state
 * across formats, the plug-in's own chunk is taken out of one format's saved state and put into
 * the other's. The LV2 instances pass parameter changes on only with a processed block, so the
 * tests run a block between setting a value and saving or reading it.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "FirstPluginInstance.h"
#include "support/MessagePump.h"

#include <memory>

namespace
{
// Used by instantiate, runNoise and most tests: 48 kHz in blocks of 256 samples.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** The first plug-in the format finds for the file or identifier, instantiated as a host does. */
std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                        const juce::String& fileOrIdentifier)
{
    // When the format finds nothing, the error stays empty and a null instance comes back. The
    // caller's null check then reports the failure, so this expectation only catches a creation
    // that failed with a message.
    juce::String error;
    auto instance = hosting::firstPluginInstance (format, fileOrIdentifier, sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** The build's bundles, or an installed copy named by the environment variable of the same name
    (the package test loads the bundles of the unpacked package so). */
juce::String bundleLocation (const char* variable, const char* built)
{
    // The built path is used when the variable is unset.
    return juce::SystemStats::getEnvironmentVariable (variable, built);
}

// Read once, while the test binary starts, so the variable has to be set before the process
// launches.
const juce::String vst3Bundle = bundleLocation ("COILVOX_VST3_BUNDLE", COILVOX_VST3_BUNDLE);
const juce::String lv2Folder = bundleLocation ("COILVOX_LV2_FOLDER", COILVOX_LV2_FOLDER);

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    return instantiate (format, vst3Bundle);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    static juce::LV2PluginFormat format; // keeps the loaded world alive for every instance
    // The folder is searched again on every load, before the URI is looked up, so the plug-in is
    // found whichever test loads first.
    format.searchPathsForPlugins (juce::FileSearchPath (lv2Folder), false, false);
    return instantiate (format, COILVOX_LV2_URI);
}

// Matches the display name (up to 100 characters) and returns the first match, or null. Several
// tests dereference the result without checking it, so those names must exist.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

/** Prepares stereo in and out and runs noise through it; returns the output. */
juce::AudioBuffer<float> runNoise (juce::AudioPluginInstance& plugin, int numChannels, int numBlocks)
{
    auto layout = plugin.getBusesLayout();
    // The input and output buses both get the same set. The layout is only requested when the main
    // output count differs, and a refused layout is recorded but the run goes on.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.getChannelSet (true, 0) = set;
    layout.getChannelSet (false, 0) = set;

    if (plugin.getMainBusNumOutputChannels() != numChannels)
        EXPECT_TRUE (plugin.setBusesLayout (layout));

    plugin.prepareToPlay (sampleRate, blockSize);
    // Holds only the channels asked for, e.g. 40 blocks give 10240 samples each.
    juce::AudioBuffer<float> all (numChannels, numBlocks * blockSize);
    // A fixed seed makes the noise the same on every run.
    juce::Random random (3);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        // Sized to the larger of the total input and output channel counts, so every bus has a
        // channel; only the first numChannels are kept.
        juce::AudioBuffer<float> block (
            juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
            blockSize);

        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

        plugin.processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            all.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }

    // Released at the end, so the same instance can be run again; each call prepares it afresh.
    plugin.releaseResources();
    return all;
}

// A session moved from one format to the other carries the plug-in's own chunk: the VST3 host keeps
// it in the component state (followed by the wrapper's private data), the LV2 host as the one string
// of the saved state.
const juce::String lv2ChunkKey = juce::String (COILVOX_LV2_URI) + ":StateString> \"";

// Reads the state as the framework's binary XML and decodes the base64 text of its IComponent
// element. It keeps the header's 8 bytes plus the text length stored little-endian at offset 4;
// e.g. a length of 120 keeps the first 128 bytes.
juce::MemoryBlock chunkOfVst3State (const juce::MemoryBlock& state)
{
    juce::MemoryBlock component;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));

    // Too short to hold the header, or the XML could not be read: an empty chunk.
    if (component.getSize() < 8)
        return {};

    // The chunk's header gives the length of its text; the wrapper's data follows.
    const auto length =
        8 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    // Clamped to the data, so a length field past its end keeps what is there.
    return juce::MemoryBlock (component.getData(), juce::jmin (length, component.getSize()));
}

// The inverse of chunkOfVst3State: an IComponent element holding just the chunk, with none of the
// wrapper's private data after it.
juce::MemoryBlock vst3StateWithChunk (const juce::MemoryBlock& chunk)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (state, result);
    return result;
}

// Treats the saved state as text and decodes the base64 between the key and the next quote.
// Returns an empty block when the key is absent.
juce::MemoryBlock chunkOfLv2State (const juce::MemoryBlock& state)
{
    const auto text = state.toString();
    const auto start = text.indexOf (lv2ChunkKey);
    juce::MemoryBlock chunk;

    if (start >= 0)
        chunk.fromBase64Encoding (
            text.substring (start + lv2ChunkKey.length()).upToFirstOccurrenceOf ("\"", false, false));

    return chunk;
}

/** The target's own saved state with its chunk replaced, as a session converter writes it. */
juce::MemoryBlock lv2StateWithChunk (juce::AudioPluginInstance& target, const juce::MemoryBlock& chunk)
{
    // Starts from the target's own state, so everything but the chunk stays as that instance wrote
    // it.
    juce::MemoryBlock own;
    target.getStateInformation (own);
    const auto text = own.toString();
    // When the key is absent, indexOf gives -1 and start becomes one less than the key's length,
    // which the check below catches.
    const auto start = text.indexOf (lv2ChunkKey) + lv2ChunkKey.length();
    const auto end = text.indexOf (start, "\"");

    // end is -1, so below start, when no closing quote follows.
    if (start < lv2ChunkKey.length() || end < start)
        return {};

    // Only the old base64 text between the quotes is replaced.
    const auto changed = text.replaceSection (start, end - start, chunk.toBase64Encoding());
    // The byte count leaves out the string's terminating null.
    return juce::MemoryBlock (changed.toRawUTF8(), changed.getNumBytesAsUTF8());
}

/** Loads a .vstpreset file's content as a VST3 host's preset browser does. */
bool loadVst3PresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    // Only a VST3 instance calls visitVST3Client, so for other formats loaded stays false. The
    // reference to the file's data is valid because the loader lives only inside this call.
    struct Loader : public juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& d)
            : data (d)
        {
        }

        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }

        const juce::MemoryBlock& data;
        bool loaded = false;
    } loader (file);

    plugin.getExtensions (loader);
    return loader.loaded;
}

void expectProcessesAudio (juce::AudioPluginInstance& plugin)
{
    // Stereo first, then mono; runNoise re-lays out the buses for each.
    for (const int channels : { 2, 1 })
    {
        // LV2 bundles have a fixed number of ports: stereo only
        if (channels == 1 && plugin.getPluginDescription().pluginFormatName == "LV2")
            continue;

        // 40 blocks of 256 samples give 10240 samples per channel.
        const auto output = runNoise (plugin, channels, 40);
        float peak = 0.0f;

        for (int c = 0; c < channels; ++c)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (c, i)));

            // Only the second half (samples 5120 to 10239) counts, after the plug-in has settled;
            // the peak must lie above 0.05 and at most 1.0.
            peak = juce::jmax (peak, output.getMagnitude (c, output.getNumSamples() / 2, output.getNumSamples() / 2));
        }

        EXPECT_GT (peak, 0.05f) << channels << " channel(s)";
        EXPECT_LE (peak, 1.0f);
    }
}
} // namespace

TEST (HostingVst3, LoadsShowsItsParametersAndProcesses)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr) << "no VST3 plug-in in " << vst3Bundle;

    EXPECT_EQ (plugin->getName(), "VantorraCoilvox");

    // 29 parameters in our order, and the wrapper's own bypass after them
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 30);
    EXPECT_EQ (parameters[0]->getName (100), "Input Level");
    EXPECT_EQ (parameters[18]->getName (100), "Spring Tank");
    EXPECT_EQ (parameters[28]->getName (100), "Tremolo Toggle");
    EXPECT_EQ (parameters[18]->getCurrentValueAsText(), "Coilvox");
    EXPECT_EQ (parameters[21]->getCurrentValueAsText(), "4X");
    // The text for Input Level at its lowest normalized value.
    EXPECT_EQ (parameters[0]->getText (0.0f, 100), "-inf");

    expectProcessesAudio (*plugin);

    // One more processed block before the latency is read.
    runNoise (*plugin, 2, 1);
    EXPECT_EQ (plugin->getLatencySamples() > 96, true);
}

TEST (HostingVst3, BypassDelaysTheInputByTheReportedLatency)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);

    // The host reads the latency before it activates the plug-in, so the second preparation sees it.
    plugin->prepareToPlay (sampleRate, blockSize);
    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, blockSize);
    const int latency = plugin->getLatencySamples();
    EXPECT_GT (latency, 96);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Bypass is engaged before any block is processed.
    bypass->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;

    for (int b = 0; b < 4; ++b)
    {
        block.clear();
        // An impulse at sample 10 of the first block should come out at index latency + 10. With a
        // latency of 157 that is index 167, still in the first block.
        if (b == 0)
            block.setSample (0, 10, 0.5f);

        plugin->processBlock (block, midi);

        for (int i = 0; i < blockSize; ++i)
            output.push_back (block.getSample (0, i));
    }

    // Four blocks give 1024 samples, so the index checked must fall within them.
    ASSERT_GT ((int) output.size(), latency + 10);

    // Exact equality: the bypassed signal is delayed but not scaled.
    EXPECT_EQ (output[(size_t) (latency + 10)], 0.5f);
    plugin->releaseResources();
}

TEST (HostingVst3, StateMovesBetweenInstances)
{
    auto first = loadVst3();
    auto second = loadVst3();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Normalized values; the second instance must show them as 50 and Belton.
    findParameter (*first, "Reverb Width")->setValueNotifyingHost (0.25f);
    findParameter (*first, "Spring Tank")->setValueNotifyingHost (0.5f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (findParameter (*second, "Reverb Width")->getCurrentValueAsText(), "50");
    EXPECT_EQ (findParameter (*second, "Spring Tank")->getCurrentValueAsText(), "Belton");
}

TEST (HostingVst3, HostsSeeTheProductsVersion)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getPluginDescription().version, COILVOX_VERSION);
}

TEST (HostingVst3, EveryPresetFileSetsThePresetsParameters)
{
    // One instance loaded from the preset files, one from the matching chunk, and one left at its
    // defaults to count what each preset moves.
    auto viaPresetFile = loadVst3();
    auto viaChunk = loadVst3();
    const auto fresh = loadVst3();
    ASSERT_NE (viaPresetFile, nullptr);

    const juce::File presets (COILVOX_PRESET_FOLDER);
    int checked = 0;

    for (const auto* bank : { "Factory", "Talents" })
    {
        const auto files = presets.getChildFile ("vst3").getChildFile (bank).findChildFiles (juce::File::findFiles,
                                                                                             false,
                                                                                             "*.vstpreset");
        // Each bank has as many .vstpreset files as .preset chunks.
        EXPECT_EQ (files.size(), presets.getChildFile (bank).getNumberOfChildFiles (juce::File::findFiles, "*.preset"));

        for (const auto& file : files)
        {
            SCOPED_TRACE (file.getFileName());
            juce::MemoryBlock content, chunk;
            ASSERT_TRUE (file.loadFileAsData (content));
            ASSERT_TRUE (loadVst3PresetFile (*viaPresetFile, content));

            // The same preset as the preset bar loads it, for comparison.
            ASSERT_TRUE (presets.getChildFile (bank)
                             .getChildFile (file.getFileNameWithoutExtension() + ".preset")
                             .loadFileAsData (chunk));
            const auto state = vst3StateWithChunk (chunk);
            viaChunk->setStateInformation (state.getData(), (int) state.getSize());

            int away = 0;

            // Compared index by index; both instances are the same plug-in, so their parameter
            // order matches.
            for (int i = 0; i < viaPresetFile->getParameters().size(); ++i)
            {
                const auto value = viaPresetFile->getParameters()[i]->getValue();
                EXPECT_EQ (value, viaChunk->getParameters()[i]->getValue())
                    << viaChunk->getParameters()[i]->getName (100);
                // Counts the parameters that differ from the untouched instance.
                away += value != fresh->getParameters()[i]->getValue() ? 1 : 0;
            }

            // Every preset but the unit's own defaults moves something.
            if (file.getFileNameWithoutExtension() != "Unit Default")
                EXPECT_GT (away, 0) << "the preset sets nothing";
            ++checked;
        }
    }

    // At least two presets across both banks.
    EXPECT_GE (checked, 2);

    // One by its values, as a user reads them in the host.
    juce::MemoryBlock dub;
    ASSERT_TRUE (presets.getChildFile ("vst3/Factory/Dub Spring Throw.vstpreset").loadFileAsData (dub));
    ASSERT_TRUE (loadVst3PresetFile (*viaPresetFile, dub));
    EXPECT_EQ (findParameter (*viaPresetFile, "Spring Tank")->getCurrentValueAsText(), "Accutronics");
    EXPECT_EQ (findParameter (*viaPresetFile, "Pre-Delay")->getCurrentValueAsText(), "200");
    EXPECT_EQ (findParameter (*viaPresetFile, "Output Level")->getCurrentValueAsText(), "-4.0");

    // A file of another plug-in is refused and changes nothing.
    auto foreign = dub;
    // Byte 8 becomes '1' if it was '0' and '0' otherwise, so it always differs from the original;
    // the test treats the result as another plug-in's file.
    static_cast<char*> (foreign.getData())[8] =
        static_cast<char> ('0' + (static_cast<char*> (foreign.getData())[8] == '0'));
    // Set to a value shown as Coilvox first, so a load that went through would show here.
    findParameter (*viaPresetFile, "Spring Tank")->setValueNotifyingHost (1.0f);
    EXPECT_FALSE (loadVst3PresetFile (*viaPresetFile, foreign));
    EXPECT_EQ (findParameter (*viaPresetFile, "Spring Tank")->getCurrentValueAsText(), "Coilvox");
}

TEST (HostingLv2, LoadsShowsItsParametersAndProcesses)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr) << "no LV2 plug-in " << COILVOX_LV2_URI << " in " << lv2Folder;

    // LV2 hosts list the parameters as patch properties
    int ours = 0;
    // Looked up by display name; all five must be found.
    for (const auto* name : { "Input Level", "Spring Tank", "Oversampling", "Tremolo Toggle", "Pre-Delay" })
        ours += findParameter (*plugin, name) != nullptr ? 1 : 0;
    EXPECT_EQ (ours, 5);

    expectProcessesAudio (*plugin);

    // the LV2 wrapper reports latency after the first processed block
    runNoise (*plugin, 2, 2);
    // Read after two processed blocks.
    EXPECT_GT (plugin->getLatencySamples(), 96);
}

TEST (HostingLv2, StateMovesBetweenInstances)
{
    auto first = loadLv2();
    auto second = loadLv2();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    auto* width = findParameter (*first, "Reverb Width");
    ASSERT_NE (width, nullptr);
    width->setValueNotifyingHost (0.25f);

    // LV2 hosts deliver parameter changes with the next processed block
    runNoise (*first, 2, 1);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());

    runNoise (*second, 2, 1); // and report the plug-in's values back with the next block
    // Compared within 0.01, since the value comes back through the LV2 instance's report.
    EXPECT_NEAR (findParameter (*second, "Reverb Width")->getValue(), 0.25f, 0.01f);
}

TEST (HostingBothFormats, StateMovesFromOneFormatToTheOtherAndBack)
{
    auto vst3 = loadVst3();
    auto lv2 = loadLv2();
    auto vst3Again = loadVst3();
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3Again, nullptr);

    findParameter (*vst3, "Reverb Width")->setValueNotifyingHost (0.25f);
    findParameter (*vst3, "Spring Tank")->setValueNotifyingHost (0.5f);

    juce::MemoryBlock vst3State;
    vst3->getStateInformation (vst3State);
    const auto chunk = chunkOfVst3State (vst3State);
    // The chunk must hold more than its 8-byte header.
    ASSERT_GT (chunk.getSize(), 8u);

    // The LV2 instance's own state serves as the template for its chunk.
    const auto lv2State = lv2StateWithChunk (*lv2, chunk);
    ASSERT_FALSE (lv2State.isEmpty());
    lv2->setStateInformation (lv2State.getData(), (int) lv2State.getSize());
    runNoise (*lv2, 2, 1); // the LV2 instance reports its values with the next block
    EXPECT_NEAR (findParameter (*lv2, "Reverb Width")->getValue(), 0.25f, 0.01f);
    EXPECT_NEAR (findParameter (*lv2, "Spring Tank")->getValue(), 0.5f, 0.01f);

    // A change made in the LV2 instance must survive the trip back to VST3.
    findParameter (*lv2, "Tone")->setValueNotifyingHost (0.75f);
    runNoise (*lv2, 2, 1);
    juce::MemoryBlock lv2Saved;
    lv2->getStateInformation (lv2Saved);

    // The LV2 chunk is wrapped without the VST3 wrapper's private data.
    const auto back = vst3StateWithChunk (chunkOfLv2State (lv2Saved));
    vst3Again->setStateInformation (back.getData(), (int) back.getSize());
    EXPECT_EQ (findParameter (*vst3Again, "Reverb Width")->getCurrentValueAsText(), "50");
    EXPECT_EQ (findParameter (*vst3Again, "Spring Tank")->getCurrentValueAsText(), "Belton");
    EXPECT_NEAR (findParameter (*vst3Again, "Tone")->getValue(), 0.75f, 0.01f);
}

TEST (HostingVst3, AHostReadsTheLatencyBeforeActivationAndTheRightOneAfterTheFirstBlock)
{
    // Expected settled latencies: 149 samples at 44.1 kHz, 157 at 48 kHz and 253 at 96 kHz.
    for (const auto& [rate, expected] : { std::pair{ 44100.0, 149 }, { 48000.0, 157 }, { 96000.0, 253 } })
    {
        SCOPED_TRACE (rate);
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        // Always the built bundle from COILVOX_VST3_BUNDLE, not a copy named by the environment.
        format.findAllTypesForFile (found, COILVOX_VST3_BUNDLE);
        ASSERT_FALSE (found.isEmpty());
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*found[0], rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;

        // The framework's host asks before it activates the plug-in: the figure for 44.1 kHz at 4X.
        plugin->prepareToPlay (rate, blockSize);
        // At every rate this first reading is 149.
        EXPECT_EQ (plugin->getLatencySamples(), rate == 44100.0 ? expected : 149);

        // The plug-in's own prepare corrects it; the host hears of that from the message thread.
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        // About 100 ms of message pumping, in 2 ms steps, for the latency notice to reach the
        // host.
        for (int i = 0; i < 50; ++i)
        {
            testsupport::pumpMessages();
            juce::Thread::sleep (2);
        }

        EXPECT_EQ (plugin->getLatencySamples(), expected);
        plugin->releaseResources();
    }
}

// A host saves and restores on a thread of its own while the message thread loads presets and
// switches views. Run under ThreadSanitizer by scripts/test.sh --tsan.

#include "plugin/ProcessorFixture.h"
#include "plugin/StateChunk.h"
#include "support/MessagePump.h"
#include "update/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class ConcurrentState : public ::testing::Test, public ProcessorFixture
{
public:
    juce::File writePreset (const juce::String& name, float mix)
    {
        setPlain ("MIX", mix);
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        auto file = settings.folder.getChildFile ("Presets/User/" + name + ".preset");
        file.getParentDirectory().createDirectory();
        file.replaceWithData (chunk.getData(), chunk.getSize());
        return file;
    }

    /** Whether a saved chunk is whole: it parses, names a view that exists and one of the presets. */
    static bool isConsistent (const juce::MemoryBlock& chunk, const juce::StringArray& presetPaths)
    {
        const auto xml = StateChunk::parse (chunk.getData(), chunk.getSize());

        if (xml == nullptr || xml->getNumChildElements() < 29)
            return false;

        const int view = xml->getIntAttribute ("GUI_STATE", -1);

        if (view < 0 || view > 3)
            return false;

        const auto* info = xml->getChildByName (StateChunk::presetInfoType);
        return info == nullptr || presetPaths.contains (info->getStringAttribute (StateChunk::presetFilePathKey));
    }

    TemporaryFolder settings;
};
} // namespace

TEST_F (ConcurrentState, TheHostSavesAWholeChunkWhilePresetsLoadAndViewsChange)
{
    prepare (48000.0, 128);
    auto& model = processor.getPresetModel();
    const auto quiet = writePreset ("Quiet", 20.0f);
    const auto loud = writePreset ("Loud", 80.0f);
    model.setSettingsFolder (settings.folder);
    const juce::StringArray paths{ juce::String(), quiet.getFullPathName(), loud.getFullPathName() };

    std::atomic<bool> running{ true };
    std::atomic<int> saves{ 0 }, broken{ 0 };

    std::thread host (
        [&]
        {
            while (running)
            {
                juce::MemoryBlock chunk;
                processor.getStateInformation (chunk);
                broken += isConsistent (chunk, paths) ? 0 : 1;
                ++saves;
            }
        });

    const View views[] = { View::simple, View::advanced, View::hiddenBody, View::hiddenScene };

    // A failed load ends the loop, not the test, so that the host's thread is always joined.
    bool loaded = true;

    for (int i = 0; i < 300 && loaded; ++i)
    {
        loaded = model.loadPreset (i % 2 == 0 ? quiet : loud);
        processor.getSessionState().setView (views[i % 4]);
        setPlain ("WIDTH", (float) (i % 200));
        testsupport::pumpMessages();
    }

    running = false;
    host.join();
    EXPECT_TRUE (loaded);
    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (broken.load(), 0);
}

TEST_F (ConcurrentState, ARestoreOnTheHostsThreadReachesThePresetModelOnTheMessageThread)
{
    prepare (48000.0, 128);
    auto& model = processor.getPresetModel();
    const auto quiet = writePreset ("Quiet", 20.0f);
    model.setSettingsFolder (settings.folder);
    ASSERT_TRUE (model.loadPreset (quiet));
    processor.getSessionState().setPresetIdentity (quiet.getFullPathName(), true);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    processor.getSessionState().setPresetIdentity ({}, false);

    struct Counter : OV::PresetModel::Listener
    {
        void presetModelChanged() override { ++calls; }
        int calls = 0;
    } counter;
    model.addListener (&counter);

    std::atomic<bool> running{ true };
    std::thread host (
        [&]
        {
            for (int i = 0; i < 200; ++i)
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

            running = false;
        });

    // The message thread reads the model and switches views meanwhile, as an open editor does.
    while (running)
    {
        processor.getSessionState().setView (View::advanced);
        juce::ignoreUnused (model.getPresetName(), model.isChanged());
        testsupport::pumpMessages();
    }

    host.join();
    processor.deliverPendingNotices();
    testsupport::pumpMessages();
    model.removeListener (&counter);

    EXPECT_EQ (model.getPresetFilePath(), quiet.getFullPathName());
    EXPECT_TRUE (model.isChanged());
    EXPECT_GT (counter.calls, 0);
}

TEST_F (ConcurrentState, ThePresetChecksReadTheStateTypeWhileTheHostRestores)
{
    // The preset bar checks a file (canRestore, needsHiddenSection) on the message thread while the
    // host restores on its own, which replaces the tree's root.
    prepare (48000.0, 128);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    std::atomic<bool> running{ true };
    std::thread host (
        [&]
        {
            for (int i = 0; i < 300; ++i)
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

            running = false;
        });

    int refused = 0;

    while (running)
        refused += processor.canRestore (chunk) && ! processor.needsHiddenSection (chunk) ? 0 : 1;

    host.join();
    EXPECT_EQ (refused, 0);
}

namespace
{
float mixIn (const juce::MemoryBlock& chunk)
{
    const auto xml = StateChunk::parse (chunk.getData(), chunk.getSize());

    for (const auto* node : xml->getChildWithTagNameIterator ("PARAM"))
        if (node->getStringAttribute ("id") == "MIX")
            return (float) node->getDoubleAttribute ("value");

    return -1.0f;
}
} // namespace

TEST_F (ConcurrentState, ASaveWhilePresetsLoadNeverStoresOnePresetsValuesUnderTheOthersName)
{
    prepare (48000.0, 128);
    auto& model = processor.getPresetModel();
    const auto quiet = writePreset ("Quiet", 20.0f);
    const auto loud = writePreset ("Loud", 80.0f);
    model.setSettingsFolder (settings.folder);

    std::atomic<bool> running{ true };
    std::atomic<int> named{ 0 }, mismatched{ 0 };

    std::thread host (
        [&]
        {
            while (running)
            {
                juce::MemoryBlock chunk;
                processor.getStateInformation (chunk);
                const auto xml = StateChunk::parse (chunk.getData(), chunk.getSize());
                const auto* info = xml->getChildByName (StateChunk::presetInfoType);

                if (info == nullptr)
                    continue;

                const auto path = info->getStringAttribute (StateChunk::presetFilePathKey);
                const float expected = path == quiet.getFullPathName() ? 20.0f : 80.0f;
                mismatched += std::abs (mixIn (chunk) - expected) < 0.01f ? 0 : 1;
                ++named;
            }
        });

    bool loaded = true;

    for (int i = 0; i < 2000 && loaded; ++i)
        loaded = model.loadPreset (i % 2 == 0 ? quiet : loud);

    running = false;
    host.join();
    testsupport::pumpMessages();
    EXPECT_TRUE (loaded);
    EXPECT_GT (named.load(), 0);
    EXPECT_EQ (mismatched.load(), 0);
}

TEST_F (ConcurrentState, TwoRestoresAtOnceLeaveOneChunkWholeForEverySave)
{
    // Two threads restore different chunks (a host's undo beside a project load) while a third saves:
    // every save is one of the two chunks whole, never one's parameters with the other's view or preset.
    prepare (48000.0, 128);
    auto& session = processor.getSessionState();
    const auto chunkWith = [&] (float mix, View view, const juce::String& path)
    {
        setPlain ("MIX", mix);
        session.setView (view);
        session.setPresetIdentity (path, false);
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    };

    const auto first = chunkWith (20.0f, View::advanced, "/presets/First.preset");
    const auto second = chunkWith (80.0f, View::simple, "/presets/Second.preset");
    std::atomic<int> restoring{ 2 };

    const auto restore = [&] (const juce::MemoryBlock& chunk)
    {
        for (int i = 0; i < 1000; ++i)
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        --restoring;
    };

    std::thread a (restore, std::cref (first)), b (restore, std::cref (second));
    int saves = 0, torn = 0;

    while (restoring > 0)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        const auto xml = StateChunk::parse (chunk.getData(), chunk.getSize());
        const auto* info = xml->getChildByName (StateChunk::presetInfoType);
        const bool firstMix = mixIn (chunk) < 50.0f;
        const bool firstView = xml->getIntAttribute (StateChunk::viewKey) == storedViewNumber (View::advanced);
        const bool firstPreset =
            info != nullptr && info->getStringAttribute (StateChunk::presetFilePathKey) == "/presets/First.preset";
        torn += firstMix == firstView && firstView == firstPreset ? 0 : 1;
        ++saves;
    }

    a.join();
    b.join();
    testsupport::pumpMessages();
    EXPECT_GT (saves, 0);
    EXPECT_EQ (torn, 0);
}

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

#include "presets/PresetLibrary.h"
#include "update/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
/** An installed library and a build's presets, overlapping in one preset. */
struct TwoTrees
{
    TwoTrees()
    {
        for (const auto* path : { "Factory/Dub Spring Throw.preset", "User/My Snare.preset", "User/.hidden.preset" })
            write (installed / path);

        for (const auto* path : { "Factory/Dub Spring Throw.preset",
                                  "Factory/Dark Cavern.preset",
                                  "Talents/Juno Vale Surf Twang.preset",
                                  "Talents/Juno Vale Clean Twang.preset",
                                  "Factory/notes.txt" })
            write (built / path);
    }

    static void write (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (file.getFileName());
    }

    OV::PresetLibrary library() const { return OV::PresetLibrary ({ installed.folder, built.folder }); }

    TemporaryFolder installed, built;
};
} // namespace

TEST (PresetLibrary, FindsPresetsByNameAsTyped)
{
    TwoTrees trees;
    const auto library = trees.library();

    // Each preset once, the installed copy first; no hidden files, only presets.
    EXPECT_EQ (library.getEntries().size(), 5u);

    const struct
    {
        const char* typed;
        const char* folder;
        juce::File expected;
    } cases[] = {
        { "Dub Spring Throw", "Factory", trees.installed / "Factory/Dub Spring Throw.preset" },
        { "  dub spring THROW ", "Factory", trees.installed / "Factory/Dub Spring Throw.preset" },
        { "Talents/Juno Vale Surf Twang", "Talents", trees.built / "Talents/Juno Vale Surf Twang.preset" },
        { "my snare", "User", trees.installed / "User/My Snare.preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto* found = library.find (c.typed);
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->file, c.expected);
        EXPECT_EQ (found->folder, c.folder);
    }

    for (const auto* unknown : { "Dub Spring", "Factory/My Snare", "", ".hidden", "notes" })
        EXPECT_EQ (library.find (unknown), nullptr) << unknown;
}

TEST (PresetLibrary, CloseMatchesForWhatWasMistyped)
{
    TwoTrees trees;
    const auto library = trees.library();

    EXPECT_EQ (library.closeMatches ("Dub Sprnig Throw"), juce::StringArray ("Dub Spring Throw"));
    EXPECT_EQ (library.closeMatches ("Dark Cavren"), juce::StringArray ("Dark Cavern"));
    // Part of a name: every name holding it.
    EXPECT_EQ (library.closeMatches ("juno vale"), juce::StringArray ("Juno Vale Clean Twang", "Juno Vale Surf Twang"));
    // Words in another order or with others between them.
    EXPECT_EQ (library.closeMatches ("surf juno"), juce::StringArray ("Juno Vale Surf Twang"));
    EXPECT_TRUE (library.closeMatches ("Ambient Wash").isEmpty());
    EXPECT_EQ (library.closeMatches ("twang", 1).size(), 1);

    EXPECT_EQ (OV::PresetLibrary::editDistance ("kitten", "Sitting"), 3);
    EXPECT_EQ (OV::PresetLibrary::editDistance ("", "abc"), 3);
}

#include "presets/PresetModelFixture.h"

#include "plugin/ParameterIds.h"
#include "plugin/StateChunk.h"
#include "presets/PresetFiles.h"
#include "update/StateFiles.h"

namespace ids = ParameterIds;
using Bar = OV::PresetBar;

//==============================================================================
TEST_F (PresetModelFixture, MenuListsTheTreeInCaseInsensitivePathOrderAndSkipsHiddenEntries)
{
    // Where file names ignore case (Windows), "Alpha" is the same file as "alpha".
    const bool caseSensitive = juce::File::areFileNamesCaseSensitive();
    touch (presets ("Factory/beta.preset"));
    touch (presets ("Factory/alpha.preset"));
    if (caseSensitive)
        touch (presets ("Factory/Alpha.preset"));
    touch (presets ("Loose.txt"));
    touch (presets ("User/.hidden.preset"));
    touch (presets ("User/desktop.ini"));
    touch (presets ("User/.git/config"));
    touch (presets ("User/notes.txt"));
    touch (presets ("User/Sub/deep.preset"));

    auto& bar = createBar();

    const auto expected = caseSensitive ? juce::StringArray ({ "Factory/",
                                                               "  Alpha #1",
                                                               "  alpha #2",
                                                               "  beta #3",
                                                               "Loose #4",
                                                               "Talents/",
                                                               "User/",
                                                               "  notes #5",
                                                               "  Sub/",
                                                               "    deep #6" })
                                        : juce::StringArray ({ "Factory/",
                                                               "  alpha #1",
                                                               "  beta #2",
                                                               "Loose #3",
                                                               "Talents/",
                                                               "User/",
                                                               "  notes #4",
                                                               "  Sub/",
                                                               "    deep #5" });
    EXPECT_EQ (describeMenu (bar.createPresetsMenu()), expected);
    const int count = caseSensitive ? 6 : 5;
    ASSERT_EQ (model.getPresetFiles().size(), count);
    EXPECT_EQ (model.getPresetFiles()[count - 3], presets ("Loose.txt"));
    EXPECT_EQ (model.getPresetFiles()[count - 1], presets ("User/Sub/deep.preset"));
    EXPECT_EQ (bar.getLabelText(), "No Preset Loaded");
}

TEST_F (PresetModelFixture, DropDownMenuRecreatesFoldersAndOffersFavouritesAndFileEntries)
{
    const auto factory = writePreset ("Factory/Warm.preset");
    auto& bar = createBar();
    presets ("User").deleteRecursively();

    EXPECT_EQ (describeMenu (bar.createDropDownMenu()),
               juce::StringArray ({ "Factory/",
                                    "  Warm #1",
                                    "Talents/",
                                    "User/",
                                    "---",
                                    "Load Preset From... #-1",
                                    "Save Preset #-2",
                                    "Save Preset As... #-3" }));
    EXPECT_TRUE (presets ("User").isDirectory());

    // A factory preset cannot be saved over; as a favourite it shows up in its own sub-menu.
    bar.handleMenuResult (1);
    bar.favouriteButton.button.setToggleState (true, juce::dontSendNotification);
    bar.favouriteButton.button.onClick();

    const auto lines = describeMenu (bar.createDropDownMenu());
    EXPECT_TRUE (lines.contains ("Save Preset #-2 (disabled)"));
    EXPECT_EQ (lines.indexOf ("Favourites/") + 1, lines.indexOf ("  Warm #" + juce::String (Bar::favouriteIdBase)));
    EXPECT_TRUE (model.isReadOnly());
}

//==============================================================================
TEST_F (PresetModelFixture, FavouritesAreOrderedNaturallyWhileTheMenuIsPlainText)
{
    writePreset ("User/Tone 2.preset");
    writePreset ("User/Tone 10.preset");
    auto& bar = createBar();
    EXPECT_EQ (describeMenu (bar.createPresetsMenu()).joinIntoString ("|"),
               "Factory/|Talents/|User/|  Tone 10 #1|  Tone 2 #2");

    const auto toggleFavourite = [&bar] (bool on)
    {
        bar.favouriteButton.button.setToggleState (on, juce::dontSendNotification);
        bar.favouriteButton.button.onClick();
    };

    // Without a current preset the star does nothing.
    EXPECT_FALSE (bar.favouriteButton.button.isToggleable());
    bar.favouriteButton.button.onClick();
    EXPECT_TRUE (model.getFavourites().isEmpty());

    bar.handleMenuResult (1);
    EXPECT_TRUE (bar.favouriteButton.button.isToggleable());
    toggleFavourite (true);
    bar.handleMenuResult (2);
    EXPECT_FALSE (bar.favouriteButton.button.getToggleState());
    toggleFavourite (true);

    const juce::StringArray expected ({ "User/Tone 2.preset", "User/Tone 10.preset" });
    EXPECT_EQ (model.getFavourites(), expected);
    EXPECT_EQ (describeMenu (bar.createFavouritesMenu()).joinIntoString ("|"),
               "Tone 2 #1073741823|Tone 10 #1073741824");

    // The file keeps the same order and a new bar reads it back.
    const auto stored = juce::JSON::parse (settings.folder.getChildFile ("FavouritePresets.ov"));
    ASSERT_TRUE (stored.isArray());
    EXPECT_EQ (stored[0].toString(), expected[0]);
    EXPECT_EQ (stored[1].toString(), expected[1]);
    VantorraCoilvoxAudioProcessor second;
    second.getPresetModel().setSettingsFolder (settings.folder);
    EXPECT_EQ (second.getPresetModel().getFavourites(), expected);

    toggleFavourite (false);
    EXPECT_EQ (model.getFavourites(), juce::StringArray ("User/Tone 10.preset"));
    EXPECT_EQ (juce::JSON::parse (settings.folder.getChildFile ("FavouritePresets.ov")).size(), 1);
}

TEST_F (PresetModelFixture, FavouritesFileKeepsOnlyStringsNamingExistingFiles)
{
    touch (presets ("User/x.preset"));
    touch (settings / "outside.preset");
    const auto file = settings / "FavouritePresets.ov";

    const std::pair<const char*, juce::StringArray> cases[] = {
        { R"([42, {"a": 1}, null, "User/missing.preset", "User/x.preset", "Factory", "../outside.preset", "User/x.preset"])",
          juce::StringArray ({ "../outside.preset", "User/x.preset" }) },
        { R"({"User/x.preset": true})", {} },
        { R"("User/x.preset")", {} },
        { "not json", {} },
        { "[]", {} },
    };

    for (const auto& [content, expected] : cases)
    {
        file.replaceWithText (content);
        EXPECT_EQ (openModel().getFavourites(), expected) << content;
    }

    // Brackets nested beyond what the parser may recurse into read as no favourites, not as a crash.
    file.replaceWithText ("[\"User/x.preset\", " + juce::String::repeatedString ("[", 1000000));
    EXPECT_TRUE (openModel().getFavourites().isEmpty());

    file.deleteFile();
    EXPECT_TRUE (openModel().getFavourites().isEmpty());
}

//==============================================================================
TEST_F (PresetModelFixture, ArrowsStepThroughAllPresets)
{
    for (const auto* name : { "User/A.preset", "User/B.preset", "User/C.preset" })
        writePreset (name);

    auto& bar = createBar();
    EXPECT_FALSE (bar.isPreviousEnabled());

    // With no current preset the next step is the first preset.
    model.stepNext();
    EXPECT_EQ (model.getPresetName(), "A");
    EXPECT_FALSE (bar.isPreviousEnabled());
    EXPECT_TRUE (bar.isNextEnabled());

    model.stepNext();
    model.stepNext();
    EXPECT_EQ (model.getPresetName(), "C");
    EXPECT_TRUE (bar.isPreviousEnabled());
    EXPECT_FALSE (bar.isNextEnabled());

    model.stepNext();
    EXPECT_EQ (model.getPresetName(), "C");
    model.stepPrevious();
    EXPECT_EQ (model.getPresetName(), "B");
}

TEST_F (PresetModelFixture, ArrowsWalkTheFavouritesAndLeaveThemBackwardsAtTheFirst)
{
    for (const auto* name : { "User/A.preset", "User/B.preset", "User/C.preset" })
        writePreset (name);

    (settings / "FavouritePresets.ov").replaceWithText (R"(["User/A.preset", "User/B.preset"])");
    auto& bar = createBar();

    bar.handleMenuResult (Bar::favouriteIdBase);
    EXPECT_TRUE (model.isInFavouritesMode());
    EXPECT_EQ (model.getPresetName(), "A");
    EXPECT_TRUE (bar.isPreviousEnabled());
    EXPECT_TRUE (bar.isNextEnabled());

    model.stepNext();
    EXPECT_EQ (model.getPresetName(), "B");
    EXPECT_FALSE (bar.isNextEnabled());

    model.stepPrevious();
    model.stepPrevious();
    EXPECT_FALSE (model.isInFavouritesMode());
    EXPECT_EQ (model.getPresetName(), "C");
    EXPECT_FALSE (bar.isNextEnabled());

    // Any plain menu choice leaves favourites mode too.
    bar.handleMenuResult (Bar::favouriteIdBase + 1);
    bar.handleMenuResult (1);
    EXPECT_FALSE (model.isInFavouritesMode());
}

//==============================================================================
TEST_F (PresetModelFixture, ChangedMarkAppearsOncePerLoadAndASaveClearsIt)
{
    const auto clean = writePreset ("User/Clean.preset");
    auto& bar = createBar();

    model.loadPreset (clean);
    pumpMessages();
    EXPECT_EQ (bar.getLabelText(), "Clean");
    EXPECT_FALSE (model.isChanged());

    const auto before = modelChanges;

    // A change from another thread, as host automation would make it.
    std::thread automation ([this] { setPlain (ids::decay, 5.0f); });
    automation.join();
    pumpMessages();
    EXPECT_EQ (bar.getLabelText(), "Clean *");
    EXPECT_TRUE (model.isChanged());
    EXPECT_EQ (modelChanges, before + 1);

    setPlain (ids::decay, 6.0f);
    pumpMessages();
    EXPECT_EQ (modelChanges, before + 1);

    model.savePreset (clean);
    pumpMessages();
    EXPECT_EQ (bar.getLabelText(), "Clean");
    EXPECT_FALSE (model.isChanged());

    setPlain (ids::tone, 20.0f);
    pumpMessages();
    EXPECT_EQ (bar.getLabelText(), "Clean *");

    // A restored mark (restored with the state) survives until the next load.
    model.loadPreset (clean);
    pumpMessages();
    EXPECT_EQ (bar.getLabelText(), "Clean");
    EXPECT_TRUE (shownMessages.empty());
}

TEST_F (PresetModelFixture, WithNoEditorTheModelNoticesAMoveAndTheStateChunkCarriesTheMark)
{
    const auto clean = writePreset ("User/Clean.preset");
    const auto storedInfo = [this]
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        const auto xml = StateChunk::parse (chunk.getData(), chunk.getSize());
        const auto* info = xml != nullptr ? xml->getChildByName (StateChunk::presetInfoType) : nullptr;
        return info != nullptr ? info->getStringAttribute (StateChunk::presetFilePathKey) + "|"
                                     + info->getStringAttribute (StateChunk::presetChangedKey)
                               : juce::String ("none");
    };

    // A processor that never had a preset named saves no preset info, as it always has.
    setPlain (ids::decay, 3.0f);
    pumpMessages();
    EXPECT_EQ (storedInfo(), "none");

    ASSERT_TRUE (model.loadPreset (clean));
    pumpMessages();
    EXPECT_EQ (storedInfo(), clean.getFullPathName() + "|0");

    std::thread automation ([this] { setPlain (ids::tone, 12.0f); });
    automation.join();
    pumpMessages();
    EXPECT_TRUE (model.isChanged());
    EXPECT_EQ (storedInfo(), clean.getFullPathName() + "|1");

    // A fresh instance restored from that chunk names the same preset, marked, and its own restore
    // does not count as a move.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    VantorraCoilvoxAudioProcessor fresh;
    fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpMessages();
    EXPECT_EQ (fresh.getPresetModel().getPresetFilePath(), clean.getFullPathName());
    EXPECT_TRUE (fresh.getPresetModel().isChanged());

    model.loadPreset (clean);
    chunk.reset();
    processor.getStateInformation (chunk);
    fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpMessages();
    EXPECT_FALSE (fresh.getPresetModel().isChanged());
}

TEST_F (PresetModelFixture, AmplifierPresetIsRefusedWhileTheHiddenSectionIsLocked)
{
    setPlain (ids::amp, 1.0f);
    const auto amped = writePreset ("User/Amped.preset");
    setPlain (ids::amp, 0.0f);
    const auto plainFile = writePreset ("User/Plain.preset");

    auto& bar = createBar();
    model.loadPreset (plainFile);
    setPlain (ids::decay, -5.0f);
    pumpMessages();
    ASSERT_EQ (bar.getLabelText(), "Plain *");

    model.loadPreset (amped);
    pumpMessages();
    EXPECT_EQ (blockedCount, 1);
    EXPECT_EQ (plain (ids::amp), 0.0f);
    EXPECT_EQ (plain (ids::decay), -5.0f);
    EXPECT_EQ (model.getPresetFilePath(), plainFile.getFullPathName());
    EXPECT_EQ (bar.getLabelText(), "Plain *");
    EXPECT_TRUE (shownMessages.empty());

    processor.getSessionState().setHiddenSectionUnlocked (true);
    model.loadPreset (amped);
    EXPECT_EQ (blockedCount, 1);
    EXPECT_EQ (plain (ids::amp), 1.0f);
    EXPECT_EQ (bar.getLabelText(), "Amped");
}

TEST_F (PresetModelFixture, ARepeatedOrOtherwiseNamedAmplifierNodeCannotSwitchItOnWhileLocked)
{
    // The lock reads the last "PARAM" element of the ID; the restore has to apply exactly that one.
    const char* cases[] = {
        R"(<params><PARAM id="AMP" value="1"/><PARAM id="AMP" value="0"/></params>)",
        R"(<params><OTHER id="AMP" value="1"/><PARAM id="AMP" value="0"/></params>)",
        R"(<params><PARAM id="AMP" value="0.6"/></params>)",
        R"(<params><PARAM id="AMP" value=" 9"/></params>)",
        R"(<params><OTHER id="AMP" value="1"/><PARAM id="WIDTH" value="150"/></params>)",
    };

    openModel();

    for (const auto* xml : cases)
    {
        const juce::String text (xml);
        juce::MemoryOutputStream chunk;
        chunk.write ("VC2!", 4);
        chunk.writeInt ((int) text.getNumBytesAsUTF8());
        chunk << text;
        const auto file = presets ("User/Crafted.preset");
        file.replaceWithData (chunk.getData(), chunk.getDataSize());

        model.loadPreset (file);
        pumpMessages();
        EXPECT_EQ (plain (ids::amp), 0.0f) << xml;
        EXPECT_EQ (model.getPresetFilePath(), file.getFullPathName()) << xml;
    }

    EXPECT_EQ (plain (ids::width), 150.0f);
}

TEST_F (PresetModelFixture, LoadingKeepsTheEditorView)
{
    processor.getSessionState().setView (View::hiddenBody);
    setPlain (ids::tone, 40.0f);
    const auto file = writePreset ("User/View.preset");
    processor.getSessionState().setView (View::advanced);
    setPlain (ids::tone, -30.0f);

    openModel().loadPreset (file);

    EXPECT_EQ (processor.getSessionState().getView(), View::advanced);
    EXPECT_EQ (plain (ids::tone), 40.0f);
}

//==============================================================================
TEST_F (PresetModelFixture, SavingWritesExactlyTheStateChunkAndListsTheNewFile)
{
    auto& bar = createBar();
    setPlain (ids::width, 150.0f);
    const auto file = presets ("User/New Sound.preset");

    // The chunk as it is when saving; the new name is stored in the state only after that.
    juce::MemoryBlock expected, written;
    processor.getStateInformation (expected);
    model.savePreset (file);

    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, expected);
    EXPECT_TRUE (model.getPresetFiles().contains (file));
    EXPECT_EQ (bar.getLabelText(), "New Sound");
    EXPECT_FALSE (model.isReadOnly());
    EXPECT_TRUE (shownMessages.empty());
    EXPECT_EQ (TemporaryFolder::fileNamesIn (presets ("User")), juce::StringArray ("New Sound.preset"));
}

TEST_F (PresetModelFixture, FailuresShowTheirMessagesAndChangeNothing)
{
    const auto good = writePreset ("User/Good.preset");
    openModel();
    model.loadPreset (good);
    setPlain (ids::decay, 4.0f);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto broken = touch (presets ("User/Broken.preset"), "not a preset");
    const auto truncated = presets ("User/Truncated.preset");
    truncated.replaceWithData (chunk.getData(), chunk.getSize() - 20);
    const auto missing = presets ("User/Gone.preset");

    // Files the processor could not restore are refused like missing ones, not made current.
    for (const auto& file : { missing, broken, truncated })
    {
        shownMessages.clear();
        model.loadPreset (file);
        ASSERT_EQ (shownMessages.size(), 1u) << file.getFileName();
        EXPECT_EQ (shownMessages[0].first, "Unable to load preset");
        EXPECT_EQ (shownMessages[0].second,
                   "Unable to load the following preset: \"" + file.getFullPathName()
                       + "\" - please make sure the preset file exists on your disk.");
        EXPECT_EQ (model.getPresetFilePath(), good.getFullPathName());
        EXPECT_EQ (plain (ids::decay), 4.0f);
    }

    const auto folderInTheWay = presets ("User/Folder.preset");
    folderInTheWay.createDirectory();
    shownMessages.clear();
    model.savePreset (folderInTheWay);
    ASSERT_EQ (shownMessages.size(), 1u);
    EXPECT_EQ (shownMessages[0].first, "Unable to save preset");
    EXPECT_EQ (shownMessages[0].second,
               "Unable to save the following preset: \"" + folderInTheWay.getFullPathName()
                   + "\" - please make sure the specified location is valid.");
    EXPECT_EQ (model.getPresetFilePath(), good.getFullPathName());

    // Saving outside "User" warns but writes all the same.
    const auto outside = presets ("Factory/Mine.preset");
    shownMessages.clear();
    model.savePreset (outside);
    ASSERT_EQ (shownMessages.size(), 1u);
    EXPECT_EQ (shownMessages[0].first, "Warning");
    EXPECT_EQ (shownMessages[0].second,
               "Custom presets will not be available unless saved in the \"User\" directory: \""
                   + outside.getFullPathName() + "\"");
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_EQ (model.getPresetFilePath(), outside.getFullPathName());
}

TEST_F (PresetModelFixture, FailedSaveKeepsTheOldFile)
{
    if (! ScopedFileSizeLimit::available)
        GTEST_SKIP() << "no way to fill the disk for one process here";

    const auto file = touch (presets ("User/Keep.preset"), "old preset");
    openModel();

    {
        const ScopedFileSizeLimit diskFull (16);
        model.savePreset (file);
    }

    ASSERT_EQ (shownMessages.size(), 1u);
    EXPECT_EQ (shownMessages[0].first, "Unable to save preset");
    EXPECT_EQ (file.loadFileAsString(), "old preset");
    EXPECT_EQ (TemporaryFolder::fileNamesIn (presets ("User")), juce::StringArray ("Keep.preset"));
    EXPECT_FALSE (model.hasPreset());
}

//==============================================================================
TEST_F (PresetModelFixture, LayoutFollowsTheBarSizeAndPaintsWithoutImages)
{
    auto& bar = createBar();

    bar.setBounds (0, 0, 1094, 108);
    EXPECT_EQ (bar.favouriteButton.getBounds(), juce::Rectangle<int> (24, 24, 92, 60));
    EXPECT_EQ (bar.previousButton.getBounds(), juce::Rectangle<int> (986, 20, 76, 27));
    EXPECT_EQ (bar.nextButton.getBounds(), juce::Rectangle<int> (986, 59, 76, 27));
    EXPECT_EQ (bar.nameLabel.getBounds(), juce::Rectangle<int> (164, 0, 766, 108));
    EXPECT_EQ (bar.favouriteButton.button.getBounds(), juce::Rectangle<int> (0, 0, 92, 60));

    // Tiny sizes clamp at zero instead of producing negative sizes; painting needs no images.
    for (const auto& size : { juce::Point<int> (100, 20), juce::Point<int> (0, 0), juce::Point<int> (300, 50) })
    {
        bar.setSize (size.x, size.y);

        for (auto* child : bar.getChildren())
            EXPECT_GE (child->getWidth(), 0);

        if (size.x > 0)
            bar.createComponentSnapshot (bar.getLocalBounds());
    }
}

//==============================================================================
// Windows users' folders often carry their names, in any script; every save goes through wide paths
// and replaces the file it saved a moment ago.
TEST_F (PresetModelFixture, SavesTwiceInARowUnderAUserFolderWithLettersOutsideAscii)
{
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    const auto folder = settings / utf8 (u8"Jürgen Пользователь/Application Support/Orvalen/VantorraCoilvox");
    model.setSettingsFolder (folder);

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settingsFile (folder.getChildFile ("Vantorra Coilvox.settings"), options);

    for (const auto width : { 1050, 2100 })
    {
        settingsFile.setValue ("sizeRatio", width);
        EXPECT_TRUE (settingsFile.saveIfNeeded());
        EXPECT_TRUE (OV::StateFiles::writeStateFile (OV::StateFiles::notificationFile,
                                                     OV::StateFiles::notificationKey,
                                                     width > 1050,
                                                     folder));
    }

    EXPECT_EQ (
        juce::PropertiesFile (folder.getChildFile ("Vantorra Coilvox.settings"), options).getIntValue ("sizeRatio"),
        2100);
    EXPECT_TRUE ((bool) OV::StateFiles::readStateFlag (OV::StateFiles::notificationFile,
                                                       OV::StateFiles::notificationKey,
                                                       folder));

    const auto preset = folder.getChildFile (utf8 (u8"Presets/User/Ünïcødé Звук.preset"));

    for (const auto width : { 120.0f, 180.0f })
    {
        setPlain (ids::width, width);
        juce::MemoryBlock expected, written;
        processor.getStateInformation (expected);
        EXPECT_TRUE (model.savePreset (preset));
        ASSERT_TRUE (preset.loadFileAsData (written));
        EXPECT_EQ (written, expected);
        // Marked a favourite and unmarked again: the favourites file is written each time.
        model.setCurrentFavourite (true);
        EXPECT_TRUE (model.isCurrentFavourite());
        model.setCurrentFavourite (width < 150.0f ? false : true);
    }

    EXPECT_TRUE (shownMessages.empty());
    EXPECT_EQ (OV::PresetFiles::readFavourites (folder), juce::StringArray (utf8 (u8"User/Ünïcødé Звук.preset")));
    EXPECT_EQ (TemporaryFolder::fileNamesIn (folder.getChildFile ("Presets/User")),
               juce::StringArray (utf8 (u8"Ünïcødé Звук.preset")));
}

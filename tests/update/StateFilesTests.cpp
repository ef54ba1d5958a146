/*
 * Tests the small JSON state files: how StateFiles writes, reads back, rewrites and deletes one
 * key in a settings folder; how BoundedJson limits nesting and reads numbers of any length; and
 * how SafeFileWriter keeps the old file when a write fails and writes through a symbolic link.
 * Each test works in its own TemporaryFolder, and the write-failure test uses ScopedFileSizeLimit
 * so that writes past a few bytes fail.
 */
#include "update/TemporaryFolder.h"

#include "update/BoundedJson.h"
#include "update/SafeFileWriter.h"
#include "update/StateFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using OV::StateFiles;

TEST (StateFiles, FirstWriteCreatesTheFolderChainAndReadsBack)
{
    TemporaryFolder temp;
    const auto settings = temp / "Application Support/Orvalen/VantorraCoilvox";

    // Nothing exists yet, so the read is void; the write that follows must create every missing
    // folder in the chain.
    EXPECT_TRUE (StateFiles::readStateFlag (StateFiles::sectionFile, StateFiles::sectionKey, settings).isVoid());
    EXPECT_TRUE (StateFiles::writeStateFile (StateFiles::sectionFile, StateFiles::sectionKey, "quintaloop", settings));

    EXPECT_EQ (StateFiles::readStateFlag (StateFiles::sectionFile, StateFiles::sectionKey, settings).toString(),
               "quintaloop");
    // One key only, in the framework's multi-line layout.
    EXPECT_EQ (settings.getChildFile ("Section.ov").loadFileAsString(), "{\r\n  \"password\": \"quintaloop\"\r\n}");
}

TEST (StateFiles, AnythingButAnObjectWithTheKeyReadsAsNothing)
{
    TemporaryFolder temp;
    const auto file = temp / StateFiles::notificationFile;

    // Each pair is the file's content and whether the flag reads as true; an array, a bare value,
    // non-JSON text, an empty file, an object without the key and an unterminated object all read
    // as void.
    const std::pair<const char*, bool> cases[] = {
        { "[true]", false },
        { "true", false },
        { "not json at all", false },
        { "", false },
        { "{\"other\": true}", false },
        { "{\"notification_menu_show\": true", false },
        { "{\"notification_menu_show\": true}", true },
    };

    for (const auto& [content, expected] : cases)
    {
        file.replaceWithText (content);
        const auto value =
            StateFiles::readStateFlag (StateFiles::notificationFile, StateFiles::notificationKey, temp.folder);
        // Both the bool conversion and isVoid are checked, so a void result is not mistaken for a
        // stored false.
        EXPECT_EQ ((bool) value, expected) << content;
        EXPECT_EQ (value.isVoid(), ! expected) << content;
    }

    // Nesting beyond what the parser may recurse into reads as nothing instead of exhausting the stack.
    file.replaceWithText ("{\"notification_menu_show\": " + juce::String::repeatedString ("[", 1000000));
    EXPECT_TRUE (
        StateFiles::readStateFlag (StateFiles::notificationFile, StateFiles::notificationKey, temp.folder).isVoid());
}

TEST (BoundedJson, CountsNestingOutsideStringsAsTheParserReadsThem)
{
    // Expected depth per text: brackets inside double- or single-quoted strings, escaped quotes
    // included, are not counted, and closers without openers do not pull the count below zero, so
    // "]]]][" still reads 1.
    const std::pair<const char*, int> cases[] = {
        { "[]", 1 },
        { R"({"a": [1, {"b": []}]})", 4 },
        { R"(["[[[", '{{{', "\"[["])", 1 },
        { "]]]][", 1 },
    };

    for (const auto& [text, depth] : cases)
        EXPECT_EQ (OV::BoundedJson::nestingDepth (text), depth) << text;

    // One level past maximumDepth is refused as void, while stripping the outer pair leaves
    // exactly maximumDepth levels, which still parse as an array.
    const auto deep = juce::String::repeatedString ("[", OV::BoundedJson::maximumDepth + 1)
                      + juce::String::repeatedString ("]", OV::BoundedJson::maximumDepth + 1);
    EXPECT_TRUE (OV::BoundedJson::parse (deep).isVoid());
    EXPECT_TRUE (OV::BoundedJson::parse (deep.substring (1, deep.length() - 1)).isArray());
}

TEST (BoundedJson, ReadsEveryValidNumberWithoutOverflow)
{
    // Numbers of any length are valid JSON: a build number or a timestamp in a version document must
    // not make it unreadable. Those the parser's integers cannot hold are read as doubles.
    const std::pair<const char*, double> numbers[] = {
        { "0", 0.0 },
        { "-17", -17.0 },
        { "123456789", 123456789.0 },
        { "1234567890", 1234567890.0 },
        { "20261213093000", 20261213093000.0 },
        { "123456789012345678", 123456789012345678.0 },
        { "12345678901234567890", 12345678901234567890.0 },
        { "-98765432109876543210987654321", -98765432109876543210987654321.0 },
        { "1e9", 1.0e9 },
        { "2.5E-3", 2.5e-3 },
        { "12345678901234567890.5e2", 12345678901234567890.5e2 },
        { "1e0000000000000000005", 1.0e5 },
        { "4246e888928889244", std::numeric_limits<double>::infinity() },
        { "-1e99999999999", -std::numeric_limits<double>::infinity() },
        { "1e-99999999999", 0.0 },
        { "0.0000000000000000000000000000001", 1.0e-31 },
    };

    // Each number sits in an object beside a string member, so the rest of the document is shown
    // to survive; infinities are compared exactly, finite values within a relative 1e-15.
    for (const auto& [number, expected] : numbers)
    {
        const auto document = OV::BoundedJson::parse (juce::String (R"({"linux": "1.2.3", "build": )") + number + "}");
        ASSERT_TRUE (document.isObject()) << number;
        EXPECT_EQ (document["linux"].toString(), "1.2.3") << number;
        const double value = document["build"];

        if (std::isinf (expected))
            EXPECT_EQ (value, expected) << number;
        else
            EXPECT_NEAR (value, expected, std::abs (expected) * 1.0e-15) << number;
    }

    // An 18-digit integer fits in 64 bits and stays an integer instead of becoming a double.
    EXPECT_TRUE (OV::BoundedJson::parse ("[123456789012345678]")[0].isInt64());
    EXPECT_EQ ((int) OV::BoundedJson::parse ("[123456789, 1e9]")[0], 123456789);

    // text that is not JSON stays refused, long digit runs or not
    for (const auto* text :
         { "[12345678901234567890x]",
           "[1.2.3]",
           "[1e]",
           "[1-2]",
           "[123456789012345678901234.5.6]",
           "[4246e88892888914-]", // a long exponent inside a broken number (found by the fuzz target)
           "{" })
        EXPECT_TRUE (OV::BoundedJson::parse (text).isVoid()) << text;

    // digits inside strings are left alone
    EXPECT_EQ (OV::BoundedJson::parse (R"(["12345678901234567890123"])")[0].toString(), "12345678901234567890123");
}

TEST (StateFiles, FolderInPlaceOfTheFileReadsAsNothingAndIsNotReplaced)
{
    TemporaryFolder temp;
    const auto folder = temp / StateFiles::notificationFile;
    // A directory occupies the state file's name; reading, writing and deleting must each leave it
    // in place.
    folder.createDirectory();

    EXPECT_TRUE (
        StateFiles::readStateFlag (StateFiles::notificationFile, StateFiles::notificationKey, temp.folder).isVoid());
    EXPECT_FALSE (
        StateFiles::writeStateFile (StateFiles::notificationFile, StateFiles::notificationKey, true, temp.folder));
    StateFiles::deleteStateFile (StateFiles::notificationFile, StateFiles::notificationKey, temp.folder);

    EXPECT_TRUE (folder.isDirectory());
    // fileNamesIn lists files only, so an empty list means no temporary file was left beside the
    // directory.
    EXPECT_TRUE (TemporaryFolder::fileNamesIn (temp.folder).isEmpty());
}

TEST (StateFiles, RewriteReplacesTheWholeContent)
{
    TemporaryFolder temp;
    const auto file = temp / StateFiles::notificationFile;
    // A longer file with an extra key, so a rewrite that only overwrote the start would leave
    // trailing bytes behind.
    file.replaceWithText ("{\"notification_menu_show\": true, \"padding\": \"" + juce::String::repeatedString ("x", 500)
                          + "\"}");

    ASSERT_TRUE (
        StateFiles::writeStateFile (StateFiles::notificationFile, StateFiles::notificationKey, false, temp.folder));

    EXPECT_EQ (file.loadFileAsString(), "{\r\n  \"notification_menu_show\": false\r\n}");
    // Only the state file remains, so the replacement left no temporary file.
    EXPECT_EQ (TemporaryFolder::fileNamesIn (temp.folder), juce::StringArray (StateFiles::notificationFile));
}

TEST (StateFiles, DeleteRemovesTheFile)
{
    TemporaryFolder temp;
    StateFiles::writeStateFile (StateFiles::notificationFile, StateFiles::notificationKey, true, temp.folder);

    StateFiles::deleteStateFile (StateFiles::notificationFile, StateFiles::notificationKey, temp.folder);
    EXPECT_FALSE ((temp / StateFiles::notificationFile).exists());

    // Deleting again with nothing there must neither fail nor create anything.
    StateFiles::deleteStateFile (StateFiles::notificationFile, StateFiles::notificationKey, temp.folder);
    EXPECT_FALSE ((temp / StateFiles::notificationFile).exists());
}

//==============================================================================
TEST (SafeFileWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    if (! ScopedFileSizeLimit::available)
        GTEST_SKIP() << "no way to fill the disk for one process here";

    TemporaryFolder temp;
    const auto file = temp / "Section.ov";
    file.replaceWithText ("old content");
    // 64 KiB, far past the 16-byte limit set below.
    const juce::String big = juce::String::repeatedString ("y", 64 * 1024);

    {
        // Both a write larger than the stream's buffer and one that fails only when the buffer is flushed.
        const ScopedFileSizeLimit diskFull (16);
        EXPECT_FALSE (OV::SafeFileWriter::replaceContent (file, big));
        EXPECT_FALSE (OV::SafeFileWriter::replaceContent (file, juce::String::repeatedString ("z", 100)));
        EXPECT_FALSE (StateFiles::writeStateFile ("Section.ov", "password", big, temp.folder));
    }

    // Every failed attempt left the original bytes and no extra file.
    EXPECT_EQ (file.loadFileAsString(), "old content");
    EXPECT_EQ (TemporaryFolder::fileNamesIn (temp.folder), juce::StringArray ("Section.ov"));

    // With the limit restored by the guard's destructor, the same write now succeeds.
    EXPECT_TRUE (OV::SafeFileWriter::replaceContent (file, big));
    EXPECT_EQ (file.loadFileAsString(), big);
}

TEST (SafeFileWriter, ASymbolicLinkKeepsPointingAtTheRewrittenFile)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
    TemporaryFolder temp;
    const auto real = temp / "real.ov";
    real.replaceWithText ("old");
    const auto link = temp / "link.ov";
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    // Writing through the link must change its target rather than replace the link with a regular
    // file.
    ASSERT_TRUE (OV::SafeFileWriter::replaceContent (link, juce::String ("new")));

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "new");
}

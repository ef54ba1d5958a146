/*
 * Checks how installed-file lookup derives preset and documentation folders from a binary's path:
 * on Windows beside an unpacked binary or in the installer's folder, elsewhere under the install
 * prefix worked out from where the binary lies. A folder is reported only once it exists, so the
 * tests create folders inside a TemporaryFolder and compare before and after; the Windows install
 * folder is the one exception, compared against this machine's real location.
 */
#include "update/InstalledFiles.h"
#include "update/TemporaryFolder.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
TEST (InstalledFiles, TheInstallerFolderOrTheFoldersBesideTheBinaryHoldThePresetsAndPages)
{
    TemporaryFolder root;
    // A folder name with non-ASCII letters in two scripts, so the lookup is exercised on Unicode
    // paths; nothing under it exists until created below.
    const auto folder = juce::String (juce::CharPointer_UTF8 (u8"Ünïcode Плагины/VantorraCoilvox"));
    // Unpacked from the zip: the Standalone app or the renderer with the folders beside it.
    const auto unpacked = root / (folder + "/coilvox-render.exe");
    ASSERT_TRUE ((root / (folder + "/Presets")).createDirectory());
    EXPECT_EQ (OV::InstalledFiles::systemPresetsFolder (unpacked), root / (folder + "/Presets"));
    // Empty before its folder is created, showing that the lookup checks existence rather than
    // just building a path.
    EXPECT_EQ (OV::InstalledFiles::documentationFolder (unpacked), juce::File());
    ASSERT_TRUE ((root / (folder + "/Documentation")).createDirectory());
    EXPECT_EQ (OV::InstalledFiles::documentationFolder (unpacked), root / (folder + "/Documentation"));

    // The VST3 in Common Files reads the installer's folder, and nothing where none is installed.
    const auto vst3 = root / "Common Files/VST3/VantorraCoilvox.vst3/Contents/x86_64-win/VantorraCoilvox.vst3";
    const auto installed = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                               .getChildFile (OV::InstalledFiles::windowsInstallPath);
    EXPECT_EQ (OV::InstalledFiles::windowsInstallFolder (vst3), installed);
    // The expectation depends on the machine: Presets counts only where the program really is
    // installed on this system.
    EXPECT_EQ (OV::InstalledFiles::systemPresetsFolder (vst3),
               installed.getChildFile ("Presets").isDirectory() ? installed.getChildFile ("Presets") : juce::File());
}

TEST (InstalledFiles, TheRunningBinaryIsThisTestProgram)
{
    const auto binary = OV::InstalledFiles::runningBinary();
    EXPECT_TRUE (binary.existsAsFile());
    EXPECT_EQ (binary, juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}
#else
TEST (InstalledFiles, ThePrefixIsWhereTheBinaryIsInstalled)
{
    struct Case
    {
        const char* binary;
        const char* prefix; // empty: outside any prefix
    };

    // Each case pairs a binary path with its expected prefix: system trees such as /usr and a
    // staged /tmp/root/usr/local give the folder above bin or lib, while per-user plug-in folders
    // and a build tree give none.
    for (const auto& c :
         { Case{ "/usr/bin/coilvox-render", "/usr" },
           Case{ "/usr/lib/lv2/VantorraCoilvox.lv2/VantorraCoilvox.so", "/usr" },
           Case{ "/usr/lib/vst3/VantorraCoilvox.vst3/Contents/x86_64-linux/VantorraCoilvox.so", "/usr" },
           Case{ "/tmp/root/usr/local/lib/lv2/VantorraCoilvox.lv2/VantorraCoilvox.so", "/tmp/root/usr/local" },
           Case{ "/home/u/.lv2/VantorraCoilvox.lv2/VantorraCoilvox.so", "" },
           Case{ "/home/u/.vst3/VantorraCoilvox.vst3/Contents/x86_64-linux/VantorraCoilvox.so", "" },
           Case{ "/work/build/VantorraCoilvox_artefacts/Release/Standalone/VantorraCoilvox", "" } })
    {
        SCOPED_TRACE (c.binary);
        // An empty prefix string maps to a default File, the value returned for a binary outside
        // any prefix.
        EXPECT_EQ (OV::InstalledFiles::prefixOf (juce::File (c.binary)),
                   *c.prefix ? juce::File (c.prefix) : juce::File());
    }
}

TEST (InstalledFiles, FoldersInstalledWithTheBinaryAreFoundOnlyWhenTheyExist)
{
    TemporaryFolder root;
    const auto binary = root / "usr/lib/lv2/VantorraCoilvox.lv2/VantorraCoilvox.so";
    // Before the share folders exist, both lookups return an empty File.
    EXPECT_EQ (OV::InstalledFiles::systemPresetsFolder (binary), juce::File());
    EXPECT_EQ (OV::InstalledFiles::documentationFolder (binary), juce::File());

    ASSERT_TRUE ((root / "usr/share/vantorra-coilvox/Presets").createDirectory());
    ASSERT_TRUE ((root / "usr/share/doc/vantorra-coilvox").createDirectory());
    EXPECT_EQ (OV::InstalledFiles::systemPresetsFolder (binary), root / "usr/share/vantorra-coilvox/Presets");
    EXPECT_EQ (OV::InstalledFiles::documentationFolder (binary), root / "usr/share/doc/vantorra-coilvox");

    // A copy in the user's plug-in folder reads no system files, even where a system copy exists.
    EXPECT_EQ (OV::InstalledFiles::systemPresetsFolder (juce::File ("/home/u/.lv2/X.lv2/X.so")), juce::File());
}

TEST (InstalledFiles, TheRunningBinaryIsThisTestProgram)
{
    const auto binary = OV::InstalledFiles::runningBinary();
    EXPECT_TRUE (binary.existsAsFile());
    // Compared by file name only, since /proc/self/exe resolves to the running test executable.
    EXPECT_EQ (binary.getFileName(), juce::File ("/proc/self/exe").getLinkedTarget().getFileName());
}
#endif

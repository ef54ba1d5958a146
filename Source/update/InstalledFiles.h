#pragma once

#include <juce_core/juce_core.h>

namespace OV
{
/** The files installed with the running binary below its prefix, as the Debian package lays them
    out: the factory and artist presets in <prefix>/share/vantorra-coilvox/Presets and the manual and
    hints pages in <prefix>/share/doc/vantorra-coilvox. The prefix is where the binary lies
    (<prefix>/bin/..., <prefix>/lib/...), so an installation unpacked below another root finds its own
    files, and a copy outside any prefix (in ~/.lv2 or ~/.vst3, or a build folder) finds none: each
    copy reads the files that came with it. On Windows the installer puts them in
    <Program Files>/Orvalen/VantorraCoilvox/{Presets,Documentation}, beside the Standalone app; a
    binary with those folders beside it (an unpacked zip) reads its own. Nothing here is created or
    written. Any thread. */
struct InstalledFiles
{
    static constexpr const char* dataFolderName = "vantorra-coilvox";
    static constexpr const char* windowsInstallPath = "Orvalen/VantorraCoilvox";
    static constexpr const char* windowsPresetsFolderName = "Presets";
    static constexpr const char* windowsDocumentationFolderName = "Documentation";

    /** The prefix of a binary below <prefix>/bin or <prefix>/lib (at any depth, as plug-in bundles
        nest), or an empty File when the binary lies below neither. */
    static juce::File prefixOf (const juce::File& binary);

    /** <prefix>/share/vantorra-coilvox/Presets when it exists, else an empty File. */
    static juce::File systemPresetsFolder (const juce::File& binary = runningBinary());

    /** <prefix>/share/doc/vantorra-coilvox when it exists, else an empty File. */
    static juce::File documentationFolder (const juce::File& binary = runningBinary());

#if JUCE_WINDOWS
    /** The folder the installer (or the user, from the zip) put the Standalone app, presets and pages in. */
    static juce::File windowsInstallFolder (const juce::File& binary = runningBinary());
#endif

    /** The plug-in's shared object, or the executable of the Standalone app and the tools. */
    static juce::File runningBinary();
};
} // namespace OV

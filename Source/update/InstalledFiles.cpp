#include "update/InstalledFiles.h"

namespace OV
{
namespace
{
    // Installed folders are only named when they are there: a caller falls back to the next place.
    juce::File ifInstalled (const juce::File& folder) { return folder.isDirectory() ? folder : juce::File(); }

#if ! JUCE_WINDOWS
    juce::File belowPrefix (const juce::File& binary, const juce::String& relative)
    {
        const auto prefix = InstalledFiles::prefixOf (binary);
        return prefix == juce::File() ? juce::File() : ifInstalled (prefix.getChildFile (relative));
    }
#endif
} // namespace

juce::File InstalledFiles::prefixOf (const juce::File& binary)
{
    // lib/ covers the multiarch and plug-in folders below it (lib/lv2/X.lv2/X.so,
    // lib/vst3/X.vst3/Contents/x86_64-linux/X.so).
    for (auto folder = binary.getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
        if (folder.getFileName() == "bin" || folder.getFileName() == "lib")
            return folder.getParentDirectory();

    return {};
}

#if JUCE_WINDOWS
juce::File InstalledFiles::windowsInstallFolder (const juce::File& binary)
{
    // The Standalone app and the renderer lie in the installation folder itself (or in the folder a
    // user unpacked the zip into); the VST3 in Common Files finds the installer's folder.
    const auto besideBinary = binary.getParentDirectory();

    if (besideBinary.getChildFile (windowsPresetsFolderName).isDirectory()
        || besideBinary.getChildFile (windowsDocumentationFolderName).isDirectory())
        return besideBinary;

    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile (windowsInstallPath);
}

juce::File InstalledFiles::systemPresetsFolder (const juce::File& binary)
{
    return ifInstalled (windowsInstallFolder (binary).getChildFile (windowsPresetsFolderName));
}

juce::File InstalledFiles::documentationFolder (const juce::File& binary)
{
    return ifInstalled (windowsInstallFolder (binary).getChildFile (windowsDocumentationFolderName));
}
#else
juce::File InstalledFiles::systemPresetsFolder (const juce::File& binary)
{
    return belowPrefix (binary, juce::String ("share/") + dataFolderName + "/Presets");
}

juce::File InstalledFiles::documentationFolder (const juce::File& binary)
{
    return belowPrefix (binary, juce::String ("share/doc/") + dataFolderName);
}
#endif

juce::File InstalledFiles::runningBinary()
{
    // The framework names the module that holds this code (the plug-in's .so); for an executable
    // started through PATH that name can be a bare one, so the kernel's link stands in.
    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    if (module.existsAsFile())
        return module;

#if JUCE_WINDOWS
    return module;
#else
    return juce::File ("/proc/self/exe").getLinkedTarget();
#endif
}
} // namespace OV

/*
 * Finds the repository root: COILVOX_SOURCE_DIR when it is set and non-empty, else the nearest
 * folder above the executable that holds both presets/Factory and Source.
 */
#include "support/SourceTree.h"

namespace testsupport
{
juce::File sourceTree()
{
    if (const auto root = juce::SystemStats::getEnvironmentVariable ("COILVOX_SOURCE_DIR", {}); root.isNotEmpty())
        return juce::File (root);

    for (auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
         folder != folder.getParentDirectory();
         folder = folder.getParentDirectory())
        if (folder.getChildFile ("presets/Factory").isDirectory() && folder.getChildFile ("Source").isDirectory())
            return folder;

    // An empty File when the walk reaches the filesystem root, where a folder is its own parent,
    // without a match.
    return {};
}
} // namespace testsupport

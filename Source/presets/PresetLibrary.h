#pragma once

#include <juce_core/juce_core.h>

namespace OV
{
/** The preset files of one or more preset trees ("Factory/Dub Spring Throw.preset", ...), found by
    name as a user types it: the file name without extension, with or without its folder, letter case
    ignored. The first tree given wins where two hold the same preset. Any thread; reads the disk once,
    when built. */
class PresetLibrary
{
public:
    struct Entry
    {
        juce::String folder, name;
        juce::File file;
    };

    explicit PresetLibrary (const juce::Array<juce::File>& presetTrees);

    const std::vector<Entry>& getEntries() const { return entries; }

    /** The preset with this name ("Dub Spring Throw" or "Factory/Dub Spring Throw"), or nullptr. */
    const Entry* find (const juce::String& name) const;

    /** Up to maximum names that come close to what was typed, closest first: names containing it,
        contained in it or holding each of its words, then those a few typing mistakes away. */
    juce::StringArray closeMatches (const juce::String& typed, int maximum = 5) const;

    /** Typing mistakes between two texts (insertions, deletions, substitutions), letter case ignored. */
    static int editDistance (const juce::String& a, const juce::String& b);

private:
    std::vector<Entry> entries;
};
} // namespace OV

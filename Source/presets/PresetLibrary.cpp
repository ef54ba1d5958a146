#include "presets/PresetLibrary.h"

#include "presets/PresetFiles.h"

#include <algorithm>

namespace OV
{
PresetLibrary::PresetLibrary (const juce::Array<juce::File>& presetTrees)
{
    for (const auto& tree : presetTrees)
    {
        auto files = tree.findChildFiles (juce::File::findFiles, true, "*.preset");
        files.sort();

        for (const auto& file : files)
        {
            if (PresetFiles::isSkippedName (file.getFileName()))
                continue;

            const auto folder = file.getParentDirectory() == tree
                                    ? juce::String()
                                    : file.getParentDirectory().getRelativePathFrom (tree);
            const auto name = file.getFileNameWithoutExtension();
            const auto same = [&] (const Entry& e)
            { return e.folder.equalsIgnoreCase (folder) && e.name.equalsIgnoreCase (name); };

            if (std::none_of (entries.begin(), entries.end(), same))
                entries.push_back ({ folder, name, file });
        }
    }
}

const PresetLibrary::Entry* PresetLibrary::find (const juce::String& typed) const
{
    const auto wanted = typed.trim();

    for (const auto& e : entries)
        if (e.name.equalsIgnoreCase (wanted) || (e.folder + "/" + e.name).equalsIgnoreCase (wanted))
            return &e;

    return nullptr;
}

juce::StringArray PresetLibrary::closeMatches (const juce::String& typed, int maximum) const
{
    const auto wanted = typed.trim().toLowerCase();
    const auto words = juce::StringArray::fromTokens (wanted, " ", "");
    std::vector<std::pair<int, juce::String>> scored;

    for (const auto& e : entries)
    {
        const auto name = e.name.toLowerCase();
        const auto hasWord = [&name] (const juce::String& word) { return word.isEmpty() || name.contains (word); };
        const bool overlaps =
            wanted.isNotEmpty()
            && (name.contains (wanted) || wanted.contains (name) || std::all_of (words.begin(), words.end(), hasWord));
        const auto distance = overlaps ? 0 : editDistance (name, wanted);

        // A third of the name may be mistyped; beyond that it is a different name.
        if (overlaps || distance <= juce::jmax (2, name.length() / 3))
            scored.push_back ({ distance, e.name });
    }

    std::stable_sort (scored.begin(), scored.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    juce::StringArray result;

    for (const auto& [distance, name] : scored)
        if (result.size() < maximum)
            result.addIfNotAlreadyThere (name);

    return result;
}

int PresetLibrary::editDistance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    std::vector<int> previous ((size_t) y.length() + 1), current (previous.size());

    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = (int) j;

    for (int i = 1; i <= x.length(); ++i)
    {
        current[0] = i;

        for (int j = 1; j <= y.length(); ++j)
            current[(size_t) j] = juce::jmin (previous[(size_t) j] + 1,
                                              current[(size_t) j - 1] + 1,
                                              previous[(size_t) j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1));

        std::swap (previous, current);
    }

    return previous.back();
}
} // namespace OV

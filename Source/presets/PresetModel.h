#pragma once

#include "presets/PresetChangeTracker.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <vector>

class VantorraCoilvoxAudioProcessor;

namespace OV
{
/** The processor's presets: which preset file is current and whether it was changed since it was
    loaded or saved, the favourites, the preset tree for the menu and the arrows, and loading and
    saving. Presets are the processor's state chunk on disk. It lives as long as the processor, so an
    editor that closes and opens again finds everything as it was; the current preset and its mark
    travel in the state chunk as the "previousPresetInfo" child (see StateChunk).

    Message thread only, except restoreIdentity (the processor's state restore, on whichever thread
    the host restores on) and the change tracker (any thread). Listeners are called on the message
    thread. */
class PresetModel : private juce::AsyncUpdater, private juce::ValueTree::Listener
{
public:
    /** Told on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The current preset, its mark, the favourites or the preset tree changed. */
        virtual void presetModelChanged() = 0;

        /** A preset that switches the locked hidden section on was refused; nothing changed. */
        virtual void presetRefusedForHiddenSection() {}

        /** A load or save failed, or a save warns; the texts are for the user. */
        virtual void presetProblem (const juce::String& title, const juce::String& message)
        {
            juce::ignoreUnused (title, message);
        }
    };

    /** A folder of the preset tree with its entries, or a preset file with its place in
        getPresetFiles(). */
    struct TreeEntry
    {
        juce::String name;
        int fileIndex = -1;
        std::vector<TreeEntry> children;

        bool isFolder() const noexcept { return fileIndex < 0; }
    };

    /** Reads nothing from disk until setSettingsFolder or a load asks for it. */
    PresetModel (VantorraCoilvoxAudioProcessor& processor, const juce::File& settingsFolder);
    ~PresetModel() override;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    //==============================================================================
    /** Uses this settings folder from now on: creates missing preset folders, rescans the preset
        tree, reads the favourites and names the current preset again (a file gone since is dropped).
        The preset bar calls it as it opens, so each editor sees the disk as it is then. */
    void setSettingsFolder (const juce::File& folder);

    juce::File getSettingsFolder() const { return settingsFolder; }
    juce::File getPresetsFolder() const;

    /** Creates "Presets" and its "Factory", "Talents" and "User" folders where they are missing. */
    void createFolders() const;

    /** Rescans the preset tree into getTree() and getPresetFiles(). */
    void rescan();

    //==============================================================================
    /** Makes the file the current preset (or clears it when it is not an existing file). */
    void setCurrentPreset (const juce::File& file);

    /** A restored state's preset identity, exactly as stored; parameter moves the restore itself
        made do not mark it. Any thread but the audio thread. */
    void restoreIdentity (const juce::String& path, bool changed);

    bool hasPreset() const noexcept { return presetFound; }
    const juce::String& getPresetFilePath() const noexcept { return presetFilePath; }
    juce::String getPresetName() const;
    bool isChanged() const noexcept { return changed; }

    /** Factory and Talents presets are not saved over. */
    bool isReadOnly() const noexcept { return readOnly; }

    //==============================================================================
    /** Loads a preset file into the processor, keeping the editor view. A missing, unreadable or
        invalid file is refused with a problem report and nothing changes; a preset that needs the
        locked hidden section is refused with presetRefusedForHiddenSection instead. */
    bool loadPreset (const juce::File& file);

    /** Writes the processor's state chunk to the file; the old file stays intact when that fails.
        A file outside "User" is written with a warning. */
    bool savePreset (const juce::File& file);

    /** The editor's unlock state: while locked, presets that switch the hidden section on are refused. */
    void setHiddenSectionUnlocked (bool unlocked) noexcept { hiddenSectionUnlocked = unlocked; }
    bool isHiddenSectionUnlocked() const noexcept { return hiddenSectionUnlocked; }

    //==============================================================================
    const std::vector<TreeEntry>& getTree() const noexcept { return tree; }
    const juce::Array<juce::File>& getPresetFiles() const noexcept { return presetFiles; }

    /** Loads the preset at this place of getPresetFiles() (out of range: refused as a missing file). */
    void loadPresetAt (int index);

    /** The arrows walk the favourites after one was chosen from the favourites, else all presets. */
    void setFavouritesMode (bool on) noexcept { favouritesMode = on; }
    bool isInFavouritesMode() const noexcept { return favouritesMode; }

    bool canStepPrevious() const;
    bool canStepNext() const;
    void stepPrevious();
    void stepNext();

    //==============================================================================
    /** Relative paths below "Presets", in favourites order (see PresetFiles::compareFavourites). */
    const juce::StringArray& getFavourites() const noexcept { return favourites; }

    /** Loads the favourite at this place (out of range: refused as a missing file). */
    void loadFavourite (int index);

    bool isCurrentFavourite() const;

    /** Adds the current preset to the favourites or takes it off, and writes the favourites file;
        nothing without a current preset. */
    void setCurrentFavourite (bool favourite);

private:
    void scanFolder (const juce::File& folder, std::vector<TreeEntry>& entries);
    void updateNavigation();
    void markChanged();
    bool isShippedPreset (const juce::File& file) const;

    /** Stores the identity in the parameter tree, so that the state chunk carries it, and tells the
        listeners. */
    void publish();
    void notifyListeners();
    void reportProblem (const juce::String& title, const juce::String& message);

    /** Calls each listener, skipping those a call before removed. (The framework's ListenerList
        trips GCC's dangling-pointer warning.) */
    void callListeners (const std::function<void (Listener&)>& call);
    void handleAsyncUpdate() override { notifyListeners(); }

    /** A state tree put in place by other means than the processor's restore names its preset too. */
    void valueTreeRedirected (juce::ValueTree& newTree) override;

    VantorraCoilvoxAudioProcessor& processor;
    juce::File settingsFolder;
    PresetChangeTracker tracker;
    juce::Array<Listener*> listeners;

    juce::String presetFilePath, relativePath;
    bool presetFound = false;
    bool changed = false;
    bool readOnly = false;
    bool hiddenSectionUnlocked = false;
    bool favouritesMode = false;

    /** Whether the identity has been named (by a view, a load, a save or a restored chunk); until then
        the state chunk carries no preset info, as a processor that never had an editor always saved. */
    bool identityNamed = false;

    std::vector<TreeEntry> tree;
    juce::Array<juce::File> presetFiles;
    juce::StringArray favourites;
    int currentIndex = -1;
    int favouriteIndex = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetModel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetModel)
};
} // namespace OV

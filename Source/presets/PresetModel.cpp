#include "presets/PresetModel.h"

#include "plugin/SessionOwner.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTrees.h"
#include "update/SafeFileWriter.h"

namespace OV
{
PresetModel::PresetModel (SessionOwner& ownerToUse, const juce::File& settingsFolderToUse)
    : owner (ownerToUse)
    , settingsFolder (settingsFolderToUse)
{
}

bool PresetModel::isShippedPreset (const juce::File& file) const
{
    // The factory and artist banks are replaced by every install, and a system installation's are not
    // the user's to change; only "User" is the user's.
    const auto presets = getPresetsFolder();
    return file.isAChildOf (presets.getChildFile ("Factory")) || file.isAChildOf (presets.getChildFile ("Talents"))
           || PresetTrees::isSystemPreset (PresetTrees::roots (settingsFolder), file);
}

juce::File PresetModel::getPresetsFolder() const { return PresetFiles::presetsFolder (settingsFolder); }

void PresetModel::createFolders() const { PresetFiles::createFolders (settingsFolder); }

void PresetModel::setSettingsFolder (const juce::File& folder)
{
    settingsFolder = folder;
    createFolders();
    rescan();
    favourites = PresetFiles::readFavourites (settingsFolder);

    // A restored path is whatever the chunk held: only an absolute one names a file.
    const auto path = getPresetFilePath();
    setCurrentPreset (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
}

//==============================================================================
void PresetModel::rescan()
{
    tree.clear();
    presetFiles.clear();
    PresetTrees::scan (PresetTrees::roots (settingsFolder), tree, presetFiles);
    notifyListeners();
}

int PresetModel::currentIndex() const
{
    if (! hasPreset())
        return -1;

    const auto path = getPresetFilePath();
    int index = -1;

    for (int i = 0; i < presetFiles.size(); ++i)
        if (presetFiles.getReference (i).getFullPathName() == path)
            index = i;

    return index;
}

int PresetModel::favouriteIndex() const
{
    const auto relative = currentRelativePath();
    return relative.isEmpty() ? -1 : favourites.indexOf (relative);
}

juce::String PresetModel::currentRelativePath() const
{
    return hasPreset()
               ? PresetTrees::relativePath (PresetTrees::roots (settingsFolder), juce::File (getPresetFilePath()))
               : juce::String();
}

//==============================================================================
juce::String PresetModel::getPresetFilePath() const { return owner.getSessionState().getPresetIdentity().path; }

bool PresetModel::hasPreset() const
{
    const auto path = getPresetFilePath();
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

bool PresetModel::isChanged() const { return owner.getSessionState().getPresetIdentity().changed; }

bool PresetModel::isReadOnly() const { return hasPreset() && isShippedPreset (juce::File (getPresetFilePath())); }

bool PresetModel::isHiddenSectionUnlocked() const { return owner.getSessionState().isHiddenSectionUnlocked(); }

juce::String PresetModel::getPresetName() const
{
    return hasPreset() ? juce::File (getPresetFilePath()).getFileNameWithoutExtension() : juce::String();
}

void PresetModel::setCurrentPreset (const juce::File& file)
{
    const bool exists = file != juce::File() && file.existsAsFile();
    nameCurrentPreset (exists ? file.getFullPathName() : juce::String(), isChanged());
}

void PresetModel::nameCurrentPreset (const juce::String& path, bool changed)
{
    owner.getSessionState().setPresetIdentity (path, changed);
    notifyListeners();
}

void PresetModel::callListeners (const std::function<void (Listener&)>& call)
{
    for (auto* listener : juce::Array<Listener*> (listeners))
        if (listeners.contains (listener))
            call (*listener);
}

void PresetModel::reportProblem (const juce::String& title, const juce::String& message)
{
    callListeners ([&] (Listener& l) { l.presetProblem (title, message); });
}

void PresetModel::notifyListeners()
{
    callListeners ([] (Listener& l) { l.presetModelChanged(); });
}

//==============================================================================
bool PresetModel::loadPreset (const juce::File& file)
{
    juce::MemoryBlock content;
    const bool readable =
        file.existsAsFile() && file.loadFileAsData (content) && (juce::int64) content.getSize() == file.getSize();

    enum class Outcome
    {
        loaded,
        refusedForHiddenSection,
        unreadable
    };

    // The check, the restore and the naming are one step for a host that saves meanwhile: it never
    // stores one preset's values under another's name. The listeners hear of it after.
    const auto outcome = [&]
    {
        const auto lock = owner.lockState();

        // A file the owner would silently ignore must not become the current preset.
        if (! readable || ! owner.canRestore (content))
            return Outcome::unreadable;

        if (owner.needsHiddenSection (content) && ! isHiddenSectionUnlocked())
            return Outcome::refusedForHiddenSection;

        // A preset never changes the editor's view.
        auto& session = owner.getSessionState();
        const auto view = session.getView();
        owner.replaceState (content.getData(), (int) content.getSize());
        session.setView (view);
        session.setPresetIdentity (file.getFullPathName(), false);
        return Outcome::loaded;
    }();

    if (outcome == Outcome::loaded)
    {
        notifyListeners();
        return true;
    }

    if (outcome == Outcome::refusedForHiddenSection)
    {
        callListeners ([] (Listener& l) { l.presetRefusedForHiddenSection(); });
        return false;
    }

    reportProblem ("Unable to load preset",
                   "Unable to load the following preset: \"" + file.getFullPathName()
                       + "\" - please make sure the preset file exists on your disk.");
    return false;
}

bool PresetModel::savePreset (const juce::File& file)
{
    if (! file.isAChildOf (getPresetsFolder().getChildFile ("User")))
        reportProblem ("Warning",
                       "Custom presets will not be available unless saved in the \"User\" directory: \""
                           + file.getFullPathName() + "\"");

    juce::MemoryBlock chunk;
    owner.copyState (chunk);

    if (! SafeFileWriter::replaceContent (file, chunk.getData(), chunk.getSize()))
    {
        reportProblem ("Unable to save preset",
                       "Unable to save the following preset: \"" + file.getFullPathName()
                           + "\" - please make sure the specified location is valid.");
        return false;
    }

    rescan();
    nameCurrentPreset (file.getFullPathName(), false);
    return true;
}

//==============================================================================
void PresetModel::loadPresetAt (int index)
{
    loadPreset (juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles[index] : juce::File());
}

bool PresetModel::canStepPrevious() const
{
    if (favouritesMode && favouriteIndex() >= 0)
        return ! presetFiles.isEmpty();

    return currentIndex() > 0;
}

bool PresetModel::canStepNext() const
{
    if (const int favourite = favouriteIndex(); favouritesMode && favourite >= 0)
        return favourite < favourites.size() - 1;

    const int current = currentIndex();
    return current >= 0 && current < presetFiles.size() - 1;
}

void PresetModel::stepPrevious()
{
    const int current = currentIndex();

    if (const int favourite = favouriteIndex(); favouritesMode && favourite >= 0)
    {
        if (favourite > 0)
        {
            loadFavourite (favourite - 1);
        }
        else if (! presetFiles.isEmpty())
        {
            // Backwards past the first favourite: the last of all presets.
            favouritesMode = false;
            loadPreset (presetFiles.getLast());
        }
    }
    else if (current >= 1)
    {
        loadPreset (presetFiles[current - 1]);
    }
}

void PresetModel::stepNext()
{
    const int current = currentIndex();

    if (const int favourite = favouriteIndex(); favouritesMode && favourite >= 0)
    {
        if (favourite + 1 < favourites.size())
            loadFavourite (favourite + 1);
    }
    else if (juce::isPositiveAndBelow (current + 1, presetFiles.size()))
    {
        // With no current preset this is the first one.
        loadPreset (presetFiles[current + 1]);
    }
}

//==============================================================================
void PresetModel::loadFavourite (int index)
{
    loadPreset (juce::isPositiveAndBelow (index, favourites.size())
                    ? PresetTrees::resolve (PresetTrees::roots (settingsFolder), favourites[index])
                    : juce::File());
}

bool PresetModel::isCurrentFavourite() const { return hasPreset() && favourites.contains (currentRelativePath()); }

void PresetModel::setCurrentFavourite (bool favourite)
{
    if (! hasPreset())
        return;

    const auto relative = currentRelativePath();

    if (favourite)
    {
        if (! favourites.contains (relative))
            PresetFiles::insertFavourite (favourites, relative);
    }
    else
    {
        favourites.removeString (relative);
    }

    // A failed write keeps the old file; the list in memory is still right for this session.
    PresetFiles::writeFavourites (settingsFolder, favourites);
    notifyListeners();
}
} // namespace OV

#include "presets/PresetModel.h"

#include "plugin/StateChunk.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"
#include "presets/PresetFiles.h"
#include "update/SafeFileWriter.h"

namespace OV
{
PresetModel::PresetModel (VantorraCoilvoxAudioProcessor& processorToUse, const juce::File& settingsFolderToUse)
    : processor (processorToUse)
    , settingsFolder (settingsFolderToUse)
    , tracker ([this] { markChanged(); })
{
    processor.addListener (&tracker);
    processor.parameters.state.addListener (this);
}

PresetModel::~PresetModel()
{
    processor.parameters.state.removeListener (this);
    processor.removeListener (&tracker);
    cancelPendingUpdate();
}

bool PresetModel::isShippedPreset (const juce::File& file) const
{
    // The factory and artist banks are replaced by every install; only "User" is the user's.
    const auto presets = getPresetsFolder();
    return file.isAChildOf (presets.getChildFile ("Factory")) || file.isAChildOf (presets.getChildFile ("Talents"));
}

juce::File PresetModel::getPresetsFolder() const { return PresetFiles::presetsFolder (settingsFolder); }

void PresetModel::createFolders() const { PresetFiles::createFolders (settingsFolder); }

void PresetModel::setSettingsFolder (const juce::File& folder)
{
    settingsFolder = folder;
    createFolders();
    rescan();
    favourites = PresetFiles::readFavourites (settingsFolder);
    setCurrentPreset (juce::File (presetFilePath));
}

//==============================================================================
void PresetModel::rescan()
{
    tree.clear();
    presetFiles.clear();
    scanFolder (getPresetsFolder(), tree);
    updateNavigation();
    notifyListeners();
}

void PresetModel::scanFolder (const juce::File& folder, std::vector<TreeEntry>& entries)
{
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    std::stable_sort (children.begin(),
                      children.end(),
                      [] (const juce::File& a, const juce::File& b)
                      {
                          const auto byPath = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
                          return byPath != 0 ? byPath < 0 : a.getFullPathName() < b.getFullPathName();
                      });

    for (const auto& child : children)
    {
        if (PresetFiles::isSkippedName (child.getFileName()))
            continue;

        TreeEntry entry;
        entry.name = child.isDirectory() ? child.getFileName() : child.getFileNameWithoutExtension();

        if (child.isDirectory())
        {
            scanFolder (child, entry.children);
        }
        else
        {
            entry.fileIndex = presetFiles.size();
            presetFiles.add (child);
        }

        entries.push_back (std::move (entry));
    }
}

void PresetModel::updateNavigation()
{
    currentIndex = -1;

    for (int i = 0; i < presetFiles.size(); ++i)
        if (presetFiles.getReference (i).getFullPathName() == presetFilePath && presetFound)
            currentIndex = i;

    favouriteIndex = relativePath.isEmpty() ? -1 : favourites.indexOf (relativePath);
}

//==============================================================================
void PresetModel::setCurrentPreset (const juce::File& file)
{
    identityNamed = true;

    if (file == juce::File() || ! file.existsAsFile())
    {
        presetFilePath = {};
        relativePath = {};
        presetFound = false;
        readOnly = false;
    }
    else
    {
        tracker.rearm();

        const auto presets = getPresetsFolder();
        presetFilePath = file.getFullPathName();
        relativePath = PresetFiles::relativePath (presets, file);
        presetFound = true;
        readOnly = isShippedPreset (file);
    }

    updateNavigation();
    publish();
}

void PresetModel::restoreIdentity (const juce::String& path, bool wasChanged)
{
    // The restore has pushed its values to the parameters already; those moves are not the user's.
    tracker.rearm();
    identityNamed = true;
    presetFilePath = path;
    changed = wasChanged;

    const juce::File file (juce::File::isAbsolutePath (path) ? path : juce::String());
    presetFound = file.existsAsFile();
    relativePath = presetFound ? PresetFiles::relativePath (getPresetsFolder(), file) : juce::String();
    readOnly = presetFound && isShippedPreset (file);
    updateNavigation();

    // The restored tree holds the identity already: nothing to store, only to tell.
    if (juce::MessageManager::existsAndIsCurrentThread())
        notifyListeners();
    else
        triggerAsyncUpdate();
}

void PresetModel::valueTreeRedirected (juce::ValueTree& newTree)
{
    const auto info = newTree.getChildWithName (StateChunk::presetInfoType);

    if (! info.isValid())
        return;

    restoreIdentity (info.getProperty (StateChunk::presetFilePathKey, juce::String()).toString(),
                     (bool) info.getProperty (StateChunk::presetChangedKey, false));

    // The framework pushes the restored values to the parameters only after this call (its listener
    // comes later); re-armed from the message queue, the tracker drops the notices those pushes queued.
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PresetModel> (this)]
        {
            if (safe != nullptr)
                safe->tracker.rearm();
        });
}

juce::String PresetModel::getPresetName() const
{
    return presetFound ? juce::File (presetFilePath).getFileNameWithoutExtension() : juce::String();
}

void PresetModel::markChanged()
{
    changed = true;
    publish();
}

void PresetModel::publish()
{
    if (identityNamed)
    {
        auto info = processor.parameters.state.getOrCreateChildWithName (StateChunk::presetInfoType, nullptr);
        info.setProperty (StateChunk::presetFilePathKey, presetFilePath, nullptr);
        info.setProperty (StateChunk::presetChangedKey, changed, nullptr);
    }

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

    // A file the processor would silently ignore must not become the current preset.
    if (readable && PresetFiles::isValidStateChunk (content, processor.parameters.state.getType().toString()))
    {
        if (PresetFiles::usesHiddenFeature (content) && ! hiddenSectionUnlocked)
        {
            callListeners ([] (Listener& l) { l.presetRefusedForHiddenSection(); });
            return false;
        }

        // A preset never changes the editor's view.
        auto& editorState = processor.getEditorState();
        const auto view = editorState.getView();
        processor.setStateInformation (content.getData(), (int) content.getSize());
        editorState.setView (view);

        changed = false;
        setCurrentPreset (file);
        return true;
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
    processor.getStateInformation (chunk);

    if (! SafeFileWriter::replaceContent (file, chunk.getData(), chunk.getSize()))
    {
        reportProblem ("Unable to save preset",
                       "Unable to save the following preset: \"" + file.getFullPathName()
                           + "\" - please make sure the specified location is valid.");
        return false;
    }

    changed = false;
    rescan();
    setCurrentPreset (file);
    return true;
}

//==============================================================================
void PresetModel::loadPresetAt (int index)
{
    loadPreset (juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles[index] : juce::File());
}

bool PresetModel::canStepPrevious() const
{
    if (favouritesMode && favouriteIndex >= 0)
        return ! presetFiles.isEmpty();

    return currentIndex > 0;
}

bool PresetModel::canStepNext() const
{
    if (favouritesMode && favouriteIndex >= 0)
        return favouriteIndex < favourites.size() - 1;

    return currentIndex >= 0 && currentIndex < presetFiles.size() - 1;
}

void PresetModel::stepPrevious()
{
    if (favouritesMode && favouriteIndex >= 0)
    {
        if (favouriteIndex > 0)
        {
            loadFavourite (favouriteIndex - 1);
        }
        else if (! presetFiles.isEmpty())
        {
            // Backwards past the first favourite: the last of all presets.
            favouritesMode = false;
            loadPreset (presetFiles.getLast());
        }
    }
    else if (currentIndex >= 1)
    {
        loadPreset (presetFiles[currentIndex - 1]);
    }
}

void PresetModel::stepNext()
{
    if (favouritesMode && favouriteIndex >= 0)
    {
        if (favouriteIndex + 1 < favourites.size())
            loadFavourite (favouriteIndex + 1);
    }
    else if (juce::isPositiveAndBelow (currentIndex + 1, presetFiles.size()))
    {
        // With no current preset this is the first one.
        loadPreset (presetFiles[currentIndex + 1]);
    }
}

//==============================================================================
void PresetModel::loadFavourite (int index)
{
    loadPreset (juce::isPositiveAndBelow (index, favourites.size())
                    ? getPresetsFolder().getChildFile (favourites[index])
                    : juce::File());
}

bool PresetModel::isCurrentFavourite() const { return presetFound && favourites.contains (relativePath); }

void PresetModel::setCurrentFavourite (bool favourite)
{
    if (! presetFound)
        return;

    if (favourite)
    {
        if (! favourites.contains (relativePath))
            PresetFiles::insertFavourite (favourites, relativePath);
    }
    else
    {
        favourites.removeString (relativePath);
    }

    // A failed write keeps the old file; the list in memory is still right for this session.
    PresetFiles::writeFavourites (settingsFolder, favourites);
    updateNavigation();
    notifyListeners();
}
} // namespace OV

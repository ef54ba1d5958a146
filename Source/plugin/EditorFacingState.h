#pragma once

#include "plugin/View.h"

#include <juce_core/juce_core.h>

/** What the processor keeps for its editor between openings: the view, the preset the preset bar
    names and whether it was changed, and the state chunk as the last editor left it (the next one
    compares against it to see parameters moved while it was closed). The processor owns it and saves
    and restores the view and the preset identity in its state chunk.

    Every function is for the message thread only: the editor, its panels and the preset bar call them
    there. The one other caller is the processor's own getStateInformation and setStateInformation,
    which read and write the view and the preset identity on whichever thread the host saves and
    restores on (VST3 hosts and the Standalone app call them on the message thread; an LV2 host may use
    another non-audio thread). Nothing here is synchronised, and the audio thread never touches it. */
class EditorFacingState
{
public:
    /** Message thread only. */
    View getView() const noexcept { return view; }

    /** Message thread only. */
    void setView (View newView) noexcept { view = newView; }

    /** The full path of the preset file the preset bar names; empty for none. Message thread only. */
    const juce::String& getPresetFilePath() const noexcept { return presetFilePath; }

    /** Message thread only. */
    void setPresetFilePath (const juce::String& path) { presetFilePath = path; }

    /** Whether the named preset was changed since it was loaded or saved. Message thread only. */
    bool isPresetChanged() const noexcept { return presetChanged; }

    /** Message thread only. */
    void setPresetChanged (bool changed) noexcept { presetChanged = changed; }

    /** The state chunk the last editor saw when it closed; empty before any editor closed.
        Message thread only. */
    const juce::MemoryBlock& getStateSnapshot() const noexcept { return stateSnapshot; }

    /** Message thread only. */
    void setStateSnapshot (juce::MemoryBlock snapshot) noexcept { stateSnapshot = std::move (snapshot); }

private:
    View view = View::simple;
    juce::String presetFilePath;
    bool presetChanged = false;
    juce::MemoryBlock stateSnapshot;
};

#pragma once

#include "plugin/View.h"

#include <juce_core/juce_core.h>

/** What the processor keeps for its editor between openings: the view. (The preset the preset bar
    names is the processor's PresetModel.) The processor owns it and saves and restores the view in its
    state chunk.

    Every function is for the message thread only: the editor and its panels call them there. The one
    other caller is the processor's own getStateInformation and setStateInformation, which read and
    write the view on whichever thread the host saves and restores on (VST3 hosts and the Standalone
    app call them on the message thread; an LV2 host may use another non-audio thread). Nothing here is
    synchronised, and the audio thread never touches it. */
class EditorFacingState
{
public:
    /** Message thread only. */
    View getView() const noexcept { return view; }

    /** Message thread only. */
    void setView (View newView) noexcept { view = newView; }

private:
    View view = View::simple;
};

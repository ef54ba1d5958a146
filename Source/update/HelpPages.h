#pragma once

#include <juce_core/juce_core.h>

namespace OV
{
/** The manual and the hints page as installed on the user's machine by scripts/setup.sh, in
    $XDG_DATA_HOME/VantorraCoilvox (~/.local/share/VantorraCoilvox where it is not set). Where a page is
    not installed, its address on the web stands in. Any thread. */
struct HelpPages
{
    static constexpr const char* manualFileName = "manual.html";
    static constexpr const char* hintsFileName = "hints.html";

    /** The folder that holds the installed pages. */
    static juce::File folder();

    /** The installed page's file address, or the web page where the file is missing. */
    static juce::URL manual();
    static juce::URL hints();
};
} // namespace OV

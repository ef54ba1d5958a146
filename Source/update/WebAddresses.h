#pragma once

#include <juce_core/juce_core.h>

namespace OV
{
/** The maker's web addresses, all below one base so that a move of the site is one change. The base
    is set at build time (CMake option COILVOX_UPDATE_BASE_URL) and can be overridden at run time by
    the environment variable of the same name. Any thread. */
struct WebAddresses
{
    static constexpr const char* environmentVariable = "COILVOX_UPDATE_BASE_URL";

    /** The build's base address. */
    static juce::String builtInBase();

    /** The environment's base address when it is an http or https address, else the build's; always
        ends with a slash. */
    static juce::String base();

    static juce::URL versionFile() { return juce::URL (base() + "CVcurrentVersion.json"); }
    static juce::URL downloads() { return juce::URL (base() + "downloads"); }
    /** The manual and hints pages on the web, for an installation without the local pages. */
    static juce::URL manual() { return juce::URL (base() + "manual.html"); }
    static juce::URL hints() { return juce::URL (base() + "hints.html"); }
};
} // namespace OV

#include "update/WebAddresses.h"

#ifndef COILVOX_UPDATE_BASE_URL
    #error "COILVOX_UPDATE_BASE_URL is set by the build (CMakeLists.txt)"
#endif

namespace OV
{
namespace
{
    juce::String withTrailingSlash (const juce::String& address)
    {
        return address.endsWithChar ('/') ? address : address + "/";
    }
} // namespace

juce::String WebAddresses::builtInBase() { return withTrailingSlash (COILVOX_UPDATE_BASE_URL); }

juce::String WebAddresses::base()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (environmentVariable, {}).trim();

    // Anything but a web address (a typo, a path) would only make every request fail: keep the build's.
    if (fromEnvironment.startsWithIgnoreCase ("http://") || fromEnvironment.startsWithIgnoreCase ("https://"))
        return withTrailingSlash (fromEnvironment);

    return builtInBase();
}
} // namespace OV

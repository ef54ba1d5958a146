#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hosting
{
/** The first plug-in the format finds for the file or identifier, instantiated as a host does;
    nothing when none is found, and the framework's message in error when it cannot be created. */
inline std::unique_ptr<juce::AudioPluginInstance> firstPluginInstance (juce::AudioPluginFormat& format,
                                                                       const juce::String& fileOrIdentifier,
                                                                       double sampleRate,
                                                                       int blockSize,
                                                                       juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrIdentifier);

    if (found.isEmpty())
        return {};

    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}
} // namespace hosting

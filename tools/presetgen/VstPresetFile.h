#pragma once

#include <juce_core/juce_core.h>

/** A VST3 preset file (.vstpreset): the format's header with the processor component's class ID, the
    component state as the plug-in's VST3 build saves it, and the chunk list that points at it. Hosts
    list these files in their preset browsers and hand the state to the plug-in's setState. */
class VstPresetFile
{
public:
    /** The class ID of the VST3 component as the framework derives it from the maker and plug-in
        codes, written as the format's 32 hexadecimal digits. */
    static juce::String componentClassId (juce::uint32 manufacturerCode, juce::uint32 pluginCode);

    /** The whole file for a component state. */
    static juce::MemoryBlock build (const juce::String& classId, const juce::MemoryBlock& componentState);
};

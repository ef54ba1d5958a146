#pragma once

#include <juce_core/juce_core.h>

/** An LV2 preset bundle for the plug-in: one pset:Preset per preset with its label and bank ("Factory",
    "Talents"), and as its state the plug-in's state chunk under the key the framework's LV2 build saves
    and restores it with, exactly as an LV2 host stores it in a session. */
class Lv2PresetBundle
{
public:
    explicit Lv2PresetBundle (const juce::String& pluginUri);

    void add (const juce::String& bank,
              const juce::String& name,
              const juce::String& description,
              const juce::MemoryBlock& state);

    /** Writes manifest.ttl and one Turtle file per preset into the folder, replacing what was there. */
    juce::Result write (const juce::File& bundleFolder) const;

    /** A Turtle string literal. */
    static juce::String quoted (const juce::String& text);

private:
    struct Preset
    {
        juce::String bank, name, description, fileName, uri;
        juce::MemoryBlock state;
    };

    juce::String bankUri (const juce::String& bank) const;

    juce::String pluginUri;
    std::vector<Preset> presets;
};

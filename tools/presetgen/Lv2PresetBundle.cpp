#include "Lv2PresetBundle.h"

namespace
{
const char* const prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

/** Letters and digits kept, every other run of characters one hyphen: safe in a URI and a file name. */
juce::String slug (const juce::String& name)
{
    juce::String result;

    for (const auto c : name)
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            result << juce::String::charToString (c);
        else if (result.isNotEmpty() && ! result.endsWithChar ('-'))
            result << "-";
    }

    return result.trimCharactersAtEnd ("-");
}
} // namespace

Lv2PresetBundle::Lv2PresetBundle (const juce::String& uri)
    : pluginUri (uri)
{
}

juce::String Lv2PresetBundle::quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
}

juce::String Lv2PresetBundle::bankUri (const juce::String& bank) const { return pluginUri + "/banks/" + slug (bank); }

void Lv2PresetBundle::add (const juce::String& bank,
                           const juce::String& name,
                           const juce::String& description,
                           const juce::MemoryBlock& state)
{
    const auto id = slug (bank) + "-" + slug (name);
    presets.push_back ({ bank, name, description, id + ".ttl", pluginUri + "/presets/" + id, state });
}

juce::Result Lv2PresetBundle::write (const juce::File& folder) const
{
    // Start clean so that a renamed or removed preset leaves no stale file behind.
    folder.deleteRecursively();

    if (! folder.createDirectory())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    // The manifest names each preset with its label, so hosts can list them without reading further.
    juce::String manifest (prefixes);
    juce::StringArray banks;

    for (const auto& p : presets)
    {
        banks.addIfNotAlreadyThere (p.bank);
        manifest << "<" << p.uri << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (p.name) << " ;\n"
                 << "\trdfs:seeAlso <" << p.fileName << "> .\n\n";
    }

    // The state's one property, named so that hosts and validators know what it holds.
    manifest << "<" << pluginUri << ":StateString>\n"
             << "\ta rdf:Property ;\n"
             << "\trdfs:label \"Plug-in state\" ;\n"
             << "\trdfs:comment \"The plug-in's whole state chunk, as its LV2 build saves and restores it.\" .\n\n";

    for (const auto& bank : banks)
        manifest << "<" << bankUri (bank) << ">\n"
                 << "\ta pset:Bank ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (bank) << " .\n\n";

    if (! folder.getChildFile ("manifest.ttl").replaceWithText (manifest))
        return juce::Result::fail ("cannot write " + folder.getChildFile ("manifest.ttl").getFullPathName());

    for (const auto& p : presets)
    {
        // The framework's LV2 build keeps its whole state in one string property, in its own base-64.
        juce::String text (prefixes);
        text << "<" << p.uri << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << quoted (p.name) << " ;\n";

        if (p.description.isNotEmpty())
            text << "\trdfs:comment " << quoted (p.description) << " ;\n";

        text << "\tpset:bank <" << bankUri (p.bank) << "> ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << pluginUri << ":StateString> " << quoted (p.state.toBase64Encoding()) << "\n"
             << "\t] .\n";

        const auto file = folder.getChildFile (p.fileName);

        if (! file.replaceWithText (text))
            return juce::Result::fail ("cannot write " + file.getFullPathName());
    }

    return juce::Result::ok();
}

// Builds the preset library from its readable sources, in every form a user meets it:
//   <output>/<Folder>/<name>.preset             the preset bar's files, each the state chunk the plug-in saves
//   <output>/vst3/<Folder>/<name>.vstpreset     VST3 preset files for hosts' preset browsers
//   <output>/lv2/VantorraCoilvox-presets.lv2/   an LV2 preset bundle, banks "Factory" and "Talents"
//   <output>/lv2-scale-points.txt               labelled choices of the integer parameters with texts,
//                                               for the LV2 data's post-build step
// Every preset is put through the real processor, so each is exactly a state the plug-in writes itself.

#include "Lv2PresetBundle.h"
#include "VstPresetFile.h"
#include "plugin/ParameterInfo.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"
#include "presets/PresetSource.h"
#include "update/SafeFileWriter.h"

#include <iostream>

namespace
{
constexpr const char* lv2BundleName = "VantorraCoilvox-presets.lv2";

bool writeFile (const juce::File& target, const juce::MemoryBlock& content)
{
    if (target.getParentDirectory().createDirectory()
        && OV::SafeFileWriter::replaceContent (target, content.getData(), content.getSize()))
        return true;

    std::cerr << "coilvox-presetgen: cannot write " << target.getFullPathName() << "\n";
    return false;
}

/** One line with the parameter ID, one with its scale points, for each integer parameter whose values
    have names; the values are the plain values the parameter takes. */
juce::String scalePoints()
{
    juce::String text;

    for (const auto& info : parameterInfos())
    {
        const auto* p = std::get_if<IntParameterInfo> (&info);

        if (p == nullptr || ! p->toText)
            continue;

        juce::StringArray points;

        for (int value = p->minimum; value <= p->maximum; ++value)
            points.add ("[ rdfs:label " + Lv2PresetBundle::quoted (p->toText (value, 1024)) + " ; rdf:value "
                        + juce::String (value) + ".0 ]");

        text << p->id << "\n\tlv2:scalePoint " << points.joinIntoString (" , ") << "\n";
    }

    return text;
}

int generate (const juce::File& sourceRoot, const juce::File& outputRoot)
{
    VantorraCoilvoxAudioProcessor processor;
    Lv2PresetBundle lv2Presets (JucePlugin_LV2URI);
    const auto classId = VstPresetFile::componentClassId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    int written = 0;

    for (const auto* folderName : { "Factory", "Talents" })
    {
        const auto sourceFolder = sourceRoot.getChildFile (folderName);
        const auto outputFolder = outputRoot.getChildFile (folderName);
        const auto vst3Folder = outputRoot.getChildFile ("vst3").getChildFile (folderName);

        // Start clean so that a renamed or removed source leaves no stale preset behind.
        outputFolder.deleteRecursively();
        vst3Folder.deleteRecursively();

        if (! outputFolder.createDirectory() || ! vst3Folder.createDirectory())
        {
            std::cerr << "coilvox-presetgen: cannot create " << outputFolder.getFullPathName() << "\n";
            return 1;
        }

        auto sources = sourceFolder.findChildFiles (juce::File::findFiles, false, "*.json");
        sources.sort();
        juce::StringArray names;

        for (const auto& source : sources)
        {
            juce::String name;
            juce::MemoryBlock chunk;

            if (const auto result = PresetSource::render (source, processor, name, chunk); result.failed())
            {
                std::cerr << "coilvox-presetgen: " << result.getErrorMessage() << "\n";
                return 1;
            }

            if (names.contains (name, true))
            {
                std::cerr << "coilvox-presetgen: two presets in " << folderName << " are named \"" << name << "\"\n";
                return 1;
            }

            names.add (name);

            if (! writeFile (outputFolder.getChildFile (name + ".preset"), chunk)
                || ! writeFile (vst3Folder.getChildFile (name + ".vstpreset"), VstPresetFile::build (classId, chunk)))
                return 1;

            const auto description = juce::JSON::parse (source.loadFileAsString()).getProperty ("description", {});
            lv2Presets.add (folderName, name, description.toString(), chunk);
            ++written;
        }
    }

    if (const auto result = lv2Presets.write (outputRoot.getChildFile ("lv2").getChildFile (lv2BundleName));
        result.failed())
    {
        std::cerr << "coilvox-presetgen: " << result.getErrorMessage() << "\n";
        return 1;
    }

    const auto points = scalePoints();

    if (! writeFile (outputRoot.getChildFile ("lv2-scale-points.txt"),
                     juce::MemoryBlock (points.toRawUTF8(), points.getNumBytesAsUTF8())))
        return 1;

    std::cout << "coilvox-presetgen: wrote " << written << " presets, as .preset, .vstpreset and LV2 presets, to "
              << outputRoot.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: coilvox-presetgen SOURCE_FOLDER OUTPUT_FOLDER\n"
                     "  SOURCE_FOLDER holds Factory/*.json and Talents/*.json; OUTPUT_FOLDER receives the .preset and\n"
                     "  .vstpreset files, the LV2 preset bundle and the LV2 scale points.\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    return generate (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]));
}

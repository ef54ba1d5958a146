// coilvox-render: runs the plug-in's processor offline over a WAV file.
//
//   coilvox-render in.wav out.wav [--preset NAME|PATH] [ID=value ...] [--block N] [--tail SECONDS]
//   coilvox-render --test-signal out.wav [--preset NAME|PATH] [ID=value ...]
//   coilvox-render --list-presets
//
// Values are plain parameter values (dB, %, Hz, table index); they apply on top of the preset. A value
// outside its parameter's range is clamped, and said so. Prints peak, RMS and latency.

#include "TestPhrase.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"
#include "presets/PresetFiles.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetSource.h"
#include "update/SettingsFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "coilvox-render: " << message << std::endl;
    return 2;
}

juce::String decibels (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 2) + " dBFS" : juce::String ("-inf dBFS");
}

void printUsage()
{
    std::cout
        << "usage: coilvox-render in.wav out.wav [--preset NAME|PATH] [ID=value ...] [--block N] [--tail SECONDS]\n"
           "       coilvox-render --test-signal out.wav [--preset NAME|PATH] [ID=value ...]\n"
           "       coilvox-render --list-presets\n";
}

/** The installed library first (the settings folder's presets, "User" included), then the build's. */
OV::PresetLibrary presetLibrary()
{
    return OV::PresetLibrary (
        { OV::PresetFiles::presetsFolder (OV::settingsFolder()), juce::File (COILVOX_BUILD_PRESET_FOLDER) });
}

int listPresets()
{
    const auto library = presetLibrary();

    for (const auto& e : library.getEntries())
        std::cout << (e.folder.isEmpty() ? juce::String() : e.folder + "/") << e.name << "\t"
                  << e.file.getFullPathName() << "\n";

    if (library.getEntries().empty())
        std::cout << "no presets found: run scripts/setup.sh, or build the target coilvox_factory_presets\n";

    return 0;
}

/** Puts a preset, named or given by path (a .preset file or a preset source .json), into the
    processor. Fails with a message that says what was looked for and what comes close. */
juce::Result applyPreset (const juce::String& nameOrPath, VantorraCoilvoxAudioProcessor& processor)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    auto file = juce::File::isAbsolutePath (nameOrPath) || nameOrPath.containsChar ('/') ? cwd.getChildFile (nameOrPath)
                                                                                         : juce::File();

    if (! file.existsAsFile())
    {
        const auto library = presetLibrary();

        if (const auto* entry = library.find (nameOrPath))
        {
            file = entry->file;
        }
        else if (cwd.getChildFile (nameOrPath).existsAsFile())
        {
            file = cwd.getChildFile (nameOrPath);
        }
        else
        {
            const auto close = library.closeMatches (nameOrPath);
            auto message = "no preset named \"" + nameOrPath + "\" and no such file";

            if (! close.isEmpty())
                message << ". Close matches: \"" << close.joinIntoString ("\", \"") << "\"";
            else if (library.getEntries().empty())
                message << ". No presets are installed or built: run scripts/setup.sh";

            return juce::Result::fail (message + " (--list-presets lists them all)");
        }
    }

    if (file.hasFileExtension ("json"))
    {
        juce::String name;
        juce::MemoryBlock chunk;

        if (const auto rendered = PresetSource::render (file, processor, name, chunk); rendered.failed())
            return rendered;

        std::cout << "preset \"" << name << "\" from " << file.getFullPathName() << "\n";
        return juce::Result::ok();
    }

    juce::MemoryBlock chunk;

    if (! file.loadFileAsData (chunk)
        || ! OV::PresetFiles::isValidStateChunk (chunk, processor.parameters.state.getType().toString()))
        return juce::Result::fail (file.getFullPathName() + " is not a preset of this plug-in");

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    std::cout << "preset \"" << file.getFileNameWithoutExtension() << "\" from " << file.getFullPathName() << "\n";
    return juce::Result::ok();
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        printUsage();
        return args.isEmpty() ? 2 : 0;
    }

    if (args.contains ("--list-presets"))
        return listPresets();

    int blockSize = 512;
    double tailSeconds = 2.0;
    bool testSignal = false;
    juce::String preset;
    juce::StringArray files, assignments;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--block" && i + 1 < args.size())
            blockSize = args[++i].getIntValue();
        else if (args[i] == "--tail" && i + 1 < args.size())
            tailSeconds = args[++i].getDoubleValue();
        else if (args[i] == "--preset" && i + 1 < args.size())
            preset = args[++i];
        else if (args[i] == "--test-signal")
            testSignal = true;
        else if (args[i].startsWith ("--"))
            return fail ("unknown option " + args[i] + " (--help lists them)");
        else if (args[i].contains ("="))
            assignments.add (args[i]);
        else
            files.add (args[i]);
    }

    if (blockSize < 1 || blockSize > 65536)
        return fail ("the block size must be between 1 and 65536");

    if (files.size() != (testSignal ? 1 : 2))
    {
        printUsage();
        return 2;
    }

    // input
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> input;

    if (testSignal)
    {
        input = TestPhrase::make (sampleRate);
    }
    else
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const juce::File inFile = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));

        if (reader == nullptr)
            return fail ("cannot read " + inFile.getFullPathName() + " as audio");

        sampleRate = reader->sampleRate;
        input.setSize ((int) juce::jlimit (1u, 2u, reader->numChannels), (int) reader->lengthInSamples);
        reader->read (&input, 0, input.getNumSamples(), 0, true, true);
    }

    const juce::File outFile =
        juce::File::getCurrentWorkingDirectory().getChildFile (files.getReference (files.size() - 1));

    // processor, prepared like a host does, rendering offline
    VantorraCoilvoxAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.setPlayConfigDetails (input.getNumChannels(), 2, sampleRate, blockSize);

    if (preset.isNotEmpty())
        if (const auto applied = applyPreset (preset, processor); applied.failed())
            return fail (applied.getErrorMessage());

    for (const auto& assignment : assignments)
    {
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = processor.parameters.getParameter (id);

        if (parameter == nullptr)
            return fail ("unknown parameter " + id);

        if (! valueText.containsOnly ("0123456789.-+eE") || valueText.isEmpty())
            return fail ("the value of " + id + " must be a plain number, not \"" + valueText + "\"");

        // The parameter would clamp silently; the user should know the render differs from the request.
        const auto range = parameter->getNormalisableRange();
        const auto requested = valueText.getFloatValue();
        const auto value = juce::jlimit (range.start, range.end, requested);

        if (value != requested)
            std::cerr << "coilvox-render: " << id << "=" << valueText << " is outside " << range.start << " to "
                      << range.end << "; clamped to " << value << std::endl;

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // What the render uses, so that a preset and the values given on top of it can be checked.
    juce::StringArray settings;

    for (auto* p : processor.getParameters())
    {
        const auto* ranged = static_cast<juce::RangedAudioParameter*> (p);

        if (ranged->getValue() != ranged->getDefaultValue())
            settings.add (ranged->getParameterID() + "=" + juce::String (ranged->convertFrom0to1 (ranged->getValue())));
    }

    std::cout << "settings: "
              << (settings.isEmpty() ? juce::String ("all at their defaults") : settings.joinIntoString (" ")) << "\n";

    processor.prepareToPlay (sampleRate, blockSize);
    const int latency = processor.getLatencySamples();

    juce::AudioBuffer<float> output (2, input.getNumSamples() + (int) (tailSeconds * sampleRate));
    output.clear();

    for (int c = 0; c < 2; ++c)
        output.copyFrom (c, 0, input, juce::jmin (c, input.getNumChannels() - 1), 0, input.getNumSamples());

    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(),
                                        2,
                                        start,
                                        juce::jmin (blockSize, output.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    processor.releaseResources();

    // write to a temporary file first, so a failed write leaves any old file intact
    const juce::TemporaryFile temporary (outFile);
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (temporary.getFile().createOutputStream());

        if (stream == nullptr)
            return fail ("cannot write " + outFile.getFullPathName());

        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

        if (writer == nullptr)
            return fail ("cannot write WAV data");

        stream.release();
        writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot replace " + outFile.getFullPathName());

    float rms = 0.0f;
    for (int c = 0; c < 2; ++c)
        rms = juce::jmax (rms, output.getRMSLevel (c, 0, output.getNumSamples()));

    std::cout << "wrote " << outFile.getFullPathName() << "\n"
              << "  " << output.getNumSamples() << " samples at " << sampleRate << " Hz, 2 channels, 32-bit float\n"
              << "  peak "
              << decibels (juce::jmax (output.getMagnitude (0, 0, output.getNumSamples()),
                                       output.getMagnitude (1, 0, output.getNumSamples())))
              << ", RMS " << decibels (rms) << "\n"
              << "  latency " << latency << " samples (" << juce::String (1000.0 * latency / sampleRate, 2) << " ms)"
              << std::endl;
    return 0;
}

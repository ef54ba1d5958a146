// coilvox-render: runs the plug-in's processor offline over audio files, as a host would. --help
// gives the usage, the exit codes and every setting; README.md and the man page say the same.

#include "ParameterHelp.h"
#include "ProgressLine.h"
#include "RenderJob.h"
#include "RenderOptions.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"
#include "presets/PresetFiles.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetSource.h"
#include "update/InstalledFiles.h"
#include "update/SettingsFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

#if JUCE_WINDOWS
    #include <fcntl.h>
    #include <io.h>
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
    // After windows.h, which it builds on.
    #include <shellapi.h>
#else
    #include <unistd.h>
#endif

namespace
{
/** Exit codes, as --help and the man page list them. */
enum ExitCode
{
    rendered = 0,
    someFailed = 1,
    usageError = 2
};

int usageFailure (const juce::String& message)
{
    std::cerr << "coilvox-render: " << message << std::endl;
    return usageError;
}

void printUsage (std::ostream& out)
{
    // "Usage:" and "or:" are the forms help2man turns into the man page's synopsis.
    out << "Usage: coilvox-render [OPTION...] [ID=VALUE...] IN OUT\n"
           "  or:  coilvox-render [OPTION...] [ID=VALUE...] IN... FOLDER\n"
           "  or:  coilvox-render [OPTION...] [ID=VALUE...] -o FOLDER IN...\n"
           "  or:  coilvox-render --test-signal OUT [OPTION...] [ID=VALUE...]\n"
           "  or:  coilvox-render --list-presets | --help | --version\n";
}

void printHelp()
{
    printUsage (std::cout);
    std::cout << "\n"
                 "Runs the Vantorra Coilvox spring reverb offline over audio files (WAV or AIFF, mono or stereo)\n"
                 "and writes 32-bit float stereo WAV files, with the input's length plus the tail.\n"
                 "IN or OUT may be \"-\" for standard input or output, so the tool fits in a pipe. Several\n"
                 "inputs render into a folder (created if missing) as <name>.wav each, in parallel; a file\n"
                 "that fails is reported and the others still render.\n"
                 "\n"
                 "Options:\n"
                 "  --preset NAME|PATH   start from a preset: a factory, artist or user preset by name\n"
                 "                       (letter case ignored), or a .preset or preset source .json file;\n"
                 "                       ID=VALUE settings apply on top of it\n"
                 "  ID=VALUE             set a parameter to a plain value (dB, %, Hz, ms or the number of a\n"
                 "                       choice, as listed below); a value outside the range is clamped\n"
                 "  -o, --output-dir FOLDER  render every input into FOLDER\n"
                 "  -j, --jobs N         render up to N files at once (default: one per core)\n"
                 "  --block N            block size the processor runs at, 1 to 65536 (default 512)\n"
                 "  --tail SECONDS       time rendered after the input for the reverb to ring out (default 2)\n"
                 "  --test-signal        render the built-in guitar phrase instead of an input file\n"
                 "  --list-presets       list the presets found, with their files\n"
                 "  -h, --help           show this text\n"
                 "  --version            show the version\n"
                 "\n"
                 "A progress line is shown on standard error when it is a terminal and a render takes more\n"
                 "than a second. Messages go to standard output, or to standard error when the audio does.\n"
                 "\n"
                 "Exit status:\n"
                 "  0  every file was rendered\n"
                 "  1  at least one file could not be read, rendered or written (the others were)\n"
                 "  2  the command line was wrong (an unknown option, parameter or preset, a bad value):\n"
                 "     nothing was rendered\n"
                 "\n"
                 "Parameters (ID, name, range, default):\n"
              << ParameterHelp::lines().joinIntoString ("\n") << "\n";
}

/** The user's library first (the settings folder's presets, "User" included), then the presets
    installed for every user, then, for a binary run from its build folder, the build's own. */
OV::PresetLibrary presetLibrary()
{
    juce::Array<juce::File> trees{ OV::PresetFiles::presetsFolder (OV::settingsFolder()) };

    if (const auto system = OV::InstalledFiles::systemPresetsFolder(); system != juce::File())
        trees.add (system);

    if (OV::InstalledFiles::prefixOf (OV::InstalledFiles::runningBinary()) == juce::File())
        trees.add (juce::File (COILVOX_BUILD_PRESET_FOLDER));

    return OV::PresetLibrary (trees);
}

int listPresets()
{
    const auto library = presetLibrary();

    for (const auto& e : library.getEntries())
        std::cout << (e.folder.isEmpty() ? juce::String() : e.folder + "/") << e.name << "\t"
                  << e.file.getFullPathName() << "\n";

    if (library.getEntries().empty())
        std::cout << "no presets found: run scripts/setup.sh, or build the target coilvox_factory_presets\n";

    return rendered;
}

/** Puts a preset, named or given by path (a .preset file or a preset source .json), into the
    processor. Fails with a message that says what was looked for and what comes close. */
juce::Result applyPreset (const juce::String& nameOrPath, VantorraCoilvoxAudioProcessor& processor, std::ostream& info)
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

        info << "preset \"" << name << "\" from " << file.getFullPathName() << "\n";
        return juce::Result::ok();
    }

    juce::MemoryBlock chunk;

    if (! file.loadFileAsData (chunk) || ! processor.canRestore (chunk))
        return juce::Result::fail (file.getFullPathName() + " is not a preset of this plug-in");

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    info << "preset \"" << file.getFileNameWithoutExtension() << "\" from " << file.getFullPathName() << "\n";
    return juce::Result::ok();
}

/** Sets the values given as ID=VALUE; a value outside its range is clamped, and said so. */
juce::Result applyAssignments (const juce::StringArray& assignments, VantorraCoilvoxAudioProcessor& processor)
{
    for (const auto& assignment : assignments)
    {
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = processor.parameters.getParameter (id);

        if (parameter == nullptr)
            return juce::Result::fail ("unknown parameter " + id + " (--help lists them)");

        if (! valueText.containsOnly ("0123456789.-+eE") || ! valueText.containsAnyOf ("0123456789"))
            return juce::Result::fail ("the value of " + id + " must be a plain number, not \"" + valueText + "\"");

        // The parameter would clamp silently; the user should know the render differs from the request.
        const auto range = parameter->getNormalisableRange();
        const auto requested = valueText.getFloatValue();
        const auto value = juce::jlimit (range.start, range.end, requested);

        if (value != requested)
            std::cerr << "coilvox-render: " << id << "=" << valueText << " is outside " << range.start << " to "
                      << range.end << "; clamped to " << value << std::endl;

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    return juce::Result::ok();
}

/** Every parameter that differs from its default, so a preset and the values on top can be checked. */
juce::String settingsText (VantorraCoilvoxAudioProcessor& processor)
{
    juce::StringArray settings;

    for (auto* p : processor.getParameters())
    {
        const auto* ranged = static_cast<juce::RangedAudioParameter*> (p);

        if (ranged->getValue() != ranged->getDefaultValue())
            settings.add (ranged->getParameterID() + "=" + juce::String (ranged->convertFrom0to1 (ranged->getValue())));
    }

    return settings.isEmpty() ? juce::String ("all at their defaults") : settings.joinIntoString (" ");
}

/** The output of each input: in a folder, <name>.wav; alone, the output as given. Two inputs that
    would write the same file are refused before anything renders. */
juce::Result planOutputs (const RenderOptions& options, juce::StringArray& outputs)
{
    if (! options.outputIsFolder)
    {
        outputs.add (options.output);
        return juce::Result::ok();
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options.output);

    if (folder.existsAsFile())
        return juce::Result::fail (options.output + " is a file, not a folder for the outputs");

    for (const auto& input : options.inputs)
    {
        const auto out = folder.getChildFile (
            juce::File::getCurrentWorkingDirectory().getChildFile (input).getFileNameWithoutExtension() + ".wav");

        if (outputs.contains (out.getFullPathName()))
            return juce::Result::fail ("two inputs would both write " + out.getFullPathName());

        outputs.add (out.getFullPathName());
    }

    return juce::Result::ok();
}

/** The arguments as Unicode text: on Windows argv holds the ANSI code page, which loses file names
    in other scripts, so the wide command line is read instead. */
juce::StringArray commandLineArguments ([[maybe_unused]] int argc, [[maybe_unused]] char* argv[])
{
    juce::StringArray args;
#if JUCE_WINDOWS
    int count = 0;

    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add (juce::String (wide[i]));

        LocalFree (wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
#endif
    return args;
}

bool standardOutputIsTerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stdout)) != 0;
#else
    return isatty (STDOUT_FILENO) == 1;
#endif
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;

#if JUCE_WINDOWS
    // Audio through a pipe must not have its line ends translated.
    _setmode (_fileno (stdin), _O_BINARY);
    _setmode (_fileno (stdout), _O_BINARY);
#endif

    auto args = commandLineArguments (argc, argv);

    RenderOptions options;

    if (args.isEmpty())
    {
        printUsage (std::cerr);
        return usageError;
    }

    if (const auto parsed = options.parse (args); parsed.failed())
        return usageFailure (parsed.getErrorMessage());

    switch (options.mode)
    {
        case RenderOptions::Mode::help:
            printHelp();
            return rendered;
        case RenderOptions::Mode::version:
            std::cout << "coilvox-render " << COILVOX_VERSION << "\n";
            return rendered;
        case RenderOptions::Mode::listPresets:
            return listPresets();
        case RenderOptions::Mode::render:
            break;
    }

    const bool audioToStandardOutput = options.output == RenderJob::standardStream;

    if (audioToStandardOutput && standardOutputIsTerminal())
        return usageFailure ("standard output is a terminal: redirect it to a file or a pipe for the audio");

    // Messages give way to the audio on standard output.
    auto& info = audioToStandardOutput ? std::cerr : std::cout;

    juce::StringArray outputs;

    if (const auto planned = planOutputs (options, outputs); planned.failed())
        return usageFailure (planned.getErrorMessage());

    // One processor takes the preset and the values and hands its state to every job, so that each
    // file renders from exactly the same settings and a mistake stops the run before any render.
    RenderJob::Settings settings;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    {
        VantorraCoilvoxAudioProcessor processor;

        if (options.preset.isNotEmpty())
            if (const auto applied = applyPreset (options.preset, processor, info); applied.failed())
                return usageFailure (applied.getErrorMessage());

        if (const auto applied = applyAssignments (options.assignments, processor); applied.failed())
            return usageFailure (applied.getErrorMessage());

        info << "settings: " << settingsText (processor) << std::endl;
        processor.getStateInformation (settings.state);
    }

    if (options.outputIsFolder
        && ! juce::File::getCurrentWorkingDirectory().getChildFile (options.output).createDirectory().wasOk())
    {
        std::cerr << "coilvox-render: cannot create the folder " << options.output << std::endl;
        return someFailed;
    }

    std::vector<std::unique_ptr<RenderJob>> jobs;

    if (options.testSignal)
        jobs.push_back (std::make_unique<RenderJob> (settings, juce::String(), outputs[0]));
    else
        for (int i = 0; i < options.inputs.size(); ++i)
            jobs.push_back (std::make_unique<RenderJob> (settings, options.inputs[i], outputs[i]));

    // Workers take the next file until none is left; the main thread draws the progress line.
    const auto jobCount = (int) jobs.size();
    const int workers = juce::jlimit (1, jobCount, options.jobs > 0 ? options.jobs : RenderOptions::availableCores());
    ProgressLine progress (jobCount, ProgressLine::standardErrorIsTerminal());
    std::atomic<int> next{ 0 }, finished{ 0 }, failed{ 0 };
    std::mutex printing;
    std::vector<std::thread> threads;

    for (int w = 0; w < workers; ++w)
        threads.emplace_back (
            [&]
            {
                for (int index; (index = next.fetch_add (1)) < jobCount;)
                {
                    auto& job = *jobs[(size_t) index];
                    const auto result = job.run ([&progress, index] (float f) { progress.setFraction (index, f); });
                    progress.setFraction (index, 1.0f);

                    const std::lock_guard<std::mutex> lock (printing);
                    progress.finish();

                    if (result.wasOk())
                    {
                        info << job.getSummary() << std::endl;
                    }
                    else
                    {
                        ++failed;
                        std::cerr << "coilvox-render: " << (job.getInput().isEmpty() ? "test phrase" : job.getInput())
                                  << ": " << result.getErrorMessage() << std::endl;
                    }

                    ++finished;
                }
            });

    while (finished.load() < jobCount)
    {
        {
            const std::lock_guard<std::mutex> lock (printing);
            progress.update();
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    for (auto& t : threads)
        t.join();

    progress.finish();

    if (failed.load() > 0)
    {
        if (jobCount > 1)
            std::cerr << "coilvox-render: " << failed.load() << " of " << jobCount << " files failed" << std::endl;

        return someFailed;
    }

    return rendered;
}

#include "RenderOptions.h"

#include <thread>

#if ! JUCE_WINDOWS
    #include <sched.h>
#endif

namespace
{
bool isWholeNumber (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }

bool isNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.-+eE") && text.containsAnyOf ("0123456789");
}
} // namespace

juce::Result RenderOptions::parse (const juce::StringArray& args)
{
    juce::StringArray positional;
    juce::String folder;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto takesValue = [&] (const juce::String& name, juce::String& value)
        {
            if (arg == name && i + 1 < args.size())
            {
                value = args[++i];
                return true;
            }
            return false;
        };
        juce::String value;

        if (arg == "--help" || arg == "-h")
            mode = Mode::help;
        else if (arg == "--version")
            mode = Mode::version;
        else if (arg == "--list-presets")
            mode = Mode::listPresets;
        else if (arg == "--test-signal")
            testSignal = true;
        else if (takesValue ("--preset", preset))
            continue;
        else if (takesValue ("--output-dir", folder) || takesValue ("-o", folder))
            continue;
        else if (takesValue ("--block", value))
        {
            if (! isWholeNumber (value) || value.getIntValue() < 1 || value.getIntValue() > 65536)
                return juce::Result::fail ("the block size must be a whole number from 1 to 65536, not \"" + value
                                           + "\"");
            blockSize = value.getIntValue();
        }
        else if (takesValue ("--tail", value))
        {
            if (! isNumber (value) || value.getDoubleValue() < 0.0 || value.getDoubleValue() > 600.0)
                return juce::Result::fail ("the tail must be from 0 to 600 seconds, not \"" + value + "\"");
            tailSeconds = value.getDoubleValue();
        }
        else if (takesValue ("--jobs", value) || takesValue ("-j", value))
        {
            if (! isWholeNumber (value) || value.getIntValue() < 1 || value.getIntValue() > 256)
                return juce::Result::fail ("--jobs takes a whole number from 1 to 256, not \"" + value + "\"");
            jobs = value.getIntValue();
        }
        else if (arg.startsWith ("-") && arg != "-")
        {
            const juce::StringArray withValues{ "--preset", "--output-dir", "-o", "--block", "--tail", "--jobs", "-j" };
            return juce::Result::fail (withValues.contains (arg) ? arg + " needs a value"
                                                                 : "unknown option " + arg + " (--help lists them)");
        }
        else if (arg.contains ("=") && ! juce::File::getCurrentWorkingDirectory().getChildFile (arg).exists())
            assignments.add (arg);
        else
            positional.add (arg);
    }

    if (mode != Mode::render)
        return juce::Result::ok();

    if (testSignal)
    {
        if (positional.size() != 1 || folder.isNotEmpty())
            return juce::Result::fail ("--test-signal takes one output file");

        output = positional[0];
        return juce::Result::ok();
    }

    // An output folder named with -o, or a last argument that is a folder (as cp takes it): every
    // other name is an input.
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (folder.isEmpty() && positional.size() >= 2 && positional[positional.size() - 1] != "-"
        && (cwd.getChildFile (positional[positional.size() - 1]).isDirectory() || positional.size() > 2))
    {
        folder = positional[positional.size() - 1];
        positional.remove (positional.size() - 1);
    }

    if (folder.isNotEmpty())
    {
        if (positional.isEmpty())
            return juce::Result::fail ("no input files for the output folder " + folder);

        if (positional.contains ("-"))
            return juce::Result::fail ("standard input (\"-\") renders alone: IN OUT, not into a folder");

        inputs = positional;
        output = folder;
        outputIsFolder = true;
        return juce::Result::ok();
    }

    if (positional.size() != 2)
        return juce::Result::fail (positional.isEmpty() ? "no input and output given"
                                                        : "an output file or folder is missing");

    inputs.add (positional[0]);
    output = positional[1];
    return juce::Result::ok();
}

int RenderOptions::availableCores()
{
#if ! JUCE_WINDOWS
    // The cores this process may run on, which a container or taskset may limit.
    cpu_set_t set;

    if (sched_getaffinity (0, sizeof (set), &set) == 0)
        return juce::jmax (1, CPU_COUNT (&set));
#endif

    return juce::jmax (1, (int) std::thread::hardware_concurrency());
}

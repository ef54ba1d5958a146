// coilvox-lv2host: loads the built LV2 bundle through Debian's lilv, as an LV2 host does, and checks
// what such hosts rely on: its parameters and their ranges and choices, processing at two rates with
// blocks of varying size and every parameter automated, bypass through the enabled port, and a state
// saved from one instance and restored into another. Optionally also the version the data gives, the
// labels of named choices, and a preset bundle: its presets listed for the plug-in with label and bank,
// each loaded as hosts load presets, setting exactly the values its source sets.
//
//   coilvox-lv2host BUNDLE_FOLDER PLUGIN_URI PARAMETER_COUNT [--version X.Y.Z]
//                   [--choices ID=LABEL,LABEL,...]... [--presets PRESET_BUNDLE_FOLDER EXPECTED_FILE]
//
// EXPECTED_FILE has one line per preset: bank, label and the source's values (ID=value, space separated),
// separated by tabs. Prints one line per check; exits 1 when one fails.

#include "Lv2Host.h"

#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Output stays a hair below full scale behind the plug-in's limiter.
constexpr float ceiling = 0.9925f;
constexpr auto rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";

int failures = 0;

void check (bool condition, const std::string& what)
{
    std::printf ("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
    if (! condition)
        ++failures;
}

struct ScalePoint
{
    std::string label;
    float value;
};

struct Parameter
{
    std::string uri, label;
    LV2_URID urid = 0;
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
    std::vector<ScalePoint> points;

    /** A value a host could send: one of the choices, or any value in the range. */
    template <typename Random>
    float randomValue (Random& random) const
    {
        if (! points.empty())
            return points[std::uniform_int_distribution<size_t> (0, points.size() - 1) (random)].value;

        return std::uniform_real_distribution<float> (minimum, maximum) (random);
    }

    /** A value other than the default, on the parameter's own grid. */
    float otherValue() const
    {
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            if (it->value != defaultValue)
                return it->value;

        const auto quarter = std::round (minimum + 0.25f * (maximum - minimum));
        return quarter != defaultValue ? quarter : std::round (minimum + 0.75f * (maximum - minimum));
    }
};

float numberOf (LilvWorld* world, const LilvNode* subject, const char* predicate, float fallback)
{
    LilvNode* key = lilv_new_uri (world, predicate);
    LilvNode* value = lilv_world_get (world, subject, key, nullptr);
    const float result = value != nullptr && (lilv_node_is_float (value) || lilv_node_is_int (value))
                             ? lilv_node_as_float (value)
                             : fallback;
    lilv_node_free (value);
    lilv_node_free (key);
    return result;
}

std::string textOf (LilvWorld* world, const LilvNode* subject, const char* predicate)
{
    LilvNode* key = lilv_new_uri (world, predicate);
    LilvNode* value = lilv_world_get (world, subject, key, nullptr);
    std::string result = value != nullptr ? lilv_node_as_string (value) : "";
    lilv_node_free (value);
    lilv_node_free (key);
    return result;
}

std::vector<Parameter> readParameters (LilvWorld* world, const LilvPlugin* plugin, UridMap& urids)
{
    static constexpr auto rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";

    std::vector<Parameter> parameters;
    LilvNode* writable = lilv_new_uri (world, LV2_PATCH__writable);
    LilvNode* scalePoint = lilv_new_uri (world, LV2_CORE__scalePoint);
    LilvNodes* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);

    LILV_FOREACH (nodes, i, nodes)
    {
        const LilvNode* node = lilv_nodes_get (nodes, i);
        Parameter p;
        p.uri = lilv_node_as_uri (node);
        p.urid = urids.map (p.uri);
        p.label = textOf (world, node, rdfsLabel);
        p.minimum = numberOf (world, node, LV2_CORE__minimum, NAN);
        p.maximum = numberOf (world, node, LV2_CORE__maximum, NAN);
        p.defaultValue = numberOf (world, node, LV2_CORE__default, NAN);

        LilvNodes* points = lilv_world_find_nodes (world, node, scalePoint, nullptr);
        LILV_FOREACH (nodes, j, points)
        {
            const LilvNode* point = lilv_nodes_get (points, j);
            p.points.push_back ({ textOf (world, point, rdfsLabel), numberOf (world, point, rdfValue, NAN) });
        }
        lilv_nodes_free (points);

        std::sort (p.points.begin(), p.points.end(), [] (auto& a, auto& b) { return a.value < b.value; });
        parameters.push_back (std::move (p));
    }

    lilv_nodes_free (nodes);
    lilv_node_free (scalePoint);
    lilv_node_free (writable);
    return parameters;
}

void checkParameters (const std::vector<Parameter>& parameters, size_t expectedCount)
{
    check (parameters.size() == expectedCount,
           std::to_string (parameters.size()) + " writable parameters (expected " + std::to_string (expectedCount)
               + ")");

    for (const auto& p : parameters)
    {
        const bool rangeOk = p.minimum < p.maximum && p.defaultValue >= p.minimum && p.defaultValue <= p.maximum;
        bool pointsOk = true, defaultIsAChoice = p.points.empty();

        for (size_t i = 0; i < p.points.size(); ++i)
        {
            const auto& point = p.points[i];
            pointsOk = pointsOk && ! point.label.empty() && point.value >= p.minimum && point.value <= p.maximum
                       && (i == 0 || point.value > p.points[i - 1].value);
            defaultIsAChoice = defaultIsAChoice || point.value == p.defaultValue;
        }

        std::string what = "parameter \"" + p.label + "\" range " + std::to_string (p.minimum) + " to "
                           + std::to_string (p.maximum) + ", default " + std::to_string (p.defaultValue);
        if (! p.points.empty())
            what += ", " + std::to_string (p.points.size()) + " choices from \"" + p.points.front().label
                    + "\" = " + std::to_string (p.points.front().value) + " to \"" + p.points.back().label
                    + "\" = " + std::to_string (p.points.back().value);

        check (! p.label.empty() && rangeOk && pointsOk && defaultIsAChoice, what);
    }
}

/** Two channels of plucked notes, a little apart, about -12 dBFS. */
std::vector<std::vector<float>> pluckedNotes (double sampleRate, int numSamples)
{
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) numSamples));
    const double notes[] = { 110.0, 146.83, 196.0, 246.94 };
    const int spacing = (int) (0.4 * sampleRate);

    for (int n = 0; n < numSamples; ++n)
    {
        const double t = (double) (n % spacing) / sampleRate;
        const double f = notes[(n / spacing) % 4];
        double s = 0.0;
        for (int h = 1; h <= 5; ++h)
            s += std::sin (2.0 * M_PI * f * h * t) * std::exp (-t * (3.0 + 2.0 * h)) / h;
        channels[0][(size_t) n] = (float) (0.2 * s);
        channels[1][(size_t) n] = (float) (0.2 * s * (1.0 - 0.1 * std::sin (2.0 * M_PI * 0.5 * n / sampleRate)));
    }

    return channels;
}

struct RunResult
{
    bool finite = true;
    float peak = 0.0f;
    double sumSquares = 0.0;
};

/** Plays the signal through in blocks of random size; before each block the change function may add
    parameter changes. Output goes to out. */
template <typename Changes>
RunResult play (Lv2Host& host,
                const std::vector<std::vector<float>>& in,
                std::vector<std::vector<float>>& out,
                int maxBlock,
                std::mt19937& random,
                Changes&& changesFor)
{
    RunResult result;
    const int total = (int) in[0].size();
    out.assign (in.size(), std::vector<float> ((size_t) total));

    for (int start = 0; start < total;)
    {
        const int n = std::min (total - start, std::uniform_int_distribution<int> (1, maxBlock) (random));
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
        for (int c = 0; c < host.getNumAudioInputs(); ++c)
            inputs.push_back (in[(size_t) c % in.size()].data() + start);
        for (int c = 0; c < host.getNumAudioOutputs(); ++c)
            outputs.push_back (out[(size_t) c % out.size()].data() + start);

        host.run (inputs, outputs, n, changesFor (start, n));

        for (auto& channel : out)
            for (int i = start; i < start + n; ++i)
            {
                const float x = channel[(size_t) i];
                result.finite = result.finite && std::isfinite (x);
                result.peak = std::max (result.peak, std::abs (x));
                result.sumSquares += (double) x * x;
            }

        start += n;
    }

    return result;
}

void checkProcessing (LilvWorld* world,
                      const LilvPlugin* plugin,
                      UridMap& urids,
                      const std::vector<Parameter>& parameters,
                      double sampleRate)
{
    const std::string at = " at " + std::to_string ((int) sampleRate) + " Hz";
    constexpr int maxBlock = 512;
    Lv2Host host (world, plugin, urids, sampleRate, maxBlock);
    check (host.getError().empty() && host.getNumAudioInputs() >= 1 && host.getNumAudioOutputs() >= 1,
           "instantiated with " + std::to_string (host.getNumAudioInputs()) + " inputs and "
               + std::to_string (host.getNumAudioOutputs()) + " outputs" + at
               + (host.getError().empty() ? "" : ": " + host.getError()));
    if (! host.getError().empty())
        return;

    std::mt19937 random (7);
    std::vector<std::vector<float>> out;
    const auto notes = pluckedNotes (sampleRate, (int) (2.0 * sampleRate));

    const auto plain =
        play (host, notes, out, maxBlock, random, [] (int, int) { return std::vector<Lv2Host::ParameterChange>(); });
    const double rms = std::sqrt (plain.sumSquares / (double) (out.size() * out[0].size()));
    check (plain.finite && plain.peak <= ceiling && rms > 1.0e-3,
           "default settings play: peak " + std::to_string (plain.peak) + ", RMS " + std::to_string (rms) + at);

    // Every block moves one parameter somewhere in its range, choices included, at a random frame.
    size_t changes = 0;
    const auto automated = play (
        host,
        pluckedNotes (sampleRate, (int) (4.0 * sampleRate)),
        out,
        maxBlock,
        random,
        [&] (int, int n)
        {
            const auto& p = parameters[std::uniform_int_distribution<size_t> (0, parameters.size() - 1) (random)];
            ++changes;
            return std::vector<Lv2Host::ParameterChange>{
                { p.urid, p.randomValue (random), (uint32_t) std::uniform_int_distribution<int> (0, n - 1) (random) }
            };
        });
    check (automated.finite && automated.peak <= ceiling,
           std::to_string (changes) + " parameter changes in blocks of 1 to " + std::to_string (maxBlock)
               + " samples stay finite under the ceiling: peak " + std::to_string (automated.peak) + at);

    // Bypassed, the output is the input delayed by exactly the reported latency.
    host.setEnabled (false);
    std::vector<std::vector<float>> noise (2, std::vector<float> ((size_t) sampleRate));
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto& channel : noise)
        for (auto& x : channel)
            x = uniform (random);

    play (host, noise, out, maxBlock, random, [] (int, int) { return std::vector<Lv2Host::ParameterChange>(); });
    const auto latency = (int) host.getLatency();
    float worst = 0.0f;
    for (size_t c = 0; c < std::min<size_t> (2, (size_t) host.getNumAudioOutputs()); ++c)
        for (size_t n = noise[c].size() / 2; n < noise[c].size(); ++n)
            worst = std::max (worst, std::abs (out[c][n] - noise[c][n - (size_t) latency]));
    check (latency > 0 && worst <= 1.0e-6f,
           "bypass delays the input by the reported latency of " + std::to_string (latency)
               + " samples (largest difference " + std::to_string (worst) + ")" + at);
}

void checkStateMoves (LilvWorld* world,
                      const LilvPlugin* plugin,
                      UridMap& urids,
                      const std::vector<Parameter>& parameters)
{
    constexpr double sampleRate = 48000.0;
    constexpr int block = 256;
    std::vector<float> silence (block), sink (block), sink2 (block);
    const std::vector<const float*> in{ silence.data(), silence.data() };
    const std::vector<float*> out{ sink.data(), sink2.data() };

    Lv2Host first (world, plugin, urids, sampleRate, block);
    if (! first.getError().empty())
        return;

    first.run (in, out, block);

    // Every parameter away from its default, the choices at one of their choices.
    std::vector<Lv2Host::ParameterChange> changes;
    for (const auto& p : parameters)
        changes.push_back ({ p.urid, p.otherValue(), 0 });

    first.clearReportedValues();
    for (int i = 0; i < 8; ++i)
        first.run (in, out, block, i == 0 ? changes : std::vector<Lv2Host::ParameterChange>());

    // The plug-in may hold a value back (a switch behind a lock): it says so on its output.
    auto expected = first.getReportedValues();
    for (const auto& change : changes)
        expected.insert ({ change.property, change.value });

    const auto saved = first.saveState();
    check (! saved.empty(), "state saved (" + std::to_string (saved.size()) + " bytes of Turtle)");

    Lv2Host second (world, plugin, urids, sampleRate, block);
    second.run (in, out, block);
    check (second.restoreState (saved), "state restored into a second instance");
    for (int i = 0; i < 8; ++i)
        second.run (in, out, block);

    const auto& reported = second.getReportedValues();
    for (const auto& p : parameters)
    {
        const auto it = reported.find (p.urid);
        const float wanted = expected.at (p.urid);
        const float got = it != reported.end() ? it->second : p.defaultValue;
        check (std::abs (got - wanted) <= 1.0e-3f * (p.maximum - p.minimum),
               "\"" + p.label + "\" restored as " + std::to_string (got) + " (set " + std::to_string (wanted) + ")");
    }

    check (second.saveState() == saved, "the second instance saves the same state");
}

std::vector<std::string> split (const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream (text);
    std::string part;
    while (std::getline (stream, part, separator))
        parts.push_back (part);
    return parts;
}

const Parameter* findParameter (const std::vector<Parameter>& parameters, const std::string& id)
{
    for (const auto& p : parameters)
        if (p.uri.size() > id.size() && p.uri.compare (p.uri.size() - id.size() - 1, std::string::npos, ":" + id) == 0)
            return &p;
    return nullptr;
}

void checkVersion (LilvWorld* world, const LilvPlugin* plugin, const std::string& version)
{
    const auto* uri = lilv_plugin_get_uri (plugin);
    LilvNode* releaseKey = lilv_new_uri (world, "http://usefulinc.com/ns/doap#release");
    LilvNode* release = lilv_world_get (world, uri, releaseKey, nullptr);
    const auto revision = release != nullptr ? textOf (world, release, "http://usefulinc.com/ns/doap#revision") : "";
    const auto parts = split (version, '.');
    const auto minor = numberOf (world, uri, LV2_CORE__minorVersion, -1.0f);
    const auto micro = numberOf (world, uri, LV2_CORE__microVersion, -1.0f);
    check (revision == version && parts.size() == 3 && minor == std::stof (parts[1]) && micro == std::stof (parts[2]),
           "version \"" + revision + "\", minor " + std::to_string ((int) minor) + ", micro "
               + std::to_string ((int) micro) + " (expected " + version + ")");
    lilv_node_free (release);
    lilv_node_free (releaseKey);
}

/** ID=LABEL,LABEL,...: the parameter's choices carry these labels, in order, on every integer of its range. */
void checkChoices (const std::vector<Parameter>& parameters, const std::string& expectation)
{
    const auto id = expectation.substr (0, expectation.find ('='));
    const auto labels = split (expectation.substr (expectation.find ('=') + 1), ',');
    const auto* p = findParameter (parameters, id);
    std::string shown;
    bool matches =
        p != nullptr && p->points.size() == labels.size() && p->maximum - p->minimum + 1.0f == (float) labels.size();

    for (size_t i = 0; p != nullptr && i < p->points.size(); ++i)
    {
        shown += (i > 0 ? ", " : "") + std::to_string ((int) p->points[i].value) + " \"" + p->points[i].label + "\"";
        matches = matches && i < labels.size() && p->points[i].label == labels[i]
                  && p->points[i].value == p->minimum + (float) i;
    }

    check (matches, "choices of " + id + " read as names: " + shown);
}

void checkPresets (LilvWorld* world,
                   const LilvPlugin* plugin,
                   UridMap& urids,
                   const std::vector<Parameter>& parameters,
                   const std::string& bundleFolder,
                   const std::string& expectedFile)
{
    // A bundle is a folder: its URI ends with a slash.
    const auto folder = bundleFolder.empty() || bundleFolder.back() != '/' ? bundleFolder + "/" : bundleFolder;
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, folder.c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
    LilvNode* bankKey = lilv_new_uri (world, LV2_PRESETS__bank);
    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);

    std::map<std::string, const LilvNode*> byLabel;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, preset);
        byLabel[textOf (world, preset, rdfsLabel)] = preset;
    }

    std::ifstream expected (expectedFile);
    std::string line;
    size_t count = 0;

    while (std::getline (expected, line))
    {
        const auto fields = split (line, '\t');
        if (fields.size() < 2)
            continue;

        ++count;
        const auto& bank = fields[0];
        const auto& label = fields[1];
        std::map<std::string, float> values;
        for (const auto& assignment : split (fields.size() > 2 ? fields[2] : "", ' '))
            if (const auto at = assignment.find ('='); at != std::string::npos)
                values[assignment.substr (0, at)] = std::stof (assignment.substr (at + 1));

        const auto found = byLabel.find (label);
        if (found == byLabel.end())
        {
            check (false, "preset \"" + label + "\" listed for the plug-in");
            continue;
        }

        LilvNode* bankNode = lilv_world_get (world, found->second, bankKey, nullptr);
        const auto bankLabel = bankNode != nullptr ? textOf (world, bankNode, rdfsLabel) : "";
        lilv_node_free (bankNode);

        // A fresh instance, playing, then the preset as a host loads it.
        constexpr int block = 256;
        std::vector<float> silence (block), left (block), right (block);
        const std::vector<const float*> in{ silence.data(), silence.data() };
        const std::vector<float*> out{ left.data(), right.data() };
        Lv2Host host (world, plugin, urids, 48000.0, block);
        host.run (in, out, block);
        host.clearReportedValues();
        const bool loaded = host.loadPreset (found->second);
        for (int i = 0; i < 8; ++i)
            host.run (in, out, block);

        // Every value the source sets, and every other one at its default.
        std::string wrong;
        for (const auto& p : parameters)
        {
            const auto id = p.uri.substr (p.uri.rfind (':') + 1);
            const auto it = values.find (id);
            const float wanted = it != values.end() ? it->second : p.defaultValue;
            const auto reported = host.getReportedValues().find (p.urid);
            const float got = reported != host.getReportedValues().end() ? reported->second : p.defaultValue;
            if (std::abs (got - wanted) > 1.0e-3f * (p.maximum - p.minimum))
                wrong += " " + id + "=" + std::to_string (got) + " (wanted " + std::to_string (wanted) + ")";
        }

        check (loaded && bankLabel == bank && wrong.empty(),
               "preset \"" + label + "\" in bank \"" + bankLabel + "\" loads its " + std::to_string (values.size())
                   + " values" + (wrong.empty() ? "" : ":" + wrong));
    }

    check (count > 0 && count == byLabel.size(),
           std::to_string (byLabel.size()) + " presets listed for the plug-in (expected " + std::to_string (count)
               + ")");

    lilv_nodes_free (presets);
    lilv_node_free (bankKey);
    lilv_node_free (presetClass);
    lilv_node_free (bundle);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::fprintf (
            stderr,
            "usage: coilvox-lv2host BUNDLE_FOLDER PLUGIN_URI PARAMETER_COUNT [--version X.Y.Z]\n"
            "                       [--choices ID=LABEL,LABEL,...]... [--presets PRESET_BUNDLE EXPECTED_FILE]\n");
        return 2;
    }

    std::string version, presetBundle, presetExpectations;
    std::vector<std::string> choices;
    for (int i = 4; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--version" && i + 1 < argc)
            version = argv[++i];
        else if (option == "--choices" && i + 1 < argc)
            choices.push_back (argv[++i]);
        else if (option == "--presets" && i + 2 < argc)
        {
            presetBundle = argv[++i];
            presetExpectations = argv[++i];
        }
        else
        {
            std::fprintf (stderr, "coilvox-lv2host: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    LilvWorld* world = lilv_world_new();
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    LilvNode* bundle = lilv_new_file_uri (world, nullptr, folder.c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, argv[2]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);

    check (plugin != nullptr && lilv_plugin_verify (plugin),
           std::string ("bundle holds a valid plug-in <") + argv[2] + ">");

    if (plugin != nullptr)
    {
        UridMap urids;
        const auto parameters = readParameters (world, plugin, urids);
        checkParameters (parameters, (size_t) std::atoi (argv[3]));

        if (! version.empty())
            checkVersion (world, plugin, version);

        for (const auto& expectation : choices)
            checkChoices (parameters, expectation);

        if (! parameters.empty())
        {
            for (const double rate : { 44100.0, 96000.0 })
                checkProcessing (world, plugin, urids, parameters, rate);

            checkStateMoves (world, plugin, urids, parameters);

            if (! presetBundle.empty())
                checkPresets (world, plugin, urids, parameters, presetBundle, presetExpectations);
        }
    }

    lilv_node_free (uri);
    lilv_node_free (bundle);
    lilv_world_free (world);

    std::printf ("%s\n", failures == 0 ? "all checks passed" : (std::to_string (failures) + " checks failed").c_str());
    return failures == 0 ? 0 : 1;
}

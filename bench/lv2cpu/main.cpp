// coilvox-lv2-cpu: the CPU an LV2 plug-in takes to process a recording offline, counted for the whole
// process (user + system, every thread: convolvers and file loaders run beside the audio thread), so
// that our LV2 build and another plug-in can be compared through the same host. bench/compare-lsp.sh
// drives it; see bench/README.md.
//
//   coilvox-lv2-cpu generate FOLDER
//       writes noise.wav (60 s of stereo noise) and ir.wav (a 7 s stereo decaying-noise response)
//   coilvox-lv2-cpu run PLUGIN_URI BLOCK_SIZE INPUT.wav [--control SYMBOL=VALUE]... [--path PROPERTY=FILE]...
//                       [--ready SYMBOL]
//       finds the plug-in on LV2_PATH, sets its control ports and file properties, plays silence until
//       the output control port SYMBOL reads above 0 (a file loaded), then times the input and prints
//       one line: cpu_s=… user_s=… sys_s=… wall_s=… audio_s=… out_rms_db=… [SYMBOL=… ready_after_s=…]

#include "BenchSignals.h"
#include "IrAnalysis.h"
#include "Lv2Host.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Fixed seeds: every run plays, and convolves with, the same samples.
constexpr uint64_t noiseSeed = 20261214;
constexpr uint64_t irSeed = 20261215;
constexpr double noiseSeconds = 60.0;
constexpr double irSeconds = 7.0;

// How long a file property may take to load before the run gives up, in seconds of processed silence.
constexpr double readyTimeoutSeconds = 120.0;
// Silence played after loading, then a pause: start-up work on the plug-ins' own threads (the spring
// and cabinet engines, an impulse response's spectra) ends before the clock starts.
constexpr double settleSeconds = 1.0;
constexpr auto settlePause = std::chrono::seconds (1);

struct CpuTime
{
    double user = 0.0, system = 0.0;
};

CpuTime processCpuTime()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    auto seconds = [] (const timeval& t) { return (double) t.tv_sec + 1.0e-6 * (double) t.tv_usec; };
    return { seconds (usage.ru_utime), seconds (usage.ru_stime) };
}

int generate (const std::string& folder)
{
    const bool written = BenchSignals::write (BenchSignals::noise (noiseSeconds, noiseSeed), folder + "/noise.wav")
                         && BenchSignals::write (BenchSignals::decayingNoise (irSeconds, irSeed), folder + "/ir.wav");
    if (! written)
        std::fprintf (stderr, "coilvox-lv2-cpu: cannot write into %s\n", folder.c_str());
    return written ? 0 : 1;
}

/** Splits NAME=VALUE; false without an equals sign. */
bool splitAssignment (const std::string& text, std::string& name, std::string& value)
{
    const auto at = text.find ('=');
    if (at == std::string::npos || at == 0)
        return false;
    name = text.substr (0, at);
    value = text.substr (at + 1);
    return true;
}

/** Plays blocks of the given channels (one pointer each) through the host. */
void play (Lv2Host& host, std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, int blockSize)
{
    const int total = (int) in[0].size();
    std::vector<const float*> inputs ((size_t) host.getNumAudioInputs());
    std::vector<float*> outputs ((size_t) host.getNumAudioOutputs());

    for (int start = 0; start < total; start += blockSize)
    {
        for (size_t c = 0; c < inputs.size(); ++c)
            inputs[c] = in[c % in.size()].data() + start;
        for (size_t c = 0; c < outputs.size(); ++c)
            outputs[c] = out[c % out.size()].data() + start;

        host.run (inputs, outputs, std::min (blockSize, total - start));
    }
}

int run (int argc, char* argv[])
{
    const std::string uriText = argv[2];
    const int blockSize = std::atoi (argv[3]);
    const std::string inputPath = argv[4];
    std::vector<std::pair<std::string, float>> controls;
    std::vector<std::pair<std::string, std::string>> paths;
    std::string readySymbol;

    for (int i = 5; i < argc; ++i)
    {
        const std::string option = argv[i];
        std::string name, value;
        if (option == "--control" && i + 1 < argc && splitAssignment (argv[i + 1], name, value))
            controls.emplace_back (name, std::stof (value));
        else if (option == "--path" && i + 1 < argc && splitAssignment (argv[i + 1], name, value))
            paths.emplace_back (name, value);
        else if (option == "--ready" && i + 1 < argc)
            readySymbol = argv[i + 1];
        else
        {
            std::fprintf (stderr, "coilvox-lv2-cpu: bad option %s\n", argv[i]);
            return 2;
        }
        ++i;
    }

    IrAnalysis recording;
    if (blockSize <= 0 || ! recording.load (inputPath) || recording.getChannels().empty()
        || (int) recording.getSampleRate() != BenchSignals::sampleRate)
    {
        std::fprintf (stderr,
                      "coilvox-lv2-cpu: need a block size above 0 and a %d Hz WAV file\n",
                      BenchSignals::sampleRate);
        return 2;
    }

    std::vector<std::vector<float>> input;
    for (const auto& channel : recording.getChannels())
        input.emplace_back (channel.begin(), channel.end());
    const auto frames = input[0].size();

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, uriText.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    int status = 0;

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "coilvox-lv2-cpu: <%s> is not on LV2_PATH\n", uriText.c_str());
        status = 1;
    }
    else
    {
        UridMap urids;
        Lv2Host host (world, plugin, urids, BenchSignals::sampleRate, blockSize);

        for (const auto& [symbol, value] : controls)
            if (! host.setControl (symbol, value))
                std::fprintf (stderr, "coilvox-lv2-cpu: no input control port '%s'\n", symbol.c_str());
        for (const auto& [property, file] : paths)
            host.setPath (urids.map (property), file);

        std::vector<std::vector<float>> silence (2, std::vector<float> ((size_t) blockSize));
        std::vector<std::vector<float>> sink (2, std::vector<float> ((size_t) blockSize));
        auto settled = 0.0;
        const auto blockSeconds = (double) blockSize / BenchSignals::sampleRate;

        while (host.getError().empty() && ! readySymbol.empty() && ! (host.getControl (readySymbol) > 0.0f)
               && settled < readyTimeoutSeconds)
        {
            play (host, silence, sink, blockSize);
            settled += blockSeconds;
        }

        if (! host.getError().empty() || settled >= readyTimeoutSeconds)
        {
            std::fprintf (stderr,
                          "coilvox-lv2-cpu: %s\n",
                          host.getError().empty() ? ("'" + readySymbol + "' stayed at 0").c_str()
                                                  : host.getError().c_str());
            status = 1;
        }
        else
        {
            for (double t = 0.0; t < settleSeconds; t += blockSeconds)
                play (host, silence, sink, blockSize);
            std::this_thread::sleep_for (settlePause);

            std::vector<std::vector<float>> output (2, std::vector<float> (frames));
            const auto wallStart = std::chrono::steady_clock::now();
            const auto cpuStart = processCpuTime();
            play (host, input, output, blockSize);
            const auto cpuEnd = processCpuTime();
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;

            double sumSquares = 0.0;
            for (const auto& channel : output)
                for (const float x : channel)
                    sumSquares += (double) x * x;
            const auto rms = std::sqrt (sumSquares / (double) (2 * frames));

            const auto user = cpuEnd.user - cpuStart.user, system = cpuEnd.system - cpuStart.system;
            std::printf ("cpu_s=%.3f user_s=%.3f sys_s=%.3f wall_s=%.3f audio_s=%.1f out_rms_db=%.1f",
                         user + system,
                         user,
                         system,
                         wall.count(),
                         (double) frames / BenchSignals::sampleRate,
                         20.0 * std::log10 (std::max (rms, 1.0e-10)));
            if (! readySymbol.empty())
                std::printf (" %s=%g ready_after_s=%.2f", readySymbol.c_str(), host.getControl (readySymbol), settled);
            // Out before the plug-in is unloaded: a fault while it shuts down leaves the figures intact.
            std::printf ("\n");
            std::fflush (stdout);

            // A plug-in that went silent or blew up was not really measured.
            if (! std::isfinite (rms) || rms < 1.0e-5)
                status = 1;
        }
    }

    lilv_node_free (uri);
    lilv_world_free (world);
    return status;
}
} // namespace

int main (int argc, char* argv[])
{
    const std::string command = argc > 1 ? argv[1] : "";

    if (command == "generate" && argc == 3)
        return generate (argv[2]);

    if (command == "run" && argc >= 5)
        return run (argc, argv);

    std::fprintf (stderr,
                  "usage: coilvox-lv2-cpu generate FOLDER\n"
                  "       coilvox-lv2-cpu run PLUGIN_URI BLOCK_SIZE INPUT.wav [--control SYMBOL=VALUE]...\n"
                  "                           [--path PROPERTY=FILE]... [--ready SYMBOL]\n");
    return 2;
}

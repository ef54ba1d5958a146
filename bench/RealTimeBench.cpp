// The whole processor driven as a live host drives it: 64-sample stereo blocks at 44.1 kHz, each one
// started at its due time on a SCHED_FIFO thread, with the message thread running beside it. Reports the
// distribution of block times, once with every parameter automated and once without, because a host
// drops out on the worst block, not on the mean.
//
//   coilvox_realtime_bench [--seconds S] [--block N] [--only automated|static] [--worst K]
#include "plugin/ParameterInfo.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double warmUpSeconds = 1.0;       // past the first spring response and its crossfade
constexpr int automationIntervalBlocks = 4; // a host's automation lane, thinned to every few blocks
constexpr float automationStep = 0.02f;     // largest step of one move, on the normalised 0 … 1 scale

struct Options
{
    double seconds = 30.0;
    int blockSize = 64;
    bool runAutomated = true, runStatic = true;
    int worstToList = 10;
};

struct BlockTime
{
    double microseconds, cpuMicroseconds; // wall time, and the time the thread really ran
    long index;
};

struct RunResult
{
    std::vector<BlockTime> blocks;
    long lateStarts = 0; // blocks that began a whole period or more after their due time
    bool realTimePriority = false;
    std::string priorityNote;
};

long long nanosecondsOf (const timespec& t) { return (long long) t.tv_sec * 1000000000LL + t.tv_nsec; }

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return nanosecondsOf (now);
}

// Wall time minus this counter is time the guest's scheduler kept the thread off the processor; time a
// virtual machine's host takes away still counts as the thread's.
long long threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return nanosecondsOf (now);
}

void sleepUntil (long long dueNanoseconds)
{
    timespec due{};
    due.tv_sec = (time_t) (dueNanoseconds / 1000000000LL);
    due.tv_nsec = (long) (dueNanoseconds % 1000000000LL);

    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR)
    {
    }
}

/** Asks for SCHED_FIFO as audio servers give their callback threads; says why when refused. */
bool raiseToRealTime (std::string& note)
{
    sched_param param{};
    param.sched_priority = std::max (1, sched_get_priority_max (SCHED_FIFO) - 10);
    const int error = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);

    if (error == 0)
    {
        note = "SCHED_FIFO priority " + std::to_string (param.sched_priority);
        return true;
    }

    note = std::string ("SCHED_FIFO refused (") + std::strerror (error) + "): normal priority";
    return false;
}

/** Moves every parameter of the table by a small random step, as automation lanes on all of them would. */
class Automation
{
public:
    Automation (VantorraCoilvoxAudioProcessor& processor, unsigned seed)
        : rng (seed)
    {
        for (const auto& info : parameterInfos())
            if (auto* parameter = processor.parameters.getParameter (parameterIdOf (info)))
                parameters.push_back (parameter);
    }

    /** Audio thread, before processBlock. */
    void move()
    {
        std::uniform_real_distribution<float> step (-automationStep, automationStep);

        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->getValue() + step (rng)));
    }

    size_t size() const noexcept { return parameters.size(); }

private:
    std::vector<juce::RangedAudioParameter*> parameters;
    std::mt19937 rng;
};

/** Host thread work (creating, preparing and destroying the processor) runs on the message thread. */
template <typename Fn>
void onMessageThread (Fn&& fn)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* context) -> void*
        {
            (*static_cast<Fn*> (context))();
            return nullptr;
        },
        &fn);
}

/** One paced run on the calling thread, which becomes the audio thread. */
RunResult runPaced (const Options& options, bool automate)
{
    std::unique_ptr<VantorraCoilvoxAudioProcessor> processor;
    onMessageThread (
        [&]
        {
            processor = std::make_unique<VantorraCoilvoxAudioProcessor>();
            processor->setPlayConfigDetails (2, 2, sampleRate, options.blockSize);
            processor->prepareToPlay (sampleRate, options.blockSize);
        });

    Automation automation (*processor, 11u);
    RunResult result;
    result.realTimePriority = raiseToRealTime (result.priorityNote);
    const long warmBlocks = (long) (warmUpSeconds * sampleRate / options.blockSize);
    const long measuredBlocks = (long) (options.seconds * sampleRate / options.blockSize);
    result.blocks.reserve ((size_t) measuredBlocks);

    // A second of fresh stereo noise, walked through block by block.
    juce::AudioBuffer<float> source (2, (int) sampleRate), block (2, options.blockSize);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, dist (rng));

    juce::MidiBuffer midi;
    int readPos = 0;
    const auto periodNanoseconds = (long long) (1.0e9 * options.blockSize / sampleRate);
    long long due = monotonicNanoseconds() + periodNanoseconds;

    for (long b = 0; b < warmBlocks + measuredBlocks; ++b)
    {
        sleepUntil (due);

        if (readPos + options.blockSize > source.getNumSamples())
            readPos = 0;
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, readPos, options.blockSize);
        readPos += options.blockSize;

        const long long cpuStart = threadCpuNanoseconds();
        const long long start = monotonicNanoseconds();

        if (automate && b % automationIntervalBlocks == 0)
            automation.move();

        processor->processBlock (block, midi);
        const long long end = monotonicNanoseconds();
        const long long cpuEnd = threadCpuNanoseconds();

        if (b >= warmBlocks)
        {
            result.blocks.push_back (
                { 1.0e-3 * (double) (end - start), 1.0e-3 * (double) (cpuEnd - cpuStart), b - warmBlocks });
            if (start - due >= periodNanoseconds)
                ++result.lateStarts;
        }

        // After an overrun the next block is due at once, as a host's next callback would be.
        due += periodNanoseconds;
    }

    onMessageThread ([&] { processor.reset(); });
    return result;
}

double percentileOf (const std::vector<double>& sorted, double fraction)
{
    return sorted[std::min (sorted.size() - 1, (size_t) (fraction * (double) sorted.size()))];
}

void report (const char* name, const RunResult& result, const Options& options, size_t automatedParameters)
{
    const double periodMicroseconds = 1.0e6 * options.blockSize / sampleRate;
    std::vector<double> wall, cpu;
    double wallSum = 0.0, cpuSum = 0.0;

    for (const auto& b : result.blocks)
    {
        wall.push_back (b.microseconds);
        cpu.push_back (b.cpuMicroseconds);
        wallSum += b.microseconds;
        cpuSum += b.cpuMicroseconds;
    }

    std::sort (wall.begin(), wall.end());
    std::sort (cpu.begin(), cpu.end());
    const auto show = [&] (const char* label, double wallUs, double cpuUs)
    {
        std::printf ("  %-6s %8.1f us  %5.1f %%   on-CPU %8.1f us  %5.1f %%\n",
                     label,
                     wallUs,
                     100.0 * wallUs / periodMicroseconds,
                     cpuUs,
                     100.0 * cpuUs / periodMicroseconds);
    };

    std::printf ("%s (%s; %zu parameters automated; %zu blocks of %d, period %.1f us; %ld late starts)\n",
                 name,
                 result.priorityNote.c_str(),
                 automatedParameters,
                 wall.size(),
                 options.blockSize,
                 periodMicroseconds,
                 result.lateStarts);
    show ("mean", wallSum / (double) wall.size(), cpuSum / (double) cpu.size());
    show ("p99", percentileOf (wall, 0.99), percentileOf (cpu, 0.99));
    show ("p99.9", percentileOf (wall, 0.999), percentileOf (cpu, 0.999));
    show ("max", wall.back(), cpu.back());

    // Work that recurs with the spring tail's frame shows at the same place of every frame, while the
    // scheduler's interruptions fall anywhere: the median of each place over all frames keeps the first
    // and drops the second, so its largest is the worst block the engine itself makes.
    const auto places = (size_t) std::max (1, 8192 / options.blockSize);
    std::vector<std::vector<double>> byPlace (places);

    for (const auto& b : result.blocks)
        byPlace[(size_t) b.index % places].push_back (b.microseconds);

    double worstMedian = 0.0, bestMedian = 1.0e30;
    size_t worstPlace = 0;

    for (size_t place = 0; place < places; ++place)
    {
        auto& times = byPlace[place];

        if (times.empty())
            continue;

        std::sort (times.begin(), times.end());
        const double median = percentileOf (times, 0.5);
        bestMedian = std::min (bestMedian, median);

        if (median > worstMedian)
        {
            worstMedian = median;
            worstPlace = place;
        }
    }

    std::printf ("  frame  median block by place in the frame: %.1f to %.1f us (worst %.1f %% of the period, "
                 "sample %% 8192 = %zu; %zu frames)\n",
                 bestMedian,
                 worstMedian,
                 100.0 * worstMedian / periodMicroseconds,
                 worstPlace * (size_t) options.blockSize,
                 byPlace[0].size());

    // The worst blocks with their place in the spring tail's frame of 8192 samples, which shows at once
    // whether they line up with its boundary.
    auto worst = result.blocks;
    const auto listed = (size_t) std::min<long> (options.worstToList, (long) worst.size());
    std::partial_sort (worst.begin(),
                       worst.begin() + (ptrdiff_t) listed,
                       worst.end(),
                       [] (const BlockTime& a, const BlockTime& b) { return a.microseconds > b.microseconds; });

    for (size_t i = 0; i < listed; ++i)
        std::printf ("  worst %2zu: block %7ld  %8.1f us (on-CPU %6.1f)  sample %% 8192 = %ld\n",
                     i + 1,
                     worst[i].index,
                     worst[i].microseconds,
                     worst[i].cpuMicroseconds,
                     (worst[i].index * options.blockSize) % 8192);
}

Options parse (int argc, char** argv)
{
    Options options;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i], value = argv[i + 1];

        if (key == "--seconds")
            options.seconds = std::max (1.0, std::stod (value));
        else if (key == "--block")
            options.blockSize = std::max (1, std::stoi (value));
        else if (key == "--worst")
            options.worstToList = std::max (0, std::stoi (value));
        else if (key == "--only")
        {
            options.runAutomated = value == "automated";
            options.runStatic = value == "static";
        }
    }

    return options;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto options = parse (argc, argv);

    // The message thread keeps dispatching while the audio runs, as in a host: the parameter tree's
    // timers and the processor's async updates fire beside the audio thread.
    std::thread audio (
        [&]
        {
            if (options.runAutomated)
                report ("automated", runPaced (options, true), options, parameterInfos().size());

            if (options.runStatic)
                report ("static", runPaced (options, false), options, 0);

            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

    juce::MessageManager::getInstance()->runDispatchLoop();
    audio.join();
    return 0;
}

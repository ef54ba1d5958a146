// Idle instances: a number of processors prepared as a host prepares them and then left alone, with the
// message thread dispatching as in a host. Counts the voluntary context switches (each one a sleep that
// ended in a wake-up) of every thread of the process over a window, grouped by thread name, so that a
// thread that wakes on a timer with nothing to do shows up.
//
//   coilvox_idle_wakeups [--instances N] [--seconds S]
#include "plugin/VantorraCoilvoxAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int settleSeconds = 2; // past the first spring response and the cabinet's load

struct ThreadCount
{
    std::string name;
    long long switches = 0;
};

std::string firstLine (const std::filesystem::path& file)
{
    std::ifstream in (file);
    std::string line;
    std::getline (in, line);
    return line;
}

long long voluntarySwitches (const std::filesystem::path& status)
{
    std::ifstream in (status);
    const std::string key = "voluntary_ctxt_switches:";

    for (std::string line; std::getline (in, line);)
        if (line.rfind (key, 0) == 0)
            return std::stoll (line.substr (key.size()));

    return 0;
}

/** Every thread of this process but the caller, by thread id. */
std::map<long, ThreadCount> snapshot()
{
    const long self = (long) syscall (SYS_gettid);
    std::map<long, ThreadCount> threads;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        const long tid = std::stol (task.path().filename().string());

        // Linux keeps 15 characters of a thread's name; longer names are refused and the thread keeps the
        // program's, so the message thread (the process's first) is labelled here.
        const auto name = tid == (long) getpid() ? std::string ("(message thread)") : firstLine (task.path() / "comm");

        if (tid != self)
            threads[tid] = { name, voluntarySwitches (task.path() / "status") };
    }

    return threads;
}

void report (const std::map<long, ThreadCount>& before, const std::map<long, ThreadCount>& after, int seconds)
{
    struct Group
    {
        int threads = 0;
        long long switches = 0;
    };
    std::map<std::string, Group> groups;
    long long total = 0;

    for (const auto& [tid, now] : after)
    {
        const auto earlier = before.find (tid);
        const long long delta = now.switches - (earlier != before.end() ? earlier->second.switches : 0);
        auto& group = groups[now.name];
        ++group.threads;
        group.switches += delta;
        total += delta;
    }

    std::printf ("%-32s %8s %12s %10s\n", "thread", "count", "switches", "per second");

    for (const auto& [name, group] : groups)
        std::printf ("%-32s %8d %12lld %10.1f\n",
                     name.c_str(),
                     group.threads,
                     group.switches,
                     (double) group.switches / seconds);

    std::printf ("%-32s %8zu %12lld %10.1f\n", "all threads", after.size(), total, (double) total / seconds);
}

int parseInt (int argc, char** argv, const char* flag, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], flag) == 0)
            return std::max (1, std::atoi (argv[i + 1]));

    return fallback;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const int instances = parseInt (argc, argv, "--instances", 16);
    const int seconds = parseInt (argc, argv, "--seconds", 10);

    std::vector<std::unique_ptr<VantorraCoilvoxAudioProcessor>> processors;

    for (int i = 0; i < instances; ++i)
    {
        auto& processor = *processors.emplace_back (std::make_unique<VantorraCoilvoxAudioProcessor>());
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    std::thread counter (
        [&]
        {
            std::this_thread::sleep_for (std::chrono::seconds (settleSeconds));
            const auto before = snapshot();
            std::this_thread::sleep_for (std::chrono::seconds (seconds));
            const auto after = snapshot();
            std::printf ("%d idle instances, %d s\n", instances, seconds);
            report (before, after, seconds);
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

    juce::MessageManager::getInstance()->runDispatchLoop();
    counter.join();

    const auto start = std::chrono::steady_clock::now();
    processors.clear();
    const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start);
    std::printf ("destroying %d instances: %.1f ms\n", instances, elapsed.count());
    return 0;
}

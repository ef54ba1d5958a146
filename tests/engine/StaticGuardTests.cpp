// The processing thread must never be the first to pass a function-local static: the C++ runtime
// guards its initialisation, on MinGW behind one process-wide mutex that any other thread may hold.
#include "engine/SpringPath.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

// GCC's runtime headers only: clang (the sanitizer build) declares the guard as throwing, which this
// replacement cannot match; the release build runs the case.
#if defined(__linux__) && ! defined(__clang__)
    #include <cxxabi.h>
    #include <dlfcn.h>

namespace
{
thread_local int guardAcquisitions = 0;
} // namespace

// Linked into this suite only: every first pass through a guarded static on a thread is counted, and
// the runtime's own guard then does the work.
namespace __cxxabiv1
{
extern "C" int __cxa_guard_acquire (__guard* guard) _GLIBCXX_NOTHROW
{
    ++guardAcquisitions;
    using Acquire = int (*) (__guard*);
    const auto runtimeAcquire = reinterpret_cast<Acquire> (dlsym (RTLD_NEXT, "__cxa_guard_acquire"));
    return runtimeAcquire (guard);
}
} // namespace __cxxabiv1

TEST (StaticGuards, TheSpringPathsFirstBlockPassesNoneOfThem)
{
    // Only a fresh process shows it: a guard passed once, by any earlier test, is never taken again.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            constexpr int block = 256;
            SpringPath path;
            path.prepare (44100.0, block, 2);
            path.setDriveTarget (0, 4.0f);
            path.settleRamps();
            juce::AudioBuffer<float> send (2, block);
            testsupport::fillNoise (send, 0.5f, 7);

            const int before = guardAcquisitions;
            path.process (send, 0, true, block);
            std::_Exit (guardAcquisitions - before);
        },
        ::testing::ExitedWithCode (0),
        "");
}
#endif

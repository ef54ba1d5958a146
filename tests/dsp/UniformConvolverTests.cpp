#include "dsp/CpuFeatures.h"
#include "dsp/UniformConvolver.h"
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using Orvalen::dsp::CpuFeatures;
using Orvalen::dsp::UniformConvolver;

std::vector<float> decayingNoise (size_t length, unsigned seed, float peak)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-peak, peak);
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = dist (rng) * std::exp (-3.0f * (float) i / (float) length);
    return x;
}

struct Signals
{
    std::vector<float> ir, input;
    std::vector<double> direct; // double-precision time-domain convolution of the input with the IR
};

const Signals& signalsFor (size_t irLength)
{
    static std::map<size_t, Signals> cache;
    if (auto found = cache.find (irLength); found != cache.end())
        return found->second;

    Signals s;
    s.ir = decayingNoise (irLength, 11u + (unsigned) irLength, 0.05f);
    s.input = decayingNoise (irLength + 2500, 3u, 1.0f);
    std::reverse (s.input.begin(), s.input.end()); // growing noise: the end of the IR meets loud input
    s.direct.assign (s.input.size(), 0.0);

    for (size_t n = 0; n < s.input.size(); ++n)
        for (size_t k = 0; k < irLength && k <= n; ++k)
            s.direct[n] += (double) s.ir[k] * (double) s.input[n - k];

    return cache.emplace (irLength, std::move (s)).first->second;
}

enum class Mode
{
    zeroLatency, // process
    delayed,     // processDelayed: B samples late
    spread       // processSpread: 2B samples late
};

/** Runs the input through in chunks of the given size; the output is moved back by the mode's delay. */
std::vector<float> runThrough (UniformConvolver& convolver, const Signals& s, size_t chunk, Mode mode)
{
    const size_t delay = (mode == Mode::spread ? 2 : mode == Mode::delayed ? 1 : 0) * convolver.getBlockSize();
    std::vector<float> in (s.input), out (in.size() + delay, 0.0f);
    in.resize (out.size(), 0.0f);

    for (size_t start = 0; start < in.size(); start += chunk)
    {
        const size_t n = std::min (chunk, in.size() - start);
        if (mode == Mode::spread)
            convolver.processSpread (in.data() + start, out.data() + start, n);
        else if (mode == Mode::delayed)
            convolver.processDelayed (in.data() + start, out.data() + start, n);
        else
            convolver.process (in.data() + start, out.data() + start, n);
    }

    return { out.begin() + (ptrdiff_t) delay, out.end() };
}

/** Runs the input through in blocks of blockSize; the delayed mode's output is moved back by B. */
std::vector<float> convolve (const Signals& s, size_t blockSize, bool delayed)
{
    UniformConvolver convolver (s.ir.data(), s.ir.size(), blockSize);
    return runThrough (convolver, s, blockSize, delayed ? Mode::delayed : Mode::zeroLatency);
}

double peakOf (const std::vector<double>& x)
{
    double peak = 0.0;
    for (auto v : x)
        peak = std::max (peak, std::abs (v));
    return peak;
}

double worstDifference (const std::vector<float>& a, const std::vector<double>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs ((double) a[i] - b[i]));
    return worst;
}

/** The AVX2/FMA kernels can run here and the environment does not force the baseline. */
bool avx2FmaAllowed()
{
    const char* forced = std::getenv ("COILVOX_FORCE_SSE2");
    return CpuFeatures::hasAvx2Fma() && (forced == nullptr || std::string (forced) == "0");
}

//==============================================================================
using KernelCase = std::tuple<size_t, size_t, bool>; // IR length, block size, delayed

class UniformConvolverKernels : public ::testing::TestWithParam<KernelCase>
{
};

// Both kernel sets against the direct convolution, and against each other within 1e-6 of the peak:
// the fused multiply-adds round differently, nothing else may differ.
TEST_P (UniformConvolverKernels, AvxAndBaselineAgreeWithEachOtherAndWithDirectConvolution)
{
    const auto [irLength, blockSize, delayed] = GetParam();
    const auto& s = signalsFor (irLength);
    const double peak = peakOf (s.direct);

    std::vector<float> baseline;
    {
        const CpuFeatures::ScopedBaseline forced;
        baseline = convolve (s, blockSize, delayed);
    }
    EXPECT_LT (worstDifference (baseline, s.direct), 2.0e-5 * std::max (1.0, peak)) << "baseline kernels";

    if (! avx2FmaAllowed())
        GTEST_SKIP() << "no AVX2/FMA on this processor, or COILVOX_FORCE_SSE2 is set: only the baseline runs";

    ASSERT_EQ (CpuFeatures::selected(), CpuFeatures::Kernels::avx2Fma);
    const auto fast = convolve (s, blockSize, delayed);
    EXPECT_LT (worstDifference (fast, s.direct), 2.0e-5 * std::max (1.0, peak)) << "AVX2/FMA kernels";

    std::vector<double> baselineWide (baseline.begin(), baseline.end());
    EXPECT_LE (worstDifference (fast, baselineWide), 1.0e-6 * peak);
}

std::string kernelCaseName (const ::testing::TestParamInfo<KernelCase>& info)
{
    const auto [irLength, blockSize, delayed] = info.param;
    return "IR" + std::to_string (irLength) + "_Block" + std::to_string (blockSize) + (delayed ? "_Delayed" : "");
}

// Blocks 1 and 2 give transforms of 4 and 8 points, shorter than one AVX vector of bins; 129 and 1000
// are not powers of two; 12028 samples is a cabinet-length IR over tens of partitions.
INSTANTIATE_TEST_SUITE_P (IRsAndBlockSizes,
                          UniformConvolverKernels,
                          ::testing::Combine (::testing::Values<size_t> (1, 100, 3000, 12028),
                                              ::testing::Values<size_t> (1, 2, 7, 64, 129, 512, 1000),
                                              ::testing::Bool()),
                          kernelCaseName);

//==============================================================================
// The spread schedules: processSpread (two blocks late) and processDelayed of a convolver built with
// Schedule::spread (one block late, its first partition in a half-size convolver), fed in chunks that
// do not line up with the block.
using SpreadCase = std::tuple<size_t, size_t, size_t>; // IR length, block size, chunk size

class UniformConvolverSpread : public ::testing::TestWithParam<SpreadCase>
{
};

TEST_P (UniformConvolverSpread, BothDelaysMatchDirectConvolution)
{
    const auto [irLength, blockSize, chunk] = GetParam();
    const auto& s = signalsFor (irLength);
    const double peak = peakOf (s.direct);

    for (const auto mode : { Mode::spread, Mode::delayed })
    {
        UniformConvolver convolver (s.ir.data(), s.ir.size(), blockSize, UniformConvolver::Schedule::spread);
        EXPECT_LT (worstDifference (runThrough (convolver, s, chunk, mode), s.direct), 2.0e-5 * std::max (1.0, peak))
            << (mode == Mode::spread ? "processSpread" : "processDelayed, spread");
    }
}

std::string spreadCaseName (const ::testing::TestParamInfo<SpreadCase>& info)
{
    const auto [irLength, blockSize, chunk] = info.param;
    return "IR" + std::to_string (irLength) + "_Block" + std::to_string (blockSize) + "_Chunk" + std::to_string (chunk);
}

// Block 2 runs its first partition at block 1 (transforms of 4 points); 64 uses partitions of three
// blocks; 7-sample chunks cross every frame boundary at a different place.
INSTANTIATE_TEST_SUITE_P (IRsBlocksAndChunks,
                          UniformConvolverSpread,
                          ::testing::Combine (::testing::Values<size_t> (100, 12028),
                                              ::testing::Values<size_t> (2, 64, 512),
                                              ::testing::Values<size_t> (7, 512)),
                          spreadCaseName);

//==============================================================================
TEST (CpuFeatures, ConvolversKeepTheKernelsTheyWereBuiltWith)
{
    const std::vector<float> ir (100, 0.5f);
    const auto expected = avx2FmaAllowed() ? CpuFeatures::Kernels::avx2Fma : CpuFeatures::Kernels::baseline;

    std::unique_ptr<UniformConvolver> forced;
    {
        const CpuFeatures::ScopedBaseline force;
        forced = std::make_unique<UniformConvolver> (ir.data(), ir.size(), 64);
    }
    const UniformConvolver chosen (ir.data(), ir.size(), 64);

    EXPECT_EQ (forced->getKernels(), CpuFeatures::Kernels::baseline);
    EXPECT_EQ (chosen.getKernels(), expected);
    EXPECT_EQ (CpuFeatures::selected(), expected);
}

using testsupport::ScopedEnvironmentVariable;

// The environment forces the baseline for the whole process, whatever forceBaseline (false) says; the
// child process reads it afresh.
TEST (CpuFeaturesDeathTest, EnvironmentForcesTheBaseline)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const ScopedEnvironmentVariable force ("COILVOX_FORCE_SSE2", "1");

    EXPECT_EXIT (
        {
            CpuFeatures::forceBaseline (false);
            const std::vector<float> ir (100, 0.5f);
            const UniformConvolver convolver (ir.data(), ir.size(), 64);
            std::exit (convolver.getKernels() == CpuFeatures::Kernels::baseline ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "");
}
} // namespace

#include "BenchSignals.h"
#include "IrAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::string bytesOf (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

double rmsDb (const std::vector<double>& x, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t n = from; n < from + count; ++n)
        sum += x[n] * x[n];
    return 10.0 * std::log10 (sum / (double) count);
}
} // namespace

// The reverb's response falls 60 dB over its length: its decay reads as a 7 s T60, and the last
// 50 ms sit about 60 dB under the first.
TEST (BenchSignals, ResponseDecaysSixtyDecibelsOverItsLength)
{
    const auto ir = BenchSignals::decayingNoise (7.0, 3);
    ASSERT_EQ (ir.size(), 2u);
    ASSERT_EQ (ir[0].size(), (size_t) (7 * BenchSignals::sampleRate));

    IrAnalysis analysis;
    analysis.setChannels (ir, BenchSignals::sampleRate);
    EXPECT_NEAR (analysis.t60Seconds(), 7.0, 0.2);
    EXPECT_NEAR (analysis.correlation(), 0.0, 0.02);

    const auto window = (size_t) (0.05 * BenchSignals::sampleRate);
    for (const auto& channel : ir)
    {
        EXPECT_NEAR (rmsDb (channel, 0, window), -20.0, 0.5);
        EXPECT_NEAR (rmsDb (channel, 0, window) - rmsDb (channel, channel.size() - window, window), 60.0, 1.5);
    }
}

TEST (BenchSignals, NoiseIsFullLengthBoundedAndUncorrelated)
{
    const auto noise = BenchSignals::noise (60.0, 5);
    ASSERT_EQ (noise.size(), 2u);
    ASSERT_EQ (noise[1].size(), (size_t) (60 * BenchSignals::sampleRate));

    for (const auto& channel : noise)
    {
        const auto [low, high] = std::minmax_element (channel.begin(), channel.end());
        EXPECT_GE (*low, -0.5);
        EXPECT_LT (*high, 0.5);
        EXPECT_NEAR (rmsDb (channel, 0, channel.size()), 20.0 * std::log10 (0.5 / std::sqrt (3.0)), 0.05);
    }

    IrAnalysis analysis;
    analysis.setChannels (noise, BenchSignals::sampleRate);
    EXPECT_NEAR (analysis.correlation(), 0.0, 0.01);
}

// Every run of the comparison must play the same file: one seed, the same bytes; the file reads back
// as the samples rounded to float.
TEST (BenchSignals, WrittenFileIsTheSameForTheSameSeedAndReadsBack)
{
    const auto folder = ::testing::TempDir();
    const auto ir = BenchSignals::decayingNoise (0.5, 11);
    ASSERT_TRUE (BenchSignals::write (ir, folder + "a.wav"));
    ASSERT_TRUE (BenchSignals::write (BenchSignals::decayingNoise (0.5, 11), folder + "b.wav"));
    ASSERT_TRUE (BenchSignals::write (BenchSignals::decayingNoise (0.5, 12), folder + "c.wav"));

    EXPECT_EQ (bytesOf (folder + "a.wav"), bytesOf (folder + "b.wav"));
    EXPECT_NE (bytesOf (folder + "a.wav"), bytesOf (folder + "c.wav"));

    IrAnalysis read;
    ASSERT_TRUE (read.load (folder + "a.wav"));
    EXPECT_EQ (read.getSampleRate(), BenchSignals::sampleRate);
    ASSERT_EQ (read.getChannels().size(), 2u);
    for (size_t c = 0; c < 2; ++c)
        for (size_t n = 0; n < ir[c].size(); n += 997)
            EXPECT_EQ (read.getChannels()[c][n], (double) (float) ir[c][n]);

    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        std::remove ((folder + name).c_str());
}

#include "IrAnalysis.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const double rate = 44100.0;
const double pi = 3.141592653589793238463;
const size_t frames = 4 * 44100;

/** Two channels of exponentially decaying noise: a perfectly diffuse tail. */
std::vector<std::vector<double>> decayingNoise (double t60Seconds, uint64_t seed)
{
    Random random (seed);
    std::vector<std::vector<double>> out (2, std::vector<double> (frames));
    for (auto& channel : out)
        for (size_t n = 0; n < frames; ++n)
            channel[n] = random.nextGaussian() * std::pow (10.0, -3.0 * (double) n / (t60Seconds * rate));
    return out;
}

/** Decaying clicks every periodMs with nothing between them: the ideal, unblurred echo train. */
std::vector<std::vector<double>> echoTrain (double periodMs, double t60Seconds)
{
    std::vector<double> x (frames, 0.0);
    const auto period = (size_t) (periodMs * rate / 1000.0);
    for (size_t n = 0; n < frames; n += period)
        x[n] = std::pow (10.0, -3.0 * (double) n / (t60Seconds * rate));
    return { x, x };
}
} // namespace

TEST (IrAnalysis, ReadsTheDecayOfEachOctaveOfADiffuseTail)
{
    IrAnalysis a;
    a.setChannels (decayingNoise (2.2, 1), rate);

    EXPECT_NEAR (a.t60Seconds(), 2.2, 0.1);
    for (double octave : { 125.0, 250.0, 2000.0, 4000.0 })
        EXPECT_NEAR (a.octaveT30Seconds (octave), 2.2, 0.15) << octave << " Hz";
}

TEST (IrAnalysis, TellsAWashFromAnEchoTrain)
{
    // the calibration behind the bounds: a diffuse decay reads about 8 dB and hardly periodic,
    // separate echoes read beyond the 15 dB bound and strongly periodic
    IrAnalysis wash;
    wash.setChannels (decayingNoise (2.5, 2), rate);
    EXPECT_NEAR (wash.envelopeDepthDb (150.0, 400.0, 0.5, 1.5), 8.0, 2.0);
    EXPECT_LT (wash.periodicity (0.05, 0.5), 0.2);
    EXPECT_LT (wash.periodicity (2.0, 3.0), 0.2);

    IrAnalysis echoes;
    echoes.setChannels (echoTrain (37.0, 2.5), rate);
    EXPECT_GT (echoes.envelopeDepthDb (150.0, 400.0, 0.5, 1.5), 15.0);
    EXPECT_GT (echoes.periodicity (0.05, 0.5), 0.8);
    EXPECT_GT (echoes.periodicity (2.0, 3.0), 0.8);
}

TEST (IrAnalysis, ASteadyToneIsNotAnEcho)
{
    // a ringing resonance must not read as periodic echoes (its energy ripples at twice its pitch)
    std::vector<double> tone (frames);
    for (size_t n = 0; n < frames; ++n)
        tone[n] = std::sin (2.0 * pi * 218.0 * (double) n / rate) * std::pow (10.0, -3.0 * (double) n / (2.5 * rate));

    IrAnalysis a;
    a.setChannels ({ tone, tone }, rate);
    EXPECT_LT (a.periodicity (2.0, 3.0), 0.2);
    EXPECT_NEAR (a.peakFrequencyHz (200.0, 245.0, 1.0, 2.0), 218.0, 0.2);
}

TEST (IrAnalysis, CorrelationOfThePickups)
{
    auto noise = decayingNoise (2.0, 3);
    IrAnalysis a;

    a.setChannels (noise, rate);
    EXPECT_NEAR (a.correlation(), 0.0, 0.05);

    a.setChannels ({ noise[0], noise[0] }, rate);
    EXPECT_NEAR (a.correlation(), 1.0, 1.0e-9);

    // half of each channel shared: the middle of the range a tank's two pickups should have
    std::vector<double> left (frames);
    for (size_t n = 0; n < frames; ++n)
        left[n] = noise[0][n] + noise[1][n];
    a.setChannels ({ left, noise[0] }, rate);
    EXPECT_NEAR (a.correlation(), std::sqrt (0.5), 0.05);
}

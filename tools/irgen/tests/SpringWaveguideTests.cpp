#include "IrAnalysis.h"
#include "SpringWaveguide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const double rate = 44100.0;

SpringParameters spring (double junctionReflection, double wobbleSamples)
{
    //       trip  fC      M   a     T60  damp wob            rate hiLvl hiA  hiM junction
    return { 43.0, 3600.0, 85, 0.60, 2.5, 0.0, wobbleSamples, 1.1, 0.0, 0.0, 0, 0.45, junctionReflection };
}

/** Where |x| is largest within [from, to). */
size_t loudestIn (const std::vector<double>& x, size_t from, size_t to)
{
    size_t best = from;
    for (size_t n = from; n < to; ++n)
        if (std::abs (x[n]) > std::abs (x[best]))
            best = n;
    return best;
}

struct WaveguideCase
{
    double junctionReflection;
    double wobbleSamples;
    double decayTolerance; // a wandering length pumps a little energy between passes and bands
};

class SpringWaveguideTest : public testing::TestWithParam<WaveguideCase>
{
};

INSTANTIATE_TEST_SUITE_P (JunctionAndWander,
                          SpringWaveguideTest,
                          testing::Values (WaveguideCase{ 0.0, 0.0, 0.03 },
                                           WaveguideCase{ 0.3, 0.0, 0.03 },
                                           WaveguideCase{ 0.0, 8.0, 0.1 },
                                           WaveguideCase{ 0.3, 8.0, 0.1 }));
} // namespace

TEST_P (SpringWaveguideTest, DecaysAtTheSameRateInEveryOctave)
{
    // the old loop lost more per trip up high, and the chirp band was gone after 0.3 s
    const auto c = GetParam();
    std::vector<double> drive (4 * 44100, 0.0);
    drive[0] = 1.0;
    const auto y = SpringWaveguide (spring (c.junctionReflection, c.wobbleSamples), rate, 7).render (drive);

    IrAnalysis a;
    a.setChannels ({ y }, rate);
    for (double octave : { 125.0, 500.0, 2000.0 })
        EXPECT_NEAR (a.octaveT30Seconds (octave), 2.5, 2.5 * c.decayTolerance) << octave << " Hz";
}

TEST_P (SpringWaveguideTest, FirstArrivalAndEchoPeriodAreTheSpringsAtTheReferenceFrequency)
{
    // a smooth pulse whose energy sits around the reference frequency, so each arrival is one peak
    const auto c = GetParam();
    const size_t pulseAt = 500;
    std::vector<double> drive (44100, 0.0);
    for (size_t n = 0; n < 1000; ++n)
    {
        const double t = ((double) n - (double) pulseAt) / 12.0;
        drive[n] = std::exp (-0.5 * t * t)
                   * std::cos (2.0 * 3.141592653589793 * 500.0 * ((double) n - (double) pulseAt) / rate);
    }

    const SpringWaveguide waveguide (spring (c.junctionReflection, c.wobbleSamples), rate, 7);
    const auto y = waveguide.render (drive);
    const double trip = 43.0 * rate / 1000.0;
    const double oneMs = rate / 1000.0;

    const size_t first = loudestIn (y, 0, pulseAt + (size_t) (0.75 * trip));
    EXPECT_NEAR ((double) first, (double) pulseAt + waveguide.firstArrivalSamples(), oneMs);

    const size_t second = loudestIn (y, first + (size_t) (0.8 * trip), first + (size_t) (1.2 * trip));
    EXPECT_NEAR ((double) (second - first), trip, oneMs);
}

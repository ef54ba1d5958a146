#include "DispersionChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
const double rate = 44100.0;
const double pi = 3.141592653589793238463;

struct ChainCase
{
    double transitionHz;
    double coeff;
    double damping;
};

class DispersionChainTest : public testing::TestWithParam<ChainCase>
{
};

// fC values of the tanks (fractional stretches, two of them just above and below a whole one),
// a whole stretch of 4, and a damped chain
INSTANTIATE_TEST_SUITE_P (TankTransitions,
                          DispersionChainTest,
                          testing::Values (ChainCase{ 4400.0, 0.60, 1.0 },
                                           ChainCase{ 4200.0, 0.58, 1.0 },
                                           ChainCase{ 2750.0, 0.68, 1.0 },
                                           ChainCase{ 2900.0, 0.66, 1.0 },
                                           ChainCase{ 3800.0, 0.56, 1.0 },
                                           ChainCase{ 5512.5, 0.60, 1.0 },
                                           ChainCase{ 3600.0, 0.60, 0.99995 }));
} // namespace

TEST_P (DispersionChainTest, TheDelayPeaksAtTheGivenTransitionNotAtTheNearestWholeStretch)
{
    const auto c = GetParam();
    const DispersionChain chain (10, c.transitionHz, c.coeff, rate, c.damping);

    EXPECT_NEAR (chain.peakDelayHz (0.8 * c.transitionHz, 1.2 * c.transitionHz),
                 c.transitionHz,
                 0.005 * c.transitionHz);

    // below fC the delay rises all the way: every echo is a rising chirp
    double previous = 0.0;
    for (double f = 0.1 * c.transitionHz; f < 0.99 * c.transitionHz; f += 0.05 * c.transitionHz)
    {
        const double delay = chain.groupDelaySamples (f);
        EXPECT_GT (delay, previous) << "at " << f << " Hz";
        previous = delay;
    }
}

TEST_P (DispersionChainTest, TheSamplesItProducesMatchTheResponseItReports)
{
    // the measurements (fC, chirp lateness, the round trip) rely on sectionResponse: it must be
    // what processSample does, damping and fractional part included
    const auto c = GetParam();
    DispersionChain chain (1, c.transitionHz, c.coeff, rate, c.damping);

    std::vector<double> h (1 << 15);
    for (size_t n = 0; n < h.size(); ++n)
        h[n] = chain.processSample (n == 0 ? 1.0 : 0.0);

    for (double f : { 300.0, 0.5 * c.transitionHz, 0.97 * c.transitionHz, 1.3 * c.transitionHz })
    {
        std::complex<double> sum = 0.0;
        for (size_t n = 0; n < h.size(); ++n)
            sum += h[n] * std::polar (1.0, -2.0 * pi * f * (double) n / rate);

        const auto expected = chain.sectionResponse (f);
        EXPECT_NEAR (sum.real(), expected.real(), 1.0e-6) << "at " << f << " Hz";
        EXPECT_NEAR (sum.imag(), expected.imag(), 1.0e-6) << "at " << f << " Hz";
    }
}

TEST (DispersionChain, IsAllPassWithoutDampingAndItsDampedResponseIsTheLosslessOneTimesGToTheN)
{
    DispersionChain lossless (40, 3700.0, 0.6, rate, 1.0);
    double energy = 0.0;
    for (int n = 0; n < 200000; ++n)
    {
        const double y = lossless.processSample (n == 0 ? 1.0 : 0.0);
        energy += y * y;
    }
    EXPECT_NEAR (energy, 1.0, 1.0e-6);

    // so the loss per second is the same at every frequency, however long it stays in the chain
    const double damping = 0.9999;
    DispersionChain reference (40, 3700.0, 0.6, rate, 1.0);
    DispersionChain damped (40, 3700.0, 0.6, rate, damping);
    for (int n = 0; n < 5000; ++n)
    {
        const double x = n == 0 ? 1.0 : 0.0;
        EXPECT_NEAR (damped.processSample (x), std::pow (damping, n) * reference.processSample (x), 1.0e-9);
    }
}

#include "ZeroPhaseLowPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const double rate = 44100.0;
const double pi = 3.141592653589793238463;

/** Level in dB of a sine after the filter, measured away from the ends. */
double sineGainDb (const ZeroPhaseLowPass& filter, double frequencyHz)
{
    std::vector<double> x (20000);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = std::sin (2.0 * pi * frequencyHz * (double) n / rate);

    const auto y = filter.process (x);
    double in = 0.0, out = 0.0;
    for (size_t n = 5000; n < 15000; ++n)
    {
        in += x[n] * x[n];
        out += y[n] * y[n];
    }
    return 10.0 * std::log10 (out / in);
}
} // namespace

TEST (ZeroPhaseLowPass, PassesTheChirpBandUpToFcAndIsThirtyDecibelsDownAtOnePointOneFc)
{
    for (double fC : { 2750.0, 3700.0, 4400.0 })
    {
        const ZeroPhaseLowPass filter (1.045 * fC, 0.09 * fC, 60.0, rate);

        EXPECT_NEAR (sineGainDb (filter, 0.5 * fC), 0.0, 0.05) << fC;
        EXPECT_NEAR (sineGainDb (filter, 0.98 * fC), 0.0, 0.5) << fC;
        EXPECT_LT (sineGainDb (filter, 1.1 * fC), -30.0) << fC;
        EXPECT_NEAR (20.0 * std::log10 (filter.gainAt (1.1 * fC)), sineGainDb (filter, 1.1 * fC), 1.0) << fC;
    }
}

TEST (ZeroPhaseLowPass, DoesNotMoveAnything)
{
    // a delayed or lopsided filter would shift the first arrivals and bend the chirps
    const ZeroPhaseLowPass filter (3000.0, 300.0, 60.0, rate);
    std::vector<double> x (4001, 0.0);
    x[2000] = 1.0;
    const auto y = filter.process (x);

    size_t peak = 0;
    for (size_t n = 0; n < y.size(); ++n)
        if (std::abs (y[n]) > std::abs (y[peak]))
            peak = n;

    EXPECT_EQ (peak, 2000u);
    for (size_t k = 1; k < 1000; ++k)
        EXPECT_DOUBLE_EQ (y[2000 - k], y[2000 + k]);
}

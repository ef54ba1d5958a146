#include "GlidingResonator.h"
#include "IrAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (GlidingResonator, RingsForItsDecayTimeAndSettlesOnItsEndFrequency)
{
    const double rate = 44100.0;
    GlidingResonator boing (232.0, 218.0, 0.3, 2.5, rate);

    std::vector<double> y (4 * 44100);
    for (size_t n = 0; n < y.size(); ++n)
        y[n] = boing.processSample (n == 0 ? 1.0 : 0.0);

    // a unit input starts a unit ring
    double firstPeak = 0.0;
    for (size_t n = 0; n < 400; ++n)
        firstPeak = std::max (firstPeak, std::abs (y[n]));
    EXPECT_NEAR (firstPeak, 1.0, 0.02);

    IrAnalysis a;
    a.setChannels ({ y, y }, rate);
    EXPECT_NEAR (a.t60Seconds(), 2.5, 0.1);
    EXPECT_GT (a.peakFrequencyHz (200.0, 245.0, 0.0, 0.3), 224.0);
    EXPECT_NEAR (a.peakFrequencyHz (200.0, 245.0, 1.5, 3.0), 218.0, 0.5);
}

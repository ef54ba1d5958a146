#include "ZeroPhaseLowPass.h"

#include <cmath>

namespace
{
const double pi = 3.141592653589793238463;

/** Zeroth-order modified Bessel function of the first kind, by its power series. */
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
} // namespace

ZeroPhaseLowPass::ZeroPhaseLowPass (double cutoffHz, double widthHz, double stopDb, double sampleRate)
    : rate (sampleRate)
{
    // Kaiser's design formulas for the window shape and the length
    const double beta =
        stopDb > 50.0 ? 0.1102 * (stopDb - 8.7) : 0.5842 * std::pow (stopDb - 21.0, 0.4) + 0.07886 * (stopDb - 21.0);
    const double dw = 2.0 * pi * widthHz / sampleRate;
    const int half = (int) std::ceil ((stopDb - 8.0) / (2.285 * dw) / 2.0);

    const double wc = 2.0 * pi * cutoffHz / sampleRate;
    taps.resize ((size_t) (2 * half + 1));
    double sum = 0.0;
    for (int k = -half; k <= half; ++k)
    {
        const double r = (double) k / (double) half;
        const double window = besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
        const double sinc = k == 0 ? wc / pi : std::sin (wc * k) / (pi * k);
        taps[(size_t) (k + half)] = sinc * window;
        sum += sinc * window;
    }

    for (auto& t : taps)
        t /= sum; // exactly unity at DC
}

std::vector<double> ZeroPhaseLowPass::process (const std::vector<double>& x) const
{
    const auto half = (long) (taps.size() / 2);
    const auto n = (long) x.size();
    std::vector<double> y (x.size(), 0.0);

    for (long i = 0; i < n; ++i)
    {
        double acc = 0.0;
        for (long k = -half; k <= half; ++k)
        {
            const long j = i - k;
            if (j >= 0 && j < n)
                acc += taps[(size_t) (k + half)] * x[(size_t) j];
        }
        y[(size_t) i] = acc;
    }

    return y;
}

double ZeroPhaseLowPass::gainAt (double frequencyHz) const
{
    const auto half = (long) (taps.size() / 2);
    const double w = 2.0 * pi * frequencyHz / rate;
    double sum = 0.0;
    for (long k = -half; k <= half; ++k)
        sum += taps[(size_t) (k + half)] * std::cos (w * k);
    return std::abs (sum);
}

#include "DispersionChain.h"

#include <cmath>
#include <stdexcept>

namespace
{
const double pi = 3.141592653589793238463;

/** Phase lag of the first-order all-pass (c + z^-1) / (1 + c z^-1) at w radians per sample. */
double allpassLag (double c, double w)
{
    const std::complex<double> z1 = std::polar (1.0, -w);
    return -std::arg ((c + z1) / (1.0 + c * z1));
}
} // namespace

DispersionChain::DispersionChain (int sections, double transitionHz, double coeff, double sampleRate, double damping)
    : numSections (sections)
    , a (coeff)
    , rate (sampleRate)
    , g (damping)
{
    const double stretch = sampleRate / (2.0 * transitionHz);
    if (stretch < 1.0 - 1.0e-9)
        throw std::runtime_error ("transition frequency above Nyquist");

    if (std::abs (stretch - std::round (stretch)) < 1.0e-9)
    {
        wholeDelay = (int) std::lround (stretch);
    }
    else
    {
        // whole part, and a fractional all-pass carrying 0.5 .. 1.5 samples (its best-behaved range)
        wholeDelay = std::max (1, (int) std::floor (stretch - 0.5));
        fractional = true;

        // the lag must reach exactly half a turn at fC: bisect on c, whose lag falls as c rises
        const double w = 2.0 * pi * transitionHz / sampleRate;
        const double wanted = pi - wholeDelay * w;
        double low = -0.999, high = 0.999;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (low + high);
            (allpassLag (mid, w) > wanted ? low : high) = mid;
        }
        c = 0.5 * (low + high);
    }

    gWhole = std::pow (g, wholeDelay);
    history.assign ((size_t) (numSections * wholeDelay), 0.0);
    fractionIn.assign ((size_t) numSections, 0.0);
    fractionOut.assign ((size_t) numSections, 0.0);
}

double DispersionChain::processSample (double x)
{
    // lattice form of each section: y = a x + D{s}, s = x - a y, with D of the damped delays
    for (int s = 0; s < numSections; ++s)
    {
        const size_t slot = (size_t) (s * wholeDelay + pos);
        double delayed = gWhole * history[slot];

        if (fractional)
        {
            const double out = c * delayed + g * fractionIn[(size_t) s] - c * g * fractionOut[(size_t) s];
            fractionIn[(size_t) s] = delayed;
            fractionOut[(size_t) s] = out;
            delayed = out;
        }

        const double y = a * x + delayed;
        history[slot] = x - a * y;
        x = y;
    }

    if (++pos == wholeDelay)
        pos = 0;

    return x;
}

std::complex<double> DispersionChain::sectionResponse (double frequencyHz) const
{
    const double w = 2.0 * pi * frequencyHz / rate;
    std::complex<double> d = gWhole * std::polar (1.0, -wholeDelay * w);

    if (fractional)
    {
        const std::complex<double> z1 = g * std::polar (1.0, -w);
        d *= (c + z1) / (1.0 + c * z1);
    }

    return (a + d) / (1.0 + a * d);
}

double DispersionChain::groupDelaySamples (double frequencyHz) const
{
    // minus the phase's slope, over a step small enough for the sharp peak at fC
    const double stepHz = 0.01;
    const double dPhase = std::arg (sectionResponse (frequencyHz + stepHz) / sectionResponse (frequencyHz - stepHz));
    const double dw = 2.0 * pi * 2.0 * stepHz / rate;
    return -numSections * dPhase / dw;
}

double DispersionChain::peakDelayHz (double lowHz, double highHz) const
{
    // a coarse scan, then a finer one around the best point
    double best = lowHz;
    for (double step : { 1.0, 0.02 })
    {
        const double from = step == 1.0 ? lowHz : best - 1.0;
        const double to = step == 1.0 ? highHz : best + 1.0;
        for (double f = from; f <= to; f += step)
            if (groupDelaySamples (f) > groupDelaySamples (best))
                best = f;
    }
    return best;
}

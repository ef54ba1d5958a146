#include "GlidingResonator.h"

#include <cmath>

namespace
{
const double pi = 3.141592653589793238463;
}

GlidingResonator::GlidingResonator (double start, double end, double glideSeconds, double t60Seconds, double sampleRate)
    : startHz (start)
    , endHz (end)
    , glideFactor (std::exp (-1.0 / (glideSeconds * sampleRate)))
    , radius (std::pow (10.0, -3.0 / (t60Seconds * sampleRate)))
    , rate (sampleRate)
{
}

double GlidingResonator::processSample (double x)
{
    const double w = 2.0 * pi * (endHz + glide * (startHz - endHz)) / rate;
    glide *= glideFactor;

    // scaling the input by sin w makes the ring start at the input's amplitude at any frequency
    const double y = x * std::sin (w) + 2.0 * radius * std::cos (w) * y1 - radius * radius * y2;
    y2 = y1;
    y1 = y;
    return y;
}

#include "SpringWaveguide.h"

#include "DispersionChain.h"
#include "Random.h"

#include <cmath>
#include <stdexcept>

namespace
{
const double pi = 3.141592653589793238463;

/** A delay line read at a fractional, possibly wandering position (third-order Lagrange). */
class WanderingDelay
{
public:
    explicit WanderingDelay (int maxDelay)
    {
        size_t size = 1;
        while (size < (size_t) maxDelay + 8)
            size <<= 1;
        buffer.assign (size, 0.0);
        mask = size - 1;
    }

    void push (double x)
    {
        buffer[writePos] = x;
        writePos = (writePos + 1) & mask;
    }

    /** The value written `delay` samples before the next push (delay >= 3). */
    double read (double delay) const
    {
        const double whole = std::floor (delay);
        const double d = delay - whole; // in [0, 1)
        const size_t base = (writePos + buffer.size() - (size_t) whole) & mask;

        // taps at delays whole - 1, whole, whole + 1, whole + 2; Lagrange weights for offset 1 + d
        const double xm1 = buffer[(base + 1) & mask];
        const double x0 = buffer[base];
        const double x1 = buffer[(base - 1) & mask];
        const double x2 = buffer[(base - 2) & mask];
        const double t = 1.0 + d;
        const double wm1 = -(t - 1.0) * (t - 2.0) * (t - 3.0) / 6.0;
        const double w0 = t * (t - 2.0) * (t - 3.0) / 2.0;
        const double w1 = -t * (t - 1.0) * (t - 3.0) / 2.0;
        const double w2 = t * (t - 1.0) * (t - 2.0) / 6.0;
        return wm1 * xm1 + w0 * x0 + w1 * x1 + w2 * x2;
    }

private:
    std::vector<double> buffer;
    size_t mask = 0;
    size_t writePos = 0;
};

/** One-pole low-pass with unity gain at DC: the drive end's frequency-dependent loss. */
class OnePoleLowPass
{
public:
    OnePoleLowPass (double frequencyHz, double sampleRate)
        : p (frequencyHz > 0.0 ? std::exp (-2.0 * pi * frequencyHz / sampleRate) : 0.0)
    {
    }

    double processSample (double x)
    {
        y = (1.0 - p) * x + p * y;
        return y;
    }

private:
    double p, y = 0.0;
};

/** Slow band-limited Gaussian noise of a given standard deviation. */
class Wobble
{
public:
    Wobble (uint64_t seed, double depth, double rateHz, double sampleRate)
        : random (seed)
        , p (std::exp (-2.0 * pi * rateHz / sampleRate))
        , scale (depth / std::sqrt ((1.0 - p) / (1.0 + p)))
    {
    }

    double next()
    {
        state = (1.0 - p) * random.nextGaussian() + p * state;
        return scale * state;
    }

private:
    Random random;
    double p, scale, state = 0.0;
};

/** One piece of spring in one direction: a plain delay, then the dispersion chain. */
class Piece
{
public:
    Piece (const SpringParameters& spring, int sections, double delay, double damping, double sampleRate, double wander)
        : line ((int) std::ceil (delay + 8.0 * wander) + 4)
        , chain (sections, spring.transitionHz, spring.allpassCoeff, sampleRate, damping)
        , plainDelay (delay)
        , gain (std::pow (damping, delay))
    {
        if (delay < 3.0 + 4.0 * wander)
            throw std::runtime_error ("spring too short for its dispersion chain and wander");
    }

    /** The wave leaving this piece now; call once per sample, before push(). */
    double output (double wanderSamples) { return chain.processSample (gain * line.read (plainDelay + wanderSamples)); }

    void push (double x) { line.push (x); }

private:
    WanderingDelay line;
    DispersionChain chain;
    double plainDelay, gain;
};
} // namespace

//==============================================================================
SpringWaveguide::SpringWaveguide (const SpringParameters& s, double rate, uint64_t randomSeed)
    : spring (s)
    , sampleRate (rate)
    , seed (randomSeed)
{
    // the chains take part of the round trip at the reference frequency, the plain delays the rest
    const DispersionChain oneLength (spring.sectionsPerTrip, spring.transitionHz, spring.allpassCoeff, sampleRate);
    const double roundTripSamples = spring.roundTripMs * sampleRate / 1000.0;
    const double plainOneWay = 0.5 * roundTripSamples - oneLength.groupDelaySamples (referenceHz);

    sectionsA = (int) std::lround (spring.junctionAt * spring.sectionsPerTrip);
    sectionsB = spring.sectionsPerTrip - sectionsA;
    plainA = spring.junctionAt * plainOneWay;
    plainB = plainOneWay - plainA;
}

double SpringWaveguide::firstArrivalSamples() const
{
    const DispersionChain oneLength (spring.sectionsPerTrip, spring.transitionHz, spring.allpassCoeff, sampleRate);
    return plainA + plainB + oneLength.groupDelaySamples (referenceHz);
}

std::vector<double> SpringWaveguide::render (const std::vector<double>& drive) const
{
    const double damping = std::pow (10.0, -3.0 / (spring.t60Seconds * sampleRate));
    const double wander = spring.wobbleSamples;

    Piece outA (spring, sectionsA, plainA, damping, sampleRate, 0.0); // drive end to junction
    Piece outB (spring, sectionsB, plainB, damping, sampleRate, 0.0); // junction to pickup end
    Piece backB (spring, sectionsB, plainB, damping, sampleRate, wander);
    Piece backA (spring, sectionsA, plainA, damping, sampleRate, wander);
    Wobble wobbleA (seed, wander, spring.wobbleRateHz, sampleRate);
    Wobble wobbleB (seed ^ 0x9e3779b97f4a7c15ull, wander, 1.3 * spring.wobbleRateHz, sampleRate);
    OnePoleLowPass endLoss (spring.dampingHz, sampleRate);

    // the junction's scattering is a rotation, so it keeps energy: the decay stays the damping's
    const double r = spring.junctionReflection;
    const double t = std::sqrt (1.0 - r * r);

    std::vector<double> out (drive.size(), 0.0);

    for (size_t n = 0; n < drive.size(); ++n)
    {
        // waves arriving at the junction, the pickup end and the drive end
        const double fromDrive = outA.output (0.0);
        const double atPickup = outB.output (0.0);
        const double fromPickup = backB.output (wobbleB.next());
        const double atDrive = backA.output (wobbleA.next());

        // scatter at the junction, reflect at both ends
        outB.push (t * fromDrive - r * fromPickup);
        backA.push (r * fromDrive + t * fromPickup);
        backB.push (atPickup);
        outA.push (drive[n] + endLoss.processSample (atDrive));

        out[n] = atPickup;
    }

    return out;
}

#pragma once

#include <vector>

/** A steep linear-phase low-pass (Kaiser-windowed sinc) applied without delay to a whole signal.

    Used where an IIR low-pass could not be both steep enough and harmless: it removes the mirror
    image that a stretched all-pass chain makes just above fC, yet it neither delays nor smears the
    chirps below, so first arrivals and the dispersion's shape stay where the chain put them.
*/
class ZeroPhaseLowPass
{
public:
    /** Gain 1/2 at cutoffHz; passes below cutoffHz - widthHz / 2, stops stopDb below from
        cutoffHz + widthHz / 2. */
    ZeroPhaseLowPass (double cutoffHz, double widthHz, double stopDb, double sampleRate);

    std::vector<double> process (const std::vector<double>& x) const;

    /** Magnitude at a frequency, from the taps. */
    double gainAt (double frequencyHz) const;

private:
    std::vector<double> taps; // symmetric, centre at taps.size() / 2
    double rate;
};

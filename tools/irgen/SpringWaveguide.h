#pragma once

#include "SpringParameters.h"

#include <cstdint>
#include <vector>

/** One spring as a waveguide: waves run from the drive to the pickup and back, through dispersive
    all-pass chains, along two pieces of spring joined at a junction.

    Drive end ── piece A ── junction ── piece B ── pickup end

    Each piece carries a wave each way (a plain delay and a dispersion chain). Both ends reflect all
    of a wave, the drive end through the one-pole loss that sets the decay's tilt; the junction
    sends part of each wave back (a lossless scattering). With no reflection at the junction this
    is the classic single loop; with some, every echo splits at the junction, so echoes multiply
    over time and fill in to a wash, as on a long tank whose springs are joined in the middle.

    Every delay in the network is damped by the same gain per sample, so the decay per second is
    the same at every frequency however long a frequency stays on the spring. The return pieces'
    lengths wander slowly by a few samples, which keeps the echo pattern from repeating exactly.
*/
class SpringWaveguide
{
public:
    SpringWaveguide (const SpringParameters& spring, double sampleRate, uint64_t seed);

    /** The wave arriving at the pickup end for a signal at the drive end. */
    std::vector<double> render (const std::vector<double>& drive) const;

    /** Delay of the first arrival at 500 Hz, in samples. */
    double firstArrivalSamples() const;

    static constexpr double referenceHz = 500.0; // where the round trip is measured

private:
    SpringParameters spring;
    double sampleRate;
    uint64_t seed;
    int sectionsA, sectionsB;
    double plainA, plainB; // one-way plain delay of each piece
};

#pragma once

#include "SpringParameters.h"

#include <cstdint>
#include <string>
#include <vector>

/** A whole tank: its springs, their mix to the two pickup channels and the transducers. */
struct TankParameters
{
    std::string name;
    int lengthFrames;
    uint64_t seed;
    std::vector<SpringParameters> springs;
    std::vector<double> leftMix; // one weight per spring; both pickups hear every spring
    std::vector<double> rightMix;
    double bandLowHz;        // springs carry little below this ...
    double bandHighHz;       // ... or above this
    double driveResonanceHz; // the drive coil's resonance with the spring's input magnet
    double driveResonanceDb;
    double driveResonanceQ;
    double pickupResonanceHz[2]; // left and right pickups differ slightly
    double pickupResonanceDb;
    double boingLevel; // a low swinging mode of the springs that rings on (0 = none) ...
    double boingStartHz;
    double boingEndHz; // ... gliding down to this as it settles
    double boingGlideSeconds;
    double boingT60Seconds;
    double fadeMs; // the last part is faded out so the file ends in silence
    double peakDb;
};

/** Figures of one spring taken from the model itself rather than from a file. */
struct SpringFigures
{
    double effectiveTransitionHz; // where the dispersion chain's delay peaks
    double chirpLateMs[4];        // first chirp's lateness at 0.5, 0.75, 0.9 and 1.0 fC against 500 Hz
    double firstArrivalMs;        // at 500 Hz
    double mirrorDb;              // low band at 1.08 .. 1.12 fC against 0.5 .. 0.9 fC
    double monoDb;                // the spring's level in the mono sum against its level in stereo
};

/** Physically informed spring-reverb tank: each spring is a waveguide whose waves pass long chains
    of dispersive (stretched) all-pass sections, so every echo is a chirp and every further echo is
    more dispersed than the last, as on a real spring.

    render() returns the tank's two-channel impulse response at 44.1 kHz, peak-normalised.
*/
class SpringTankModel
{
public:
    static constexpr double sampleRate = 44100.0;

    explicit SpringTankModel (TankParameters parameters);

    std::vector<std::vector<double>> render() const;

    /** Measures each spring: its effective fC, dispersion, mirror image and mono sum. */
    std::vector<SpringFigures> measureSprings() const;

    const TankParameters& getParameters() const { return params; }

    //==============================================================================
    /** Long, bright and splashy: three long springs, joined in the middle, with strong high-band chirps. */
    static TankParameters accutronics (int lengthFrames);

    /** Short, dark and boingy: two springs with a low transition, a tilted decay and a ringing low mode. */
    static TankParameters belton (int lengthFrames);

    /** The unit's own tank: balanced and lush, three springs of mixed lengths. */
    static TankParameters coilvox (int lengthFrames);

private:
    std::vector<double> renderLowBand (size_t s, const std::vector<double>& drive) const;
    std::vector<double> renderSpring (size_t s, const std::vector<double>& drive) const;
    uint64_t springSeed (size_t s) const { return params.seed + 1000 * (s + 1); }

    TankParameters params;
};

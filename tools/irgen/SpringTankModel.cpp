#include "SpringTankModel.h"

#include "Biquad.h"
#include "DispersionChain.h"
#include "GlidingResonator.h"
#include "IrAnalysis.h"
#include "SpringWaveguide.h"
#include "ZeroPhaseLowPass.h"

#include <algorithm>
#include <cmath>

namespace
{
const double pi = 3.141592653589793238463;

/** The steep low-pass above each spring's low band: passes fC, and is 60 dB down from 1.09 fC on,
    where the stretched chain would otherwise repeat its chirps mirrored (falling) and ring as a
    steady tone just above fC. */
ZeroPhaseLowPass mirrorCut (double transitionHz, double sampleRate)
{
    return ZeroPhaseLowPass (1.045 * transitionHz, 0.09 * transitionHz, 60.0, sampleRate);
}
} // namespace

//==============================================================================
SpringTankModel::SpringTankModel (TankParameters p)
    : params (std::move (p))
{
}

std::vector<double> SpringTankModel::renderLowBand (size_t s, const std::vector<double>& drive) const
{
    const auto& spring = params.springs[s];
    return mirrorCut (spring.transitionHz, sampleRate)
        .process (SpringWaveguide (spring, sampleRate, springSeed (s)).render (drive));
}

std::vector<double> SpringTankModel::renderSpring (size_t s, const std::vector<double>& drive) const
{
    const auto& spring = params.springs[s];
    auto low = renderLowBand (s, drive);

    if (spring.highChirpLevel <= 0.0)
        return low;

    // the weaker high band travels faster, disperses the other way (falling chirps, plain
    // first-order all-passes) and dies sooner; it is what makes a tank sound splashy
    SpringParameters high = spring;
    high.roundTripMs = 0.6 * spring.roundTripMs;
    high.transitionHz = 0.5 * sampleRate; // a stretch of one: no repeat of the response
    high.sectionsPerTrip = spring.highChirpSections / 2;
    high.allpassCoeff = spring.highChirpCoeff;
    high.t60Seconds = 0.5 * spring.t60Seconds;
    high.dampingHz = 0.0;
    const auto highBand = SpringWaveguide (high, sampleRate, springSeed (s) ^ 0x5bd1e995u).render (drive);

    Biquad highCut1 = Biquad::highPass (sampleRate, spring.transitionHz, 0.54);
    Biquad highCut2 = Biquad::highPass (sampleRate, spring.transitionHz, 1.31);

    for (size_t n = 0; n < low.size(); ++n)
        low[n] += spring.highChirpLevel * highCut2.processSample (highCut1.processSample (highBand[n]));

    return low;
}

std::vector<std::vector<double>> SpringTankModel::render() const
{
    const auto frames = (size_t) params.lengthFrames;

    // the drive coil: an impulse into a band-limited transducer with its resonance
    std::vector<double> drive (frames, 0.0);
    drive[0] = 1.0;
    {
        Biquad hp = Biquad::highPass (sampleRate, params.bandLowHz, 0.71);
        Biquad lp = Biquad::lowPass (sampleRate, params.bandHighHz, 0.71);
        Biquad resonance =
            Biquad::peak (sampleRate, params.driveResonanceHz, params.driveResonanceQ, params.driveResonanceDb);

        for (auto& x : drive)
            x = resonance.processSample (lp.processSample (hp.processSample (x)));
    }

    std::vector<std::vector<double>> out (2, std::vector<double> (frames, 0.0));

    for (size_t s = 0; s < params.springs.size(); ++s)
    {
        const auto y = renderSpring (s, drive);

        for (size_t n = 0; n < frames; ++n)
        {
            out[0][n] += params.leftMix[s] * y[n];
            out[1][n] += params.rightMix[s] * y[n];
        }
    }

    // the boing: a low mode of the springs, set swinging when the first wave arrives, heard by both pickups
    if (params.boingLevel > 0.0)
    {
        GlidingResonator boing (params.boingStartHz,
                                params.boingEndHz,
                                params.boingGlideSeconds,
                                params.boingT60Seconds,
                                sampleRate);
        const auto start =
            (size_t) std::lround (SpringWaveguide (params.springs[0], sampleRate, 0).firstArrivalSamples());

        for (size_t n = start; n < frames; ++n)
        {
            const double ring = params.boingLevel * boing.processSample (drive[n - start]);
            out[0][n] += ring;
            out[1][n] += ring;
        }
    }

    // the pickups: their own resonance, a steep top roll-off and a high-pass that leaves no DC
    for (int c = 0; c < 2; ++c)
    {
        Biquad resonance = Biquad::peak (sampleRate, params.pickupResonanceHz[c], 1.2, params.pickupResonanceDb);
        Biquad lp1 = Biquad::lowPass (sampleRate, params.bandHighHz, 0.54);
        Biquad lp2 = Biquad::lowPass (sampleRate, params.bandHighHz, 1.31);
        Biquad hp = Biquad::highPass (sampleRate, params.bandLowHz, 0.71);

        for (auto& x : out[(size_t) c])
            x = hp.processSample (lp2.processSample (lp1.processSample (resonance.processSample (x))));
    }

    // fade the end to true silence so the response never stops with a click
    const auto fadeFrames = (size_t) std::lround (params.fadeMs * sampleRate / 1000.0);
    for (auto& channel : out)
    {
        for (size_t i = 0; i < fadeFrames; ++i)
        {
            const double t = (double) (i + 1) / (double) fadeFrames; // reaches 1 at the last sample
            channel[frames - fadeFrames + i] *= 0.5 * (1.0 + std::cos (pi * t));
        }
    }

    double peak = 0.0;
    for (auto& channel : out)
        for (double x : channel)
            peak = std::max (peak, std::abs (x));

    const double gain = std::pow (10.0, params.peakDb / 20.0) / peak;
    for (auto& channel : out)
        for (auto& x : channel)
            x = std::abs (x * gain) < 1.0e-30 ? 0.0 : x * gain; // no denormals in the stored floats

    return out;
}

std::vector<SpringFigures> SpringTankModel::measureSprings() const
{
    std::vector<SpringFigures> figures;

    for (size_t s = 0; s < params.springs.size(); ++s)
    {
        const auto& spring = params.springs[s];
        const double fC = spring.transitionHz;
        SpringFigures f{};

        // the first trip's chain: where its delay peaks, and how late each part of the chirp comes
        const DispersionChain oneLength (spring.sectionsPerTrip, fC, spring.allpassCoeff, sampleRate);
        f.effectiveTransitionHz = oneLength.peakDelayHz (0.8 * fC, 1.2 * fC);
        const double reference = oneLength.groupDelaySamples (SpringWaveguide::referenceHz);
        const double at[] = { 0.5, 0.75, 0.9, 1.0 };
        for (int i = 0; i < 4; ++i)
            f.chirpLateMs[i] = 1000.0 * (oneLength.groupDelaySamples (at[i] * fC) - reference) / sampleRate;

        f.firstArrivalMs = 1000.0 * SpringWaveguide (spring, sampleRate, 0).firstArrivalSamples() / sampleRate;

        // the low band's answer to a click: what is left just above fC against the band below it
        std::vector<double> click (1 << 16, 0.0);
        click[0] = 1.0;
        IrAnalysis lowBand;
        lowBand.setChannels ({ renderLowBand (s, click) }, sampleRate);
        f.mirrorDb = lowBand.bandLevelDb (1.08 * fC, 1.12 * fC) - lowBand.bandLevelDb (0.5 * fC, 0.9 * fC);

        // a spring the two pickups hear in opposite phase vanishes from the mono sum
        const double l = params.leftMix[s], r = params.rightMix[s];
        f.monoDb = 20.0 * std::log10 (std::abs (l + r) / 2.0 / std::sqrt ((l * l + r * r) / 2.0) + 1.0e-12);

        figures.push_back (f);
    }

    return figures;
}

//==============================================================================
TankParameters SpringTankModel::accutronics (int lengthFrames)
{
    TankParameters t;
    t.name = "Accutronics";
    t.lengthFrames = lengthFrames;
    t.seed = 0xacc07201;
    //              trip  fC      M    a     T60  damp     wob  rate  hiLvl hiA    hiM  junction at, reflection
    t.springs = { { 47.0, 4400.0, 90, 0.60, 3.7, 12000.0, 6.0, 1.5, 0.35, -0.60, 120, 0.45, 0.15 },
                  { 55.0, 4300.0, 100, 0.62, 3.7, 12000.0, 6.0, 1.2, 0.30, -0.60, 120, 0.55, 0.15 },
                  { 63.0, 4200.0, 110, 0.58, 3.7, 12000.0, 5.0, 1.0, 0.25, -0.55, 140, 0.42, 0.15 } };
    t.leftMix = { 1.0, 0.35, 0.7 };
    t.rightMix = { 0.35, 1.0, 0.6 };
    t.bandLowHz = 110.0;
    t.bandHighHz = 5500.0;
    t.driveResonanceHz = 2600.0;
    t.driveResonanceDb = 4.0;
    t.driveResonanceQ = 0.9;
    t.pickupResonanceHz[0] = 3200.0;
    t.pickupResonanceHz[1] = 3500.0;
    t.pickupResonanceDb = 3.0;
    t.boingLevel = 0.0015;
    t.boingStartHz = t.boingEndHz = t.boingGlideSeconds = t.boingT60Seconds = 1.0;
    t.fadeMs = 400.0;
    t.peakDb = -1.0;
    return t;
}

TankParameters SpringTankModel::belton (int lengthFrames)
{
    TankParameters t;
    t.name = "Belton";
    t.lengthFrames = lengthFrames;
    t.seed = 0xbe170202;
    t.springs = { { 29.0, 2750.0, 60, 0.68, 2.2, 16000.0, 8.0, 0.8, 0.08, -0.50, 80, 0.45, 0.06 },
                  { 37.0, 2900.0, 70, 0.66, 2.2, 16000.0, 8.0, 0.7, 0.06, -0.50, 80, 0.55, 0.06 } };
    t.leftMix = { 1.0, 0.4 };
    t.rightMix = { 0.4, 1.0 };
    t.bandLowHz = 90.0;
    t.bandHighHz = 4000.0;
    t.driveResonanceHz = 220.0;
    t.driveResonanceDb = 3.0;
    t.driveResonanceQ = 1.5;
    t.pickupResonanceHz[0] = 1400.0;
    t.pickupResonanceHz[1] = 1600.0;
    t.pickupResonanceDb = 3.0;
    t.boingLevel = 0.0015;
    t.boingStartHz = 232.0;
    t.boingEndHz = 218.0;
    t.boingGlideSeconds = 0.5;
    t.boingT60Seconds = 2.6;
    t.fadeMs = 400.0;
    t.peakDb = -1.0;
    return t;
}

TankParameters SpringTankModel::coilvox (int lengthFrames)
{
    TankParameters t;
    t.name = "Coilvox";
    t.lengthFrames = lengthFrames;
    t.seed = 0xc011f0c5;
    t.springs = { { 31.0, 3700.0, 70, 0.58, 3.05, 9000.0, 7.0, 1.3, 0.18, -0.55, 100, 0.5, 0.0 },
                  { 43.0, 3600.0, 85, 0.60, 3.05, 9000.0, 7.0, 1.1, 0.15, -0.55, 100, 0.45, 0.3 },
                  { 58.0, 3800.0, 95, 0.56, 3.05, 9000.0, 6.0, 0.9, 0.15, -0.55, 110, 0.55, 0.3 } };
    t.leftMix = { 1.0, 0.3, 0.6 };
    t.rightMix = { 0.3, 1.0, 0.6 };
    t.bandLowHz = 100.0;
    t.bandHighHz = 5000.0;
    t.driveResonanceHz = 900.0;
    t.driveResonanceDb = 3.0;
    t.driveResonanceQ = 0.8;
    t.pickupResonanceHz[0] = 2300.0;
    t.pickupResonanceHz[1] = 2600.0;
    t.pickupResonanceDb = 3.0;
    t.boingLevel = 0.0015;
    t.boingStartHz = t.boingEndHz = t.boingGlideSeconds = t.boingT60Seconds = 1.0;
    t.fadeMs = 400.0;
    t.peakDb = -1.0;
    return t;
}

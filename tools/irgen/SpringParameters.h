#pragma once

/** One helical spring between the drive and pickup transducers. */
struct SpringParameters
{
    double roundTripMs;        // time for the low band (at 500 Hz) to run there and back
    double transitionHz;       // fC, the top of the low chirp band, where the dispersion peaks
    int sectionsPerTrip;       // stretched all-pass sections for one length of the spring
    double allpassCoeff;       // dispersion strength of each section (0..1; larger = steeper chirps)
    double t60Seconds;         // decay time, the same at every frequency before the end loss
    double dampingHz;          // corner of the one-pole loss at the drive end (0 = none): the tilt
    double wobbleSamples;      // depth of the slow random change of the return paths' length
    double wobbleRateHz;       // bandwidth of that random change
    double highChirpLevel;     // level of the weaker high-band chirps above the transition
    double highChirpCoeff;     // (negative) coefficient of the high band's first-order all-passes
    int highChirpSections;     // high-band sections per round trip
    double junctionAt;         // where two springs are joined, as a fraction of the length from the drive
    double junctionReflection; // how much of a wave the junction sends back (0 = one plain spring)
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** The two recordings the LV2 CPU comparison plays: stereo noise to process, and a stereo impulse
    response for the convolution reverb it is compared with. Both come from fixed seeds through
    irgen's own generator, so every run and every machine processes the same samples. */
class BenchSignals
{
public:
    using Channels = std::vector<std::vector<double>>;

    static constexpr int sampleRate = 44100;

    /** Uniform white noise in -0.5 .. 0.5 (about -10.8 dBFS RMS), independent on each channel. */
    static Channels noise (double seconds, uint64_t seed);

    /** Gaussian noise under an exponential decay that reaches -60 dB at the last sample, about
        -20 dBFS RMS at the start, independent on each channel. */
    static Channels decayingNoise (double seconds, uint64_t seed);

    /** Writes 32-bit float WAV at the comparison's rate; false if the file cannot be written. */
    static bool write (const Channels& channels, const std::string& path);
};

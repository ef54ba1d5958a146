// Up- and down-sampling with a trivial gain between, stereo at 44.1 kHz: our half-band oversampler beside
// the framework's equiripple one built as the engine builds it. Each case runs ours and then the
// framework's on the same blocks, so the two sit next to each other in time and share the machine's load.
#include "BenchTiming.h"
#include "dsp/HalfBandOversampler.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <random>

namespace
{
constexpr int channels = 2;
constexpr int noiseLength = 44100; // one second: the blocks walk through it, so the input keeps changing

/** Times one up + gain + down per iteration, over consecutive blocks of a second of noise. */
template <typename Oversampler>
void run (benchmark::State& state, Oversampler& oversampler)
{
    const auto blockSize = (size_t) state.range (1);
    oversampler.initProcessing (blockSize);

    juce::AudioBuffer<float> noise (channels, noiseLength), output (channels, (int) blockSize);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < noiseLength; ++i)
            noise.setSample (c, i, dist (rng));

    auto out = juce::dsp::AudioBlock<float> (output);
    size_t start = 0;

    for (auto _ : state)
    {
        if (start + blockSize > (size_t) noiseLength)
            start = 0;

        auto up =
            oversampler.processSamplesUp (juce::dsp::AudioBlock<const float> (noise).getSubBlock (start, blockSize));
        up.multiplyBy (0.5f);
        oversampler.processSamplesDown (out);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        start += blockSize;
    }

    state.counters["exponent"] = (double) state.range (0);
    state.counters["block"] = (double) blockSize;
    state.counters["period_ns"] = 1.0e9 * (double) blockSize / benchtiming::sampleRate;
}

void Oversampler_Ours (benchmark::State& state)
{
    Orvalen::dsp::HalfBandOversampler oversampler (channels, (size_t) state.range (0));
    run (state, oversampler);
}

void Oversampler_Juce (benchmark::State& state)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    Oversampling oversampler (channels,
                              (size_t) state.range (0),
                              Oversampling::filterHalfBandFIREquiripple,
                              true,
                              true);
    run (state, oversampler);
}

const bool registered = []
{
    for (int exponent : { 1, 2, 3 })
        for (int block : { 64, 128, 512 })
            for (auto* function : { &Oversampler_Ours, &Oversampler_Juce })
                benchmark::RegisterBenchmark (function == &Oversampler_Ours ? "Oversampler_Ours" : "Oversampler_Juce",
                                              function)
                    ->Args ({ exponent, block })
                    ->ArgNames ({ "exponent", "block" })
                    ->Unit (benchmark::kNanosecond);
    return true;
}();
} // namespace

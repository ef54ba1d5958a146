// The whole processor at its default settings, stereo at 44.1 kHz, as a host drives it, beside the
// spring convolution alone (same IR length and block sizes) so the figures show where the time goes.
#include "BenchTiming.h"
#include "dsp/Convolver.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

namespace
{
using namespace benchtiming;

void Processor_Defaults (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    VantorraCoilvoxAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;

    measure (state, blockSize, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
    processor.releaseResources();
}

void Processor_AmpTremoloCabinet (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    VantorraCoilvoxAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);

    for (const auto* id : { "AMP", "CHORUS" })
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;

    measure (state, blockSize, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
}

/** Loads the spring's settings and recording into a convolver, as the engine does. */
void prepareWithTank (Orvalen::dsp::Convolver& convolver, int blockSize)
{
    VantorraCoilvoxAudioProcessor processor; // for its decoded tank recording
    juce::AudioBuffer<float> impulse (processor.getEngine().getTankImpulse (3));
    convolver.loadFromBuffer (std::move (impulse),
                              44100.0,
                              Orvalen::dsp::Convolver::Stereo::no,
                              Orvalen::dsp::Convolver::Trim::yes,
                              Orvalen::dsp::Convolver::Normalise::no);
    convolver.prepare (sampleRate, blockSize, 2);
}

void SpringConvolutionOnly (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    Orvalen::dsp::Convolver convolver (0, 8192);
    prepareWithTank (convolver, blockSize);

    measure (state, blockSize, [&] (juce::AudioBuffer<float>& block) { convolver.process (block); });
}

/** The spring convolution alone at 64-sample blocks, timed block by block over 60 frames of the tail's
    8192 samples: the median of each place in the frame keeps the work that recurs there and drops the
    scheduler's interruptions, so the worst place is the worst block the convolver itself makes. */
void SpringConvolution_FrameProfile (benchmark::State& state)
{
    constexpr int blockSize = 64, places = 8192 / blockSize, frames = 60;
    Orvalen::dsp::Convolver convolver (0, 8192);
    prepareWithTank (convolver, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::Random random (5);
    std::vector<std::vector<double>> byPlace ((size_t) places);

    for (auto _ : state)
    {
        for (int b = 0; b < (frames + 1) * places; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, random.nextFloat() - 0.5f);

            const auto start = std::chrono::steady_clock::now();
            convolver.process (block);
            const auto end = std::chrono::steady_clock::now();

            if (b >= places) // the first frame runs while the recording's first crossfade may still play
                byPlace[(size_t) (b % places)].push_back (
                    std::chrono::duration<double, std::micro> (end - start).count());
        }
    }

    std::vector<double> medians;

    for (auto& times : byPlace)
    {
        std::sort (times.begin(), times.end());
        medians.push_back (times[times.size() / 2]);
    }

    const auto worst = std::max_element (medians.begin(), medians.end());
    state.counters["worst_place_us"] = *worst;
    state.counters["worst_place_sample"] = (double) ((worst - medians.begin()) * blockSize);
    state.counters["mean_of_places_us"] = std::accumulate (medians.begin(), medians.end(), 0.0) / (double) places;
    std::sort (medians.begin(), medians.end());
    state.counters["typical_us"] = medians[medians.size() / 2];
}

/** A minute of noise or of exact silence at the defaults (the silence after the first block's tail):
    what the engine's idle skip saves while a track is quiet. Reports the CPU time of the whole minute. */
void Processor_Minute (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const bool silent = state.range (1) != 0;
    VantorraCoilvoxAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::Random random (3);
    const int blocks = (int) (60.0 * sampleRate / blockSize);

    for (auto _ : state)
    {
        const double cpuStart = processCpuSeconds();

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, silent ? 0.0f : random.nextFloat() - 0.5f);

            processor.processBlock (block, midi);
        }

        state.SetIterationTime (processCpuSeconds() - cpuStart);
    }

    state.counters["audio_s"] = 60.0;
}

void processorCases (benchmark::internal::Benchmark* b)
{
    for (const int blockSize : { 64, 128, 512 })
        b->Arg (blockSize);

    b->ArgNames ({ "block" })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
}
} // namespace

BENCHMARK (Processor_Defaults)->Apply (processorCases);
BENCHMARK (Processor_AmpTremoloCabinet)->Apply (processorCases);
BENCHMARK (SpringConvolutionOnly)->Apply (processorCases);
BENCHMARK (SpringConvolution_FrameProfile)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (Processor_Minute)
    ->ArgsProduct ({ { 64, 512 }, { 0, 1 } })
    ->ArgNames ({ "block", "silent" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseManualTime();

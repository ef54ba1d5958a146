// The whole processor at its default settings, stereo at 44.1 kHz, as a host drives it, beside the
// spring convolution alone (same IR length and block sizes) so the figures show where the time goes.
#include "BenchTiming.h"
#include "dsp/Convolver.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"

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

void SpringConvolutionOnly (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    VantorraCoilvoxAudioProcessor processor; // for its decoded tank recording
    Orvalen::dsp::Convolver convolver (0, 8192);
    juce::AudioBuffer<float> impulse (processor.getEngine().getTankImpulse (3));
    convolver.loadFromBuffer (std::move (impulse),
                              44100.0,
                              Orvalen::dsp::Convolver::Stereo::no,
                              Orvalen::dsp::Convolver::Trim::yes,
                              Orvalen::dsp::Convolver::Normalise::no);
    convolver.prepare (sampleRate, blockSize, 2);

    measure (state, blockSize, [&] (juce::AudioBuffer<float>& block) { convolver.process (block); });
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
BENCHMARK (Processor_Minute)
    ->ArgsProduct ({ { 64, 512 }, { 0, 1 } })
    ->ArgNames ({ "block", "silent" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseManualTime();

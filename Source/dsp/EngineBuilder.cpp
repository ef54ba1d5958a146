#include "dsp/EngineBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace Orvalen::dsp
{
namespace
{
    bool ratesMatch (double a, double b)
    {
        if (! std::isfinite (a) || ! std::isfinite (b))
            return false;

        const double difference = std::abs (a - b);
        return difference <= DBL_MIN || difference <= DBL_EPSILON * std::max (std::abs (a), std::abs (b));
    }

    juce::AudioBuffer<float> unitImpulse()
    {
        juce::AudioBuffer<float> unit (1, 1);
        unit.setSample (0, 0, 1.0f);
        return unit;
    }

    // Removes the leading and trailing samples below the threshold that every channel shares.
    juce::AudioBuffer<float> trimSilence (const juce::AudioBuffer<float>& ir, float threshold)
    {
        const int length = ir.getNumSamples(), channels = ir.getNumChannels();
        int leading = length, trailing = length;

        for (int channel = 0; channel < channels; ++channel)
        {
            const float* x = ir.getReadPointer (channel);
            int lead = 0, trail = 0;

            while (lead < length && std::abs (x[lead]) < threshold)
                ++lead;
            while (trail < length && std::abs (x[length - 1 - trail]) < threshold)
                ++trail;

            leading = std::min (leading, lead);
            trailing = std::min (trailing, trail);
        }

        if (leading == length)
        {
            juce::AudioBuffer<float> silent (channels, 1);
            silent.clear();
            return silent;
        }

        const int kept = std::max (1, length - (leading + trailing));
        juce::AudioBuffer<float> trimmed (channels, kept);

        for (int channel = 0; channel < channels; ++channel)
            trimmed.copyFrom (channel, 0, ir, channel, leading, kept);

        return trimmed;
    }

    juce::AudioBuffer<float> resample (juce::AudioBuffer<float> ir, double fromRate, double toRate)
    {
        const double ratio = fromRate / toRate;
        const int outLength = (int) std::nearbyint (std::max (1.0, ir.getNumSamples() / ratio));
        const int channels = ir.getNumChannels();

        juce::MemoryAudioSource source (ir, false);
        juce::ResamplingAudioSource resampler (&source, false, channels);
        resampler.setResamplingRatio (ratio);
        resampler.prepareToPlay (outLength, fromRate);

        juce::AudioBuffer<float> out (channels, outLength);
        out.clear();
        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, outLength));
        return out;
    }

    /** A convolver delayed by delaySamples: its block is the largest power of two within the delay, and
        what remains of the delay becomes leading zeros of its response. Its transforms are spread over
        its frames, so the tail's long frames never land in one audio block. */
    std::unique_ptr<UniformConvolver>
    makeTail (const float* response, size_t numSamples, size_t delaySamples, UniformConvolver::SpreadWindow window)
    {
        const size_t block = (size_t) juce::nextPowerOfTwo ((int) delaySamples + 1) / 2;
        std::vector<float> delayed (delaySamples - block + numSamples, 0.0f);
        std::copy (response, response + numSamples, delayed.end() - (ptrdiff_t) numSamples);
        return std::make_unique<UniformConvolver> (delayed.data(),
                                                   delayed.size(),
                                                   block,
                                                   UniformConvolver::Schedule::spread,
                                                   window);
    }

    /** Where a zero-latency head of headSize samples splits into a short head at the block and a middle
        convolver, or 0 to keep it whole. At small blocks the head's many short partitions cost most in
        every block, and partitions of 1024 samples past the split cost a fraction of that; from 256 up,
        the middle's extra transforms cost as much as they save (measured with the spring's tank and the
        cabinet). */
    size_t headSplitFor (size_t maximumBlockSize, size_t headSize)
    {
        const size_t block = (size_t) juce::nextPowerOfTwo ((int) std::max<size_t> (1, maximumBlockSize));
        const size_t split = block == 128 ? 8 * block : 16 * block;
        return block <= 128 && 2 * split <= headSize ? split : 0;
    }
} // namespace

//==============================================================================
EngineBuilder::EngineBuilder (int latency, int head, bool isZeroLatency)
    : storedIR (unitImpulse())
    , requestedLatency (latency)
    , headLength (head)
    , zeroLatency (isZeroLatency)
{
}

void EngineBuilder::applySpec (const juce::dsp::ProcessSpec& newSpec)
{
    const std::lock_guard<std::mutex> lock (mutex);
    spec = newSpec;
    slot.place (build());
}

void EngineBuilder::storeIR (
    juce::AudioBuffer<float>&& impulse, double sampleRate, Stereo stereo, Trim trim, Normalise normalise, int tag)
{
    const std::lock_guard<std::mutex> lock (mutex);
    normaliseLevel = normalise == Normalise::yes;
    storedTag = tag;
    irSampleRate = sampleRate;

    const int channels = std::min (stereo == Stereo::yes ? 2 : 1, impulse.getNumChannels());
    juce::AudioBuffer<float> kept;

    if (channels <= 0 || impulse.getNumSamples() <= 0)
    {
        kept = unitImpulse();
    }
    else
    {
        kept.setSize (channels, impulse.getNumSamples());
        for (int channel = 0; channel < channels; ++channel)
            kept.copyFrom (channel, 0, impulse, channel, 0, impulse.getNumSamples());
    }

    storedIR = trim == Trim::yes ? trimSilence (kept, trimThreshold) : std::move (kept);
    slot.place (build());
}

std::unique_ptr<EngineSet> EngineBuilder::build() const
{
    juce::AudioBuffer<float> ir (storedIR);

    if (! ratesMatch (irSampleRate, spec.sampleRate))
        ir = resample (std::move (ir), irSampleRate, spec.sampleRate);

    if (normaliseLevel)
    {
        double loudest = 0.0;

        for (int channel = 0; channel < ir.getNumChannels(); ++channel)
        {
            double energy = 0.0;
            const float* x = ir.getReadPointer (channel);
            for (int i = 0; i < ir.getNumSamples(); ++i)
                energy += (double) x[i] * x[i];
            loudest = std::max (loudest, energy);
        }

        ir.applyGain (loudest < 1.0e-8 ? 1.0f : (float) (0.125 / std::sqrt (loudest)));
    }
    else
    {
        // A higher running rate gives the IR more samples; scaling by the rate ratio keeps its level.
        ir.applyGain ((float) (irSampleRate / spec.sampleRate));
    }

    const size_t maxBufferSize =
        zeroLatency ? (size_t) spec.maximumBlockSize
                    : (size_t) juce::nextPowerOfTwo (std::max ((int) spec.maximumBlockSize, requestedLatency));
    const size_t length = (size_t) ir.getNumSamples();
    EngineSet::Convolvers heads, middles, tails;

    for (int channel = 0; channel < 2; ++channel)
    {
        const float* x = ir.getReadPointer (std::min (channel, ir.getNumChannels() - 1));
        // The second channel's long transforms fall between the first's.
        const auto window =
            channel == 0 ? UniformConvolver::SpreadWindow::wholeFrame : UniformConvolver::SpreadWindow::middleHalf;

        if (headLength <= 0)
        {
            heads.push_back (std::make_unique<UniformConvolver> (x, length, maxBufferSize));
            continue;
        }

        // The tail's delay equals its offset into the IR plus the head's latency, so head and tail join
        // without a gap.
        const size_t headSize = std::min (length, (size_t) headLength);
        const size_t split = zeroLatency ? headSplitFor (maxBufferSize, headSize) : 0;

        if (split > 0)
        {
            heads.push_back (std::make_unique<UniformConvolver> (x, split, maxBufferSize));
            middles.push_back (makeTail (x + split, headSize - split, split, window));
        }
        else
        {
            heads.push_back (std::make_unique<UniformConvolver> (x, headSize, maxBufferSize));
        }

        if (headSize < length)
            tails.push_back (
                makeTail (x + headSize, length - headSize, headSize + (zeroLatency ? 0 : maxBufferSize), window));
    }

    auto set = std::make_unique<EngineSet> (std::move (heads),
                                            std::move (middles),
                                            std::move (tails),
                                            (size_t) spec.maximumBlockSize,
                                            zeroLatency);
    set->setTag (storedTag);
    return set;
}
} // namespace Orvalen::dsp

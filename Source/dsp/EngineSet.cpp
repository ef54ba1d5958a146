/*
 * Runs a set of per-channel convolvers. For each channel, the tail and middle convolvers write
 * into two scratch rows, the head writes straight into the output, and both rows are then added to
 * it. Blocks are processed in chunks no longer than the scratch, so a block above the prepared
 * maximum still works. reset() clears every convolver.
 */
#include "dsp/EngineSet.h"

namespace Orvalen::dsp
{
EngineSet::EngineSet (
    Convolvers headsToUse, Convolvers middlesToUse, Convolvers tailsToUse, size_t maximumBlockSize, bool isZeroLatency)
    : heads (std::move (headsToUse))
    , middles (std::move (middlesToUse))
    , tails (std::move (tailsToUse))
    , delayedScratch (2, (int) std::max<size_t> (1, maximumBlockSize))
    , zeroLatency (isZeroLatency)
{
}

void EngineSet::process (const juce::dsp::AudioBlock<const float>& input,
                         const juce::dsp::AudioBlock<float>& output) noexcept
{
    const size_t channels = std::min ({ (size_t) 2, input.getNumChannels(), output.getNumChannels(), heads.size() });
    const size_t numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    const size_t scratchLength = (size_t) delayedScratch.getNumSamples();
    float* tailOut = delayedScratch.getWritePointer (0);
    float* middleOut = delayedScratch.getWritePointer (1);
    // Middles are used only when there is one for each convolved channel.
    const bool hasMiddles = middles.size() >= channels;

    for (size_t channel = 0; channel < channels; ++channel)
    {
        const float* in = input.getChannelPointer (channel);
        float* out = output.getChannelPointer (channel);

        for (size_t done = 0; done < numSamples;)
        {
            // For example, 300 samples with a 128-sample scratch run as chunks of 128, 128 and 44.
            const size_t chunk = std::min (numSamples - done, scratchLength);

            // The tail and the middle read their input before the head overwrites it, so in-place
            // blocks work.
            if (hasTails())
                tails[channel]->processDelayed (in + done, tailOut, chunk);

            if (hasMiddles)
                middles[channel]->processDelayed (in + done, middleOut, chunk);

            if (zeroLatency)
                heads[channel]->process (in + done, out + done, chunk);
            else
                heads[channel]->processDelayed (in + done, out + done, chunk);

            if (hasTails())
                juce::FloatVectorOperations::add (out + done, tailOut, (int) chunk);

            if (hasMiddles)
                juce::FloatVectorOperations::add (out + done, middleOut, (int) chunk);

            done += chunk;
        }
    }

    // This is skipped when no channel was convolved, because channel 0 would then hold no result.
    for (size_t channel = channels; channel < output.getNumChannels() && channels > 0; ++channel)
        juce::FloatVectorOperations::copy (output.getChannelPointer (channel),
                                           output.getChannelPointer (0),
                                           (int) numSamples);
}

void EngineSet::reset() noexcept
{
    for (auto& head : heads)
        head->reset();

    for (auto& middle : middles)
        middle->reset();

    for (auto& tail : tails)
        tail->reset();
}
} // namespace Orvalen::dsp

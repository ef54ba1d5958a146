#pragma once

#include "dsp/UniformConvolver.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace Orvalen::dsp
{
/** A ready-to-run convolution of up to two channels: one head convolver per channel and, when the IR
    is split, one tail convolver per channel whose delay equals its offset into the IR. A long
    zero-latency head may itself be split: a short head at the block size and a middle convolver in
    larger partitions, delayed by its offset like the tail.

    Built on the loader thread; run by the audio thread; destroyed on the loader thread.
*/
class EngineSet
{
public:
    using Convolvers = std::vector<std::unique_ptr<UniformConvolver>>;

    /** The tag of a set whose response was loaded without one. */
    static constexpr int noTag = -1;

    /** middles is empty or holds one convolver per head. */
    EngineSet (Convolvers heads, Convolvers middles, Convolvers tails, size_t maximumBlockSize, bool zeroLatency);

    /** Audio thread; never allocates. Writes min (2, channels) convolved channels and copies channel 0
        into any further output channels. Input and output may be the same block. */
    void process (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept;

    /** Audio or preparation thread; clears every convolver's state without allocating. */
    void reset() noexcept;

    /** What the owner of the convolver said the response belongs to when it loaded it (see
        Convolver::loadFromBufferNow); noTag for none. */
    int getTag() const noexcept { return tag; }
    void setTag (int newTag) noexcept { tag = newTag; }

    bool hasTails() const noexcept { return ! tails.empty(); }
    const Convolvers& getHeads() const noexcept { return heads; }
    const Convolvers& getMiddles() const noexcept { return middles; }
    const Convolvers& getTails() const noexcept { return tails; }

private:
    Convolvers heads, middles, tails;
    juce::AudioBuffer<float> delayedScratch; // the middle's and the tail's output of one chunk
    bool zeroLatency;
    int tag = noTag;
};
} // namespace Orvalen::dsp

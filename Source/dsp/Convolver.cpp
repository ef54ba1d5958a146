/*
 * Forwards a public convolver interface to a heap-held core, rounding the requested sizes and
 * gating the audio calls on a prepared flag. Load requests go to the core's request queue, which
 * the loader thread serves. prepare runs those loads and builds for the spec, after which process
 * and processCollected run the core's engines. Until prepare has run once, the audio entry points
 * do nothing, while tag queries and reset still reach the core.
 */
#include "dsp/Convolver.h"

#include "dsp/ConvolverCore.h"

namespace Orvalen::dsp
{
// The public noTag mirrors the engine set's, so tags pass through the core unchanged.
static_assert (Convolver::noTag == EngineSet::noTag);

namespace
{
    // Maps a requested size to the engine's: zero or less gives 0, and anything else gives the
    // next power of two of at least 64. For example, 100 gives 128, 20 gives 64 and 64 stays 64.
    int roundedLength (int samples)
    {
        if (samples <= 0)
            return 0;

        return std::max (64, juce::nextPowerOfTwo (samples));
    }
} // namespace

// Zero latency is judged from the raw request before rounding, so a latency of 1 is rounded to 64
// and is not zero-latency.
Convolver::Convolver (int latencySamples, int headLengthSamples)
    : core (std::make_unique<ConvolverCore> (
        roundedLength (latencySamples), roundedLength (headLengthSamples), latencySamples == 0))
{
}

Convolver::Convolver (BackgroundMessageQueue& sharedLoader, int latencySamples, int headLengthSamples)
    : core (std::make_unique<ConvolverCore> (
        sharedLoader, roundedLength (latencySamples), roundedLength (headLengthSamples), latencySamples == 0))
{
}

Convolver::~Convolver() = default;

void Convolver::prepare (const juce::dsp::ProcessSpec& spec)
{
    core->prepare (spec);
    // Set only once the core has been built for a spec.
    prepared = true;
}

void Convolver::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    prepare (juce::dsp::ProcessSpec{ sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numChannels });
}

void Convolver::process (const juce::dsp::AudioBlock<const float>& input,
                         const juce::dsp::AudioBlock<float>& output) noexcept
{
    // An unprepared core has a block size of 0, so its chunk loop would never advance through the
    // input.
    if (prepared)
        core->process (input, output);
}

void Convolver::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // The buffer's block serves as both input and output, so the convolved signal replaces its
    // contents.
    juce::dsp::AudioBlock<float> block (buffer);
    process (juce::dsp::AudioBlock<const float> (block), block);
}

// Unprepared, nothing is collected and false is returned, so any finished response keeps waiting.
bool Convolver::collect() noexcept { return prepared && core->collect(); }

void Convolver::processCollected (juce::AudioBuffer<float>& buffer,
                                  const juce::AudioBuffer<float>& fadingInput,
                                  float fadingGain) noexcept
{
    if (! prepared)
        return;

    juce::dsp::AudioBlock<float> block (buffer);
    // The same block is input and output, and fadingInput feeds only the outgoing set during a
    // crossfade. The core collects nothing on this path.
    core->process (block, juce::dsp::AudioBlock<const float> (fadingInput), fadingGain, block);
}

void Convolver::startOnWaitingResponse() noexcept
{
    if (prepared)
        core->startOnWaitingEngine();
}

// Tag queries are not gated on prepared, so they report noTag until an engine has been taken.
int Convolver::getActiveTag() const noexcept { return core->getActiveTag(); }
int Convolver::getFadingTag() const noexcept { return core->getFadingTag(); }

// Not gated on prepared: the core clears its state even before the first prepare.
void Convolver::reset() noexcept { core->reset(); }

void Convolver::loadFromMemory (
    const void* data, size_t numBytes, Stereo stereo, Trim trim, size_t maxLength, Normalise normalise) noexcept
{
    core->getLoadQueue().loadFromMemory (data, numBytes, stereo, trim, maxLength, normalise);
}

void Convolver::loadFromBuffer (
    juce::AudioBuffer<float>&& buffer, double sampleRate, Stereo stereo, Trim trim, Normalise normalise) noexcept
{
    core->getLoadQueue().loadFromBuffer (std::move (buffer), sampleRate, stereo, trim, normalise);
}

void Convolver::loadFromBufferNow (
    juce::AudioBuffer<float>&& buffer, double sampleRate, Stereo stereo, Trim trim, Normalise normalise, int tag)
{
    core->getLoadQueue().loadFromBufferNow (std::move (buffer), sampleRate, stereo, trim, normalise, tag);
}

// Blocks until every queued load has run or been dropped as stale.
void Convolver::completePendingLoads() { core->completePendingLoads(); }

bool Convolver::isCrossfading() const noexcept { return core->isCrossfading(); }
} // namespace Orvalen::dsp

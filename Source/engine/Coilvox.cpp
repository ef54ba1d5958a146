#include "engine/Coilvox.h"

#include "engine/BufferOps.h"

#include <cmath>
#include <limits>

namespace
{
/** How long a signal has been quiet at the end of a block, given the block's last sample with sound
    (−1 for none) and how long it had been quiet before the block. */
int samplesQuietAfter (int lastSound, int blockLength, int quietBefore) noexcept
{
    if (lastSound >= 0)
        return blockLength - 1 - lastSound;

    return std::min (quietBefore, std::numeric_limits<int>::max() / 2) + blockLength;
}

/** The chain is stereo at most. */
constexpr int maxChannels = 2;

/** Blocks the limiter is ready for before the first prepare (the host may ask for the latency first). */
constexpr juce::uint32 provisionalBlockSize = 512;

/** Samples of silence beyond every delay before the chain may freeze: a margin for rounding. */
constexpr int drainMarginSamples = 64;
} // namespace

//==============================================================================
Coilvox::Coilvox()
{
    inputStage.setGainTarget (inputGainFor (0.0f));
    inputStage.settleRamps();

    // The host may ask for the latency before the first prepare: it is the one for 44.1 kHz until then.
    limiter.prepare ({ sampleRate, provisionalBlockSize, (juce::uint32) maxChannels });
    recordLatencies();

    loader.start();
}

// The loader shapes responses from members declared after it: it stops before any of them goes.
Coilvox::~Coilvox() { loader.stop(); }

//==============================================================================
bool Coilvox::isStereo() const noexcept
{
    return numOutputChannels.load (std::memory_order_relaxed) == 2 && sendBuffer.getNumChannels() == 2;
}

void Coilvox::prepare (double newSampleRate, int newMaximumBlockSize, int numInputs, int numOutputs)
{
    sampleRate = newSampleRate;
    maximumBlockSize = juce::jmax (1, newMaximumBlockSize);
    inputChannels = juce::jlimit (1, maxChannels, numInputs);
    outputChannels = juce::jlimit (1, maxChannels, numOutputs);

    inputBuffer.setSize (inputChannels, maximumBlockSize);
    sendBuffer.setSize (outputChannels, maximumBlockSize);
    inputBuffer.clear();
    sendBuffer.clear();

    inputStage.prepare (sampleRate);
    sendStage.prepare (sampleRate, maximumBlockSize, outputChannels);

    // The response built here is already with the convolver, whose prepare starts playback on it.
    springResponse.prepare();
    springPath.prepare (sampleRate, maximumBlockSize, outputChannels);
    unitMix.prepare (sampleRate);
    amplifier.prepare (sampleRate, maximumBlockSize, outputChannels);
    tremolo.prepare (sampleRate, maximumBlockSize, outputChannels);
    cabinet.prepare (sampleRate, maximumBlockSize, outputChannels);

    limiter.prepare ({ sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) maxChannels });

    activeExponent = controls.getRequestedExponent();
    controls.pushChannelTargets (channelStrip, unitMix);
    channelStrip.prepare (sampleRate, maximumBlockSize, inputChannels, activeExponent.load());
    unitMix.setOversampledRate (std::ldexp (sampleRate, activeExponent.load()));

    recordLatencies();

    // The dry path waits for the unit's signal, which the oversampler delays.
    float longestUnitPath = 0.0f;

    for (int k = 0; k <= maxOversamplingExponent; ++k)
        longestUnitPath = std::max (longestUnitPath, unitPathLatency (k));

    globalMix.prepare (sampleRate, maximumBlockSize, longestUnitPath, unitPathLatency (activeExponent.load()));

    // Silence may only freeze the chain once whatever came in last has passed every delay: the
    // oversampler or the dry delay, the limiter's look-ahead, the width copy and the springs' travel.
    drainSamples = (int) std::ceil (longestUnitPath) + limiter.getLookaheadSamples()
                   + (int) std::ceil (SpringPath::widthDelayMs * sampleRate / 1000.0)
                   + (int) std::ceil (springResponse.getLongestOnsetSamples() * sampleRate / SpringPath::recordingRate)
                   + drainMarginSamples;

    settleRamps();
    settleOnNextBlock = true;
    firstBlockSincePrepare = true;
    ampPathIdle = true;
    inputSilent = false;
    outputSilent = false;
    idle = false;
    quietSamples = 0;
    outputQuietSamples = 0;
    heldQuietSamples = 0;
}

void Coilvox::settleRamps() noexcept
{
    inputStage.settleRamps();
    sendStage.settleRamps();
    channelStrip.settleRamps();
    springPath.settleRamps();
    unitMix.settleRamps();
    globalMix.settleRamps();
    amplifier.settleRamps();
    tremolo.settleRamps();
    cabinet.settleRamps();
}

void Coilvox::reset()
{
    // What rings on is listed at the declaration: a host's reset is no reason to cut the springs' tail.
    springPath.clearWidthCopy();
    globalMix.reset();
    cabinet.reset();
    tremolo.reset();
    settleOnNextBlock = true;
    settleRamps();
}

//==============================================================================
void Coilvox::process (juce::AudioBuffer<float>& hostBuffer) noexcept
{
    const int hostChannels = hostBuffer.getNumChannels();
    const int total = hostBuffer.getNumSamples();

    // The chain is stereo: wider buffers (an input bus of more than two channels) keep only the first two.
    for (int c = maxChannels; c < hostChannels; ++c)
        hostBuffer.clear (c, 0, total);

    if (maximumBlockSize <= 0 || hostChannels == 0 || total == 0)
        return;

    // Some hosts send more samples than announced: the stages are sized for the maximum, so slice.
    for (int start = 0; start < total; start += maximumBlockSize)
    {
        juce::AudioBuffer<float> slice (hostBuffer.getArrayOfWritePointers(),
                                        juce::jmin (maxChannels, hostChannels),
                                        start,
                                        juce::jmin (maximumBlockSize, total - start));
        processSlice (slice);
    }
}

void Coilvox::processSlice (juce::AudioBuffer<float>& hostSlice) noexcept
{
    const int n = hostSlice.getNumSamples();

    // A faulty upstream plug-in can send NaN or infinity; it must not poison filters and tails for good.
    for (int c = 0; c < hostSlice.getNumChannels(); ++c)
    {
        auto* data = hostSlice.getWritePointer (c);

        for (int i = 0; i < n; ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }

    applyPendingChanges();
    sizeWorkBuffers (n);
    inputStage.process (hostSlice, inputBuffer, n);
    sendStage.process (inputBuffer, sendBuffer, n);
    testInputSilence (hostSlice, n);

    // While nothing comes in and nothing held can still come out, every heavy stage keeps its state.
    idle = canSkip (n);

    if (idle)
    {
        // The springs have rung out: a response finished meanwhile takes over now, with nothing to
        // crossfade from, instead of fading in over the first sound that ends the silence.
        springPath.startOnWaitingResponse();
        advanceWhileIdle (n);
        return;
    }

    channelStrip.process (inputBuffer, n);
    const auto t = springPath.process (sendBuffer, springResponse.getSelectedTankIndex(), isStereo(), n);
    int lastHeldSound = std::max (lastSoundIn (inputBuffer, n), lastSoundIn (sendBuffer, n));

    unitMix.process (sendBuffer, inputBuffer, t, isStereo(), controls.getTone(), n);
    globalMix.process (hostSlice, sendBuffer, n);
    lastHeldSound = std::max (lastHeldSound, runAmplifierPath (hostSlice, n));
    heldQuietSamples = samplesQuietAfter (lastHeldSound, n, heldQuietSamples);

    juce::dsp::AudioBlock<float> block (hostSlice);
    limiter.process (juce::dsp::ProcessContextReplacing<float> (block));

    testOutputSilence (hostSlice, n);
}

void Coilvox::applyPendingChanges() noexcept
{
    // The channels' targets go first: a new oversampler starts its drive ramps settled on them.
    controls.applyChannelChanges (channelStrip, unitMix);

    if (const int exponent = controls.getRequestedExponent();
        exponent != activeExponent.load (std::memory_order_relaxed))
        switchOversampler (exponent);

    controls.pushTargets (targetedStages);

    // The parameter push that follows a prepare describes where playback starts, not a move to fade
    // into: the first block starts on the targets instead of ramping from the defaults.
    if (settleOnNextBlock)
    {
        settleOnNextBlock = false;
        settleRamps();
    }

    // So does a spring response built after prepare but before the first block (a host restoring a
    // project then): nothing has played yet, so there is nothing to crossfade from.
    if (firstBlockSincePrepare)
    {
        firstBlockSincePrepare = false;
        springPath.startOnWaitingResponse();
    }
}

void Coilvox::switchOversampler (int exponent) noexcept
{
    if (! channelStrip.switchOversampler (exponent))
        return;

    activeExponent.store (exponent, std::memory_order_relaxed);
    unitMix.setOversampledRate (std::ldexp (sampleRate, exponent));
    globalMix.setDelay (unitPathLatency (exponent));
}

float Coilvox::unitPathLatency (int exponent) const noexcept
{
    return latencyByExponent[(size_t) exponent].load (std::memory_order_relaxed);
}

void Coilvox::recordLatencies() noexcept
{
    // Kept as plain numbers, so that any thread may ask while prepare replaces the oversamplers.
    for (int k = 0; k <= maxOversamplingExponent; ++k)
        latencyByExponent[(size_t) k].store (channelStrip.getLatency (k), std::memory_order_relaxed);

    lookaheadSamples.store (limiter.getLookaheadSamples(), std::memory_order_relaxed);
}

double Coilvox::getOversamplingLatency() const { return (double) unitPathLatency (controls.getRequestedExponent()); }

int Coilvox::getLatencySamples() const
{
    return (int) std::lround (getOversamplingLatency()) + lookaheadSamples.load (std::memory_order_relaxed);
}

void Coilvox::sizeWorkBuffers (int numSamples) noexcept
{
    // Capacity was reserved in prepare, so this only changes the visible length.
    BufferOps::setLength (inputBuffer, numSamples);
    BufferOps::setLength (sendBuffer, numSamples);
}

//==============================================================================
// the silence rule
bool Coilvox::canSkip (int numSamples) noexcept
{
    // What came in last must have drained before this block starts (the block's own output would
    // otherwise be where it comes out), and the output must have stayed silent as long: a tail that
    // hovers at the threshold would otherwise stop and start the chain block by block.
    // What the stages hold counts as well as what comes out: MIX at 0 or OUT at its minimum silences the
    // output while the springs ring on, and a tail frozen then would come back stale when raised.
    if (! (inputSilent && quietSamples - numSamples >= drainSamples && outputQuietSamples >= drainSamples
           && heldQuietSamples >= drainSamples && limiter.isReleased()))
        return false;

    // A ramp on its way would arrive elsewhere than in a render that never stopped.
    bool moving = tremolo.isGliding();
    forEachControlRamp ([&moving] (const juce::SmoothedValue<float>& ramp) { moving = moving || ramp.isSmoothing(); });
    return ! moving;
}

void Coilvox::advanceWhileIdle (int n) noexcept
{
    outputQuietSamples = samplesQuietAfter (-1, n, outputQuietSamples);
    heldQuietSamples = samplesQuietAfter (-1, n, heldQuietSamples);

    // The tremolo's oscillator runs on in silence, as it would if every block were processed.
    if (! ampPathIdle)
        tremolo.advance (n);
}

void Coilvox::testInputSilence (const juce::AudioBuffer<float>& hostSlice, int n) noexcept
{
    const int channels = juce::jmin (numInputChannels.load (std::memory_order_relaxed), hostSlice.getNumChannels());

    if (channels <= 0 || n <= 0)
        return;

    const int sendChannels = sendBuffer.getNumChannels();
    int lastSound = -1;

    // From the end: only the last sample that carries sound matters for how long the chain must drain.
    for (int c = 0; c < channels; ++c)
    {
        const float* in = hostSlice.getReadPointer (c);
        const float* send = sendBuffer.getReadPointer (juce::jmin (c, sendChannels - 1));

        for (int i = n; --i > lastSound;)
        {
            if (in[i] != 0.0f || std::abs (send[i]) > silenceThreshold)
            {
                lastSound = i;
                break;
            }
        }
    }

    inputSilent = lastSound < 0;
    quietSamples = samplesQuietAfter (lastSound, n, quietSamples);
}

int Coilvox::lastSoundIn (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    int lastSound = -1;

    // From the end: only the last sample that carries sound matters for how long the chain must drain.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* data = buffer.getReadPointer (c);

        for (int i = juce::jmin (n, buffer.getNumSamples()); --i > lastSound;)
        {
            if (std::abs (data[i]) > silenceThreshold)
            {
                lastSound = i;
                break;
            }
        }
    }

    return lastSound;
}

void Coilvox::testOutputSilence (const juce::AudioBuffer<float>& hostSlice, int n) noexcept
{
    if (hostSlice.getNumChannels() == 0 || n <= 0)
        return;

    const int lastSound = lastSoundIn (hostSlice, n);
    outputSilent = lastSound < 0;
    outputQuietSamples = samplesQuietAfter (lastSound, n, outputQuietSamples);
}

//==============================================================================
int Coilvox::runAmplifierPath (juce::AudioBuffer<float>& hostSlice, int n) noexcept
{
    // Fully off and settled, the path contributes nothing: skip it, and start it clean when it returns.
    if (! amplifier.isActive())
    {
        ampPathIdle = true;
        return -1;
    }

    if (ampPathIdle)
    {
        ampPathIdle = false;
        amplifier.reset();
        cabinet.reset();
        tremolo.reset();
    }

    auto& amp = amplifier.processIn (hostSlice, n);

    const auto relaxed = std::memory_order_relaxed;
    Tremolo::Transport transport;
    transport.bpm = bpm.load (relaxed);
    transport.ppqPosition = ppqPosition.load (relaxed);
    transport.playing = isPlaying.load (relaxed);
    transport.restartRequested = tremoloRestartRequested.load (relaxed);
    controls.fillTremoloSettings (transport);

    const bool restartWasRequested = transport.restartRequested;
    tremolo.process (amp, transport, n);
    ppqPosition.store (transport.ppqPosition, relaxed);

    if (restartWasRequested && ! transport.restartRequested)
        tremoloRestartRequested.store (false, relaxed);

    cabinet.process (amp, n);
    const int lastSound = lastSoundIn (amp, n);
    amplifier.processOut (hostSlice, n);
    return lastSound;
}

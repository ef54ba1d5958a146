#pragma once

#include "dsp/ImpulseOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace Orvalen::dsp
{
class BackgroundMessageQueue;
class ConvolverCore;

/** Zero-latency (or fixed-latency) partitioned FFT convolution of up to two channels with an impulse
    response, optionally split into a head that runs at the host block size and a long tail that runs
    in large partitions.

    New impulse responses are prepared on a loader thread, the convolver's own or one it shares, and
    crossfaded in over 50 ms; the audio thread never waits for them.
*/
class Convolver
{
public:
    using Stereo = Orvalen::dsp::Stereo;
    using Trim = Orvalen::dsp::Trim;
    using Normalise = Orvalen::dsp::Normalise;

    /** latency 0 gives zero added latency; a head length of 0 keeps the whole IR in one uniform
        convolver. Other values are rounded up to a power of two of at least 64. Starts a loader thread
        of its own. */
    explicit Convolver (int latencySamples = 0, int headLengthSamples = 0);

    /** The same, with its loads and disposals queued on a loader that others may share; the loader
        must outlive the convolver and be started by its owner. */
    Convolver (BackgroundMessageQueue& sharedLoader, int latencySamples, int headLengthSamples);

    /** Stops and joins an own loader thread. */
    ~Convolver();

    /** Preparation thread; loads every request queued so far and builds for the spec. Blocks and allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Audio thread; wait-free and allocation-free. Writes only the convolved signal; input and output
        may be the same block. Does nothing before the first prepare. */
    void process (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept;

    /** Audio thread, in place on every channel of the buffer. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Audio thread; wait-free. For an owner whose signal depends on the response it feeds: collects a
        finished response, if one waits between crossfades, and starts crossfading to it; true when it
        did. The tags then say which responses play, and processCollected() runs them. */
    bool collect() noexcept;

    /** Audio thread, after collect() in the same block; wait-free. In place on the buffer, whose signal
        the incoming (or only) response convolves; while a crossfade runs, the outgoing response
        convolves fadingInput instead, which must hold as many channels and samples, and its output is
        scaled by fadingGain. */
    void processCollected (juce::AudioBuffer<float>& buffer,
                           const juce::AudioBuffer<float>& fadingInput,
                           float fadingGain = 1.0f) noexcept;

    /** Audio thread, while the output is silent (before the first process since prepare, or when the
        owner knows the response has rung out); wait-free. A finished response waiting now replaces the
        playing one outright instead of crossfading from it. */
    void startOnWaitingResponse() noexcept;

    /** Audio thread: the tag of the response playing, and of the one fading out during a crossfade
        (noTag when there is none, or it was loaded without one). */
    static constexpr int noTag = -1;
    int getActiveTag() const noexcept;
    int getFadingTag() const noexcept;

    /** The audio thread between two process calls, or the preparation thread; never while process()
        runs. Clears all convolution state without allocating or waiting. */
    void reset() noexcept;

    /** One thread at a time (audio thread included); wait-free. Queues a load of encoded audio (any basic
        format); the bytes are not copied and must outlive the request. maxLength 0 reads the whole file.
        Bytes that no format can read change nothing. */
    void loadFromMemory (
        const void* data, size_t numBytes, Stereo stereo, Trim trim, size_t maxLength, Normalise normalise) noexcept;

    /** One thread at a time (audio thread included); wait-free: the buffer is moved into the request. */
    void loadFromBuffer (
        juce::AudioBuffer<float>&& buffer, double sampleRate, Stereo stereo, Trim trim, Normalise normalise) noexcept;

    /** The loader thread itself (work it runs for the convolver's owner) or the preparation thread; never
        the audio thread. Builds the response here and now, without a trip through the queue, and leaves
        it for the next process() to crossfade to; a load queued earlier is dropped. The tag (0 or more)
        travels with the response, so the owner can tell which response plays. Blocks and allocates. */
    void loadFromBufferNow (juce::AudioBuffer<float>&& buffer,
                            double sampleRate,
                            Stereo stereo,
                            Trim trim,
                            Normalise normalise,
                            int tag = noTag);

    /** Offline rendering only (never the audio thread of a live host): runs every load requested so far
        on the calling thread, or waits for the loader's, so that the next process() starts the
        crossfade to the newest impulse response. Blocks and allocates. */
    void completePendingLoads();

    /** Audio thread: true while a new impulse response is being crossfaded in. */
    bool isCrossfading() const noexcept;

private:
    std::unique_ptr<ConvolverCore> core;
    bool prepared = false;
};
} // namespace Orvalen::dsp

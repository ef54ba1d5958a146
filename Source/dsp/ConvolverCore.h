#pragma once

#include "dsp/ConvolutionEngineQueue.h"
#include "dsp/ConvolutionMessageQueue.h"
#include "dsp/EngineCrossfader.h"

namespace Orvalen::dsp
{
/** The convolver's working parts: its loader (its own thread, or one it shares with other convolvers),
    the request queue, the running and the outgoing engine sets, and the crossfade between them. */
class ConvolverCore
{
public:
    /** Starts a loader thread of its own. */
    ConvolverCore (int requestedLatency, int headLength, bool zeroLatency);

    /** Queues its work on the given loader, which must outlive this core. */
    ConvolverCore (BackgroundMessageQueue& sharedLoader, int requestedLatency, int headLength, bool zeroLatency);
    ~ConvolverCore();

    /** Preparation thread; runs every queued load now and builds for the spec. May block and allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Audio thread; never allocates, locks (try-lock only) or waits. */
    void process (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept;

    /** Audio thread, after collect() in the same block: as process, but an outgoing engine convolves
        fadingInput (which may be input itself) and its output is scaled by fadingGain. Collects
        nothing: the caller prepared both inputs for the engines collect() left in place. */
    void process (const juce::dsp::AudioBlock<const float>& input,
                  const juce::dsp::AudioBlock<const float>& fadingInput,
                  float fadingGain,
                  const juce::dsp::AudioBlock<float>& output) noexcept;

    /** Audio thread; wait-free. Resends waiting requests and, between crossfades, collects a finished
        engine and starts crossfading to it; true when it did. */
    bool collect() noexcept;

    /** Audio thread, while the output is silent (before the first process() since prepare(), or once
        the response has rung out); wait-free. A finished engine waiting now replaces the running one
        outright: there is nothing to fade from. */
    void startOnWaitingEngine() noexcept;

    /** Audio thread: the tags of the running and the outgoing engine (EngineSet::noTag for none). */
    int getActiveTag() const noexcept;
    int getFadingTag() const noexcept;

    /** The thread that calls process(), between two calls, or the preparation thread; never while
        process() runs (it moves the outgoing engine set). Never allocates or waits. */
    void reset() noexcept;

    /** Offline thread; runs or waits for every queued load, leaving the newest engine in the slot. */
    void completePendingLoads();

    ConvolutionEngineQueue& getLoadQueue() noexcept { return *loadQueue; }
    bool isCrossfading() const noexcept { return crossfader.isRunning(); }

private:
    void processChunk (const juce::dsp::AudioBlock<const float>& input,
                       const juce::dsp::AudioBlock<const float>& fadingInput,
                       float fadingGain,
                       const juce::dsp::AudioBlock<float>& output,
                       bool collectFirst) noexcept;

    std::unique_ptr<ConvolutionMessageQueue> ownLoader;
    BackgroundMessageQueue& messageQueue;
    std::shared_ptr<ConvolutionEngineQueue> loadQueue;
    std::unique_ptr<EngineSet> fadingEngine, activeEngine;
    EngineCrossfader crossfader;
    size_t maximumBlockSize = 0;
};
} // namespace Orvalen::dsp

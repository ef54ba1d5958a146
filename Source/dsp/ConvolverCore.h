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

    /** The thread that calls process(), between two calls, or the preparation thread; never while
        process() runs (it moves the outgoing engine set). Never allocates or waits. */
    void reset() noexcept;

    /** Offline thread; runs or waits for every queued load, leaving the newest engine in the slot. */
    void completePendingLoads();

    ConvolutionEngineQueue& getLoadQueue() noexcept { return *loadQueue; }
    bool isCrossfading() const noexcept { return crossfader.isRunning(); }

private:
    void processChunk (const juce::dsp::AudioBlock<const float>& input,
                       const juce::dsp::AudioBlock<float>& output) noexcept;

    std::unique_ptr<ConvolutionMessageQueue> ownLoader;
    BackgroundMessageQueue& messageQueue;
    std::shared_ptr<ConvolutionEngineQueue> loadQueue;
    std::unique_ptr<EngineSet> fadingEngine, activeEngine;
    EngineCrossfader crossfader;
    size_t maximumBlockSize = 0;
};
} // namespace Orvalen::dsp

/*
 * Holds the audio-side state of a convolver: the running and outgoing engine sets and the
 * crossfade between them, fed by engines built through the request queue on a loader thread.
 * prepare runs the loader's queue, applies the spec and adopts any finished engine outright. The
 * audio calls then resend waiting requests, collect a new engine only between crossfades, and
 * split each block into chunks no larger than the prepared block size. Sets dropped on the audio
 * thread go to dispose, so the loader thread destroys them.
 */
#include "dsp/ConvolverCore.h"

namespace Orvalen::dsp
{
// The own loader is built first so that messageQueue can refer to its queue; the members are
// declared in that order.
ConvolverCore::ConvolverCore (int latency, int head, bool zeroLatency)
    : ownLoader (std::make_unique<ConvolutionMessageQueue>())
    , messageQueue (ownLoader->getQueue())
    , loadQueue (std::make_shared<ConvolutionEngineQueue> (messageQueue, latency, head, zeroLatency))
{
}

// ownLoader stays empty here, so destroying this core leaves the shared loader running.
ConvolverCore::ConvolverCore (BackgroundMessageQueue& sharedLoader, int latency, int head, bool zeroLatency)
    : messageQueue (sharedLoader)
    , loadQueue (std::make_shared<ConvolutionEngineQueue> (messageQueue, latency, head, zeroLatency))
{
}

// Engine sets go first, then the request queue (commands still queued then find it gone), then an own
// loader thread, which is stopped and joined without a time limit.
ConvolverCore::~ConvolverCore()
{
    activeEngine.reset();
    fadingEngine.reset();
    // A queued command's weak lock now fails, while a command already running keeps its own strong
    // reference until it returns.
    loadQueue.reset();
}

void ConvolverCore::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Runs every queued load on this thread before the spec is applied, blocking while the loader
    // thread runs a command.
    messageQueue.drainAll();
    crossfader.prepare (spec);
    loadQueue->applySpec (spec);

    // A finished engine replaces the active one outright, and the old set is destroyed on this
    // preparation thread.
    if (auto engine = loadQueue->takeEngine())
        activeEngine = std::move (engine);

    // Emptied so that the next collect is not held back by a leftover outgoing set.
    fadingEngine.reset();
    // Kept at 1 or more so that the chunk loops always advance; a spec block size of 0 gives
    // chunks of 1 sample.
    maximumBlockSize = std::max<size_t> (1, spec.maximumBlockSize);
}

void ConvolverCore::completePendingLoads()
{
    // A request the ring had no room for goes in once the commands ahead of it have run.
    do
    {
        // For example, with the ring full, resend leaves the request waiting; drainAll empties the
        // ring, and the next pass pushes the request.
        loadQueue->resend();
        messageQueue.drainAll();
    } while (loadQueue->hasWaitingRequest());
}

void ConvolverCore::reset() noexcept
{
    crossfader.reset();

    if (activeEngine != nullptr)
        activeEngine->reset();

    // Hands the outgoing set to the loader for destruction; dispose returns at once when none is
    // fading.
    loadQueue->dispose (std::move (fadingEngine));
}

void ConvolverCore::process (const juce::dsp::AudioBlock<const float>& input,
                             const juce::dsp::AudioBlock<float>& output) noexcept
{
    // Hosts may exceed the block size they announced; the buffers are sized for it, so split.
    const size_t numSamples = std::min (input.getNumSamples(), output.getNumSamples());

    // For example, 1000 samples with a prepared block size of 256 run as chunks of 256, 256, 256
    // and 232.
    for (size_t done = 0; done < numSamples;)
    {
        const size_t chunk = std::min (numSamples - done, maximumBlockSize);
        const auto in = input.getSubBlock (done, chunk);
        // The input doubles as the fading input at unit gain, and each chunk may pick up a
        // finished engine first.
        processChunk (in, in, 1.0f, output.getSubBlock (done, chunk), true);
        done += chunk;
    }
}

void ConvolverCore::process (const juce::dsp::AudioBlock<const float>& input,
                             const juce::dsp::AudioBlock<const float>& fadingInput,
                             float fadingGain,
                             const juce::dsp::AudioBlock<float>& output) noexcept
{
    // The shortest of the three blocks sets the length, so no block is read or written past its
    // end.
    const size_t numSamples = std::min ({ input.getNumSamples(), fadingInput.getNumSamples(), output.getNumSamples() });

    for (size_t done = 0; done < numSamples;)
    {
        const size_t chunk = std::min (numSamples - done, maximumBlockSize);
        // collectFirst is false: the caller's collect already fixed which engines run, and the
        // inputs it prepared match them.
        processChunk (input.getSubBlock (done, chunk),
                      fadingInput.getSubBlock (done, chunk),
                      fadingGain,
                      output.getSubBlock (done, chunk),
                      false);
        done += chunk;
    }
}

bool ConvolverCore::collect() noexcept
{
    // Each call gives a request or disposal that missed the ring earlier another chance to enter
    // it.
    loadQueue->resend();

    // A new set is only collected between crossfades; until then it waits in the slot.
    if (fadingEngine != nullptr)
        return false;

    auto incoming = loadQueue->takeEngine();

    if (incoming == nullptr)
        return false;

    // The previous active set, empty on the very first load, becomes the one the crossfade fades
    // from.
    fadingEngine = std::move (activeEngine);
    activeEngine = std::move (incoming);
    crossfader.start();
    return true;
}

void ConvolverCore::startOnWaitingEngine() noexcept
{
    loadQueue->resend();

    // During a crossfade a waiting engine is left for a collect once the fade ends.
    if (fadingEngine != nullptr)
        return;

    if (auto incoming = loadQueue->takeEngine())
    {
        // With nothing to fade from, the replaced set goes straight to the loader for destruction.
        loadQueue->dispose (std::move (activeEngine));
        activeEngine = std::move (incoming);
    }
}

int ConvolverCore::getActiveTag() const noexcept
{
    return activeEngine != nullptr ? activeEngine->getTag() : EngineSet::noTag;
}

int ConvolverCore::getFadingTag() const noexcept
{
    return fadingEngine != nullptr ? fadingEngine->getTag() : EngineSet::noTag;
}

void ConvolverCore::processChunk (const juce::dsp::AudioBlock<const float>& input,
                                  const juce::dsp::AudioBlock<const float>& fadingInput,
                                  float fadingGain,
                                  const juce::dsp::AudioBlock<float>& output,
                                  bool collectFirst) noexcept
{
    if (collectFirst)
        collect();

    // With no engine yet the output block is left as it was, which for in-place calls is the dry
    // input.
    if (activeEngine == nullptr)
        return;

    if (crossfader.isRunning())
    {
        // fadingEngine is null when the first engine fades in from nothing.
        crossfader.process (input, fadingInput, fadingGain, output, fadingEngine.get(), *activeEngine);

        // The set is disposed of in the chunk where the fade ends, which frees the slot for the
        // next collect.
        if (! crossfader.isRunning())
            loadQueue->dispose (std::move (fadingEngine));
    }
    else
    {
        activeEngine->process (input, output);
    }
}
} // namespace Orvalen::dsp

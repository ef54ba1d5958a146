#include "dsp/ConvolutionEngineQueue.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Orvalen::dsp
{
ConvolutionEngineQueue::ConvolutionEngineQueue (BackgroundMessageQueue& queue, int latency, int head, bool zeroLatency)
    : messageQueue (queue)
    , builder (latency, head, zeroLatency)
{
}

void ConvolutionEngineQueue::post (LoaderCommand&& command) noexcept
{
    // Only the newest unsent request matters: it replaces one still waiting for room in the ring.
    waitingRequest = std::move (command);
    resend();
}

void ConvolutionEngineQueue::resend() noexcept
{
    if (waitingDisposal != nullptr)
        messageQueue.tryPush (waitingDisposal);

    if (waitingRequest != nullptr)
        messageQueue.tryPush (waitingRequest);
}

void ConvolutionEngineQueue::applySpec (const juce::dsp::ProcessSpec& spec)
{
    // The audio thread is stopped: a set still waiting for the ring may go here.
    waitingDisposal = nullptr;
    builder.applySpec (spec);
}

std::unique_ptr<EngineSet> ConvolutionEngineQueue::takeEngine() noexcept
{
    if (waitingDisposal != nullptr)
        return {};

    return builder.takeEngine();
}

void ConvolutionEngineQueue::loadFromMemory (
    const void* data, size_t numBytes, Stereo stereo, Trim trim, size_t maxLength, Normalise normalise) noexcept
{
    post (
        [weak = weak_from_this(), number = ++latestLoad, data, numBytes, stereo, trim, maxLength, normalise]
        {
            if (auto queue = weak.lock(); queue != nullptr && queue->isNewestLoad (number))
                queue->loadEncodedNow (data, numBytes, stereo, trim, maxLength, normalise);
        });
}

void ConvolutionEngineQueue::loadFromBuffer (
    juce::AudioBuffer<float>&& buffer, double sampleRate, Stereo stereo, Trim trim, Normalise normalise) noexcept
{
    post (
        [weak = weak_from_this(),
         number = ++latestLoad,
         ir = std::move (buffer),
         sampleRate,
         stereo,
         trim,
         normalise]() mutable
        {
            // Resampling from a rate that is not a positive number has no meaning: keep the current IR.
            if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
                return;

            if (auto queue = weak.lock(); queue != nullptr && queue->isNewestLoad (number))
                queue->builder.storeIR (std::move (ir), sampleRate, stereo, trim, normalise);
        });
}

void ConvolutionEngineQueue::loadFromBufferNow (
    juce::AudioBuffer<float>&& buffer, double sampleRate, Stereo stereo, Trim trim, Normalise normalise, int tag)
{
    // Counts as the newest request, so that an older one still in the ring is not built after it.
    ++latestLoad;
    builder.storeIR (std::move (buffer), sampleRate, stereo, trim, normalise, tag);
}

bool ConvolutionEngineQueue::isNewestLoad (std::uint64_t number) noexcept
{
    if (number == latestLoad.load())
        return true;

    droppedLoads.fetch_add (1);
    return false;
}

void ConvolutionEngineQueue::loadEncodedNow (
    const void* data, size_t numBytes, Stereo stereo, Trim trim, size_t maxLength, Normalise normalise)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, numBytes, false)));

    // Bytes no format can read change nothing: the current IR stays in place.
    if (reader == nullptr || ! (reader->sampleRate > 0.0))
        return;

    const auto fileLength = (size_t) std::max<juce::int64> (0, reader->lengthInSamples);
    const auto length = (int) (maxLength > 0 ? std::min (maxLength, fileLength) : fileLength);
    const int channels = reader->numChannels < 2 ? 1 : 2;

    juce::AudioBuffer<float> ir (channels, length);
    reader->read (&ir, 0, length, 0, true, channels > 1);
    builder.storeIR (std::move (ir), reader->sampleRate, stereo, trim, normalise);
}

void ConvolutionEngineQueue::dispose (std::unique_ptr<EngineSet> engine) noexcept
{
    if (engine == nullptr)
        return;

    // Destroying a set frees every partition's spectra, which the audio thread must never do: when the
    // ring is full the set waits, and takeEngine collects nothing new until it has gone.
    jassert (waitingDisposal == nullptr);
    waitingDisposal = LoaderCommand ([set = std::move (engine)]() mutable { set.reset(); });
    messageQueue.tryPush (waitingDisposal);
}
} // namespace Orvalen::dsp

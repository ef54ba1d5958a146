#pragma once

#include "dsp/BackgroundMessageQueue.h"
#include "dsp/EngineBuilder.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Orvalen::dsp
{
/** The request side of a convolver: posts IR loads and engine disposals to the loader thread and holds
    the builder. Shared by the convolver (strong) and by queued commands (weak), so a command that runs
    after the convolver is gone does nothing.
*/
class ConvolutionEngineQueue : public std::enable_shared_from_this<ConvolutionEngineQueue>
{
public:
    ConvolutionEngineQueue (BackgroundMessageQueue& queue, int requestedLatency, int headLength, bool zeroLatency);

    /** One thread at a time (audio thread included); wait-free, never allocates. The bytes are not
        copied and must outlive the request. Bytes that no format can read leave the current IR in place. */
    void loadFromMemory (
        const void* data, size_t numBytes, Stereo stereo, Trim trim, size_t maxLength, Normalise normalise) noexcept;

    /** One thread at a time (audio thread included); wait-free, never allocates: the buffer is moved
        into the request. A replaced, never-sent request is freed on the calling thread. */
    void loadFromBuffer (
        juce::AudioBuffer<float>&& buffer, double sampleRate, Stereo stereo, Trim trim, Normalise normalise) noexcept;

    /** Loader or preparation thread; blocks on the builder. Builds the response on the calling thread and
        places the engine, carrying the tag, for the audio thread; a load queued before this call is
        dropped unbuilt. */
    void loadFromBufferNow (juce::AudioBuffer<float>&& buffer,
                            double sampleRate,
                            Stereo stereo,
                            Trim trim,
                            Normalise normalise,
                            int tag = EngineSet::noTag);

    /** Audio thread; wait-free: offers a waiting disposal and the waiting request to the ring again. */
    void resend() noexcept;

    /** Audio or preparation thread; wait-free, never destroys: hands the set to the loader thread for
        destruction. When the ring is full the set waits here and goes with the next resend(). */
    void dispose (std::unique_ptr<EngineSet> engine) noexcept;

    /** Preparation thread, audio stopped; blocks while the loader builds. A disposal still waiting for
        room is carried out here. */
    void applySpec (const juce::dsp::ProcessSpec& spec);

    /** Audio thread; wait-free. Hands out nothing while a disposal waits for room in the ring, so that
        every set the caller collects can be disposed of without one being destroyed on its thread. */
    std::unique_ptr<EngineSet> takeEngine() noexcept;

    /** Loader or preparation thread: decodes the bytes and stores the IR they hold. */
    void
    loadEncodedNow (const void* data, size_t numBytes, Stereo stereo, Trim trim, size_t maxLength, Normalise normalise);

    bool hasWaitingRequest() const noexcept { return waitingRequest != nullptr; }
    bool hasWaitingDisposal() const noexcept { return waitingDisposal != nullptr; }

    /** Loads the loader thread dropped unbuilt because a newer one had been requested. */
    int getDroppedLoads() const noexcept { return droppedLoads.load(); }

private:
    void post (LoaderCommand&& command) noexcept;

    /** Loader thread: whether the load with this number is still the newest one requested. */
    bool isNewestLoad (std::uint64_t number) noexcept;

    BackgroundMessageQueue& messageQueue;
    EngineBuilder builder;
    LoaderCommand waitingRequest;

    // An engine set the full ring could not take yet. At most one waits: no new set is collected
    // meanwhile, and each collected set is disposed of once.
    LoaderCommand waitingDisposal;

    // Every request is numbered; a queued load that is no longer the newest is dropped unbuilt, so a
    // burst of requests faster than the loader builds costs one build and frees its copies at once.
    std::atomic<std::uint64_t> latestLoad{ 0 };
    std::atomic<int> droppedLoads{ 0 };
};
} // namespace Orvalen::dsp

#pragma once

#include "dsp/BackgroundMessageQueue.h"
#include "engine/DecayRebuildThrottle.h"
#include "engine/SpringPath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/** Builds the spring path's response: the selected tank's recording shaped by the decay envelope,
    built into the spring convolver whenever the tank or the decay changes.

    A change only asks for a rebuild (the decay's through its throttle); the engine's loader thread
    serves the request, building from the newest settings, so one build may serve several requests.
    prepare builds at once, so that playback starts on the current settings; an offline render
    finishes a pending build before its next block.

    Threads: the setters run on any thread, the audio thread included: they store atomics and wake the
    loader, never blocking or allocating. prepare, serve and completePendingWork build (allocate, lock)
    and never run on the audio thread; one build runs at a time. The getters are for any thread. */
class SpringResponseBuilder
{
public:
    static constexpr int numResponseChannels = 2;
    static constexpr float decayShapeExponent = 3.14f;

    /** Decodes the three tanks' recordings (allocates). The loader is the thread that serves the
        requests; the path takes the finished responses. Both must outlive the builder. */
    SpringResponseBuilder (Orvalen::dsp::BackgroundMessageQueue& loader, SpringPath& springPath);

    //==============================================================================
    /** The "TANK" value, 1 to 3. */
    void setTank (float value);

    /** The "DECAY" value, −10 to 10; rebuilds as the throttle allows. */
    void setDecay (float value);

    /** A user gesture on the decay control began or ended, at this value. */
    void beginDecayGesture (float value);
    void endDecayGesture (float value);

    //==============================================================================
    /** Builds the response for the current tank and decay unless the last build was of those, and
        counts every request so far as served. From here on, changes ask the loader. Preparing thread. */
    void prepare();

    /** Once prepared, the same as prepare's build, for a change that must sound from the next block (a
        host restoring a project); a build the loader has under way is waited for. Any thread but the
        audio thread; blocks. */
    void buildPendingNow();

    /** Builds once if a rebuild was asked for; false when none was. The loader thread. */
    bool serve();

    /** Offline rendering: finishes a pending build and the convolver's load. Blocks. */
    void completePendingWork();

    //==============================================================================
    /** The selected tank's index, 0 to 2, for the stages. Audio thread. */
    size_t getSelectedTankIndex() const noexcept;

    /** The decoded recording of a tank (1 to 3), two channels at 44.1 kHz. */
    const juce::AudioBuffer<float>& getTankImpulse (int tankValue) const;

    /** The longest time, in samples at the recordings' rate, before any tank's first arrival. */
    int getLongestOnsetSamples() const noexcept { return longestOnsetSamples; }

    /** The tank whose response was built last, its length and channel count (tests and diagnostics). */
    struct BuiltResponse
    {
        int tank = 0;
        int numChannels = 0;
        int numSamples = 0;
        double decay = -1.0;
    };
    BuiltResponse getLastBuiltResponse() const;

    /** How many rebuilds have been asked for, and how many of those requests a finished build has
        served (diagnostics and tests). */
    int getRequestCount() const noexcept { return requests.load(); }
    int getServedCount() const noexcept { return served.load(); }

    /** Normalised decay (0 … 1) of the last rebuild request. */
    double getNormalisedDecay() const noexcept { return decayThrottle.getStoredDecay(); }

private:
    void request();
    void buildCurrent();
    void build();
    static double normalisedDecayFor (float value) noexcept;

    Orvalen::dsp::BackgroundMessageQueue& loader;
    SpringPath& springPath;

    std::atomic<int> tank{ 0 };
    std::atomic<float> latestDecay{ 0.0f };
    std::atomic<bool> prepared{ false };

    // the decoded tanks and the shaped copy, which goes straight to the convolver
    std::array<juce::AudioBuffer<float>, SpringPath::numTanks> tankImpulses;
    int longestOnsetSamples = 0;
    juce::AudioBuffer<float> preparedImpulse;
    juce::CriticalSection rebuildLock;
    BuiltResponse lastBuilt;
    DecayRebuildThrottle decayThrottle;
    std::atomic<int> requests{ 0 };
    std::atomic<int> served{ 0 };
    std::atomic<bool> wanted{ false };

    JUCE_DECLARE_NON_COPYABLE (SpringResponseBuilder)
};

#pragma once

#include "dsp/ConvolutionMessageQueue.h"
#include "engine/AmplifierPath.h"
#include "engine/Cabinet.h"
#include "engine/ChannelStrip.h"
#include "engine/ControlLaws.h"
#include "engine/GlobalMix.h"
#include "engine/InputStage.h"
#include "engine/SendStage.h"
#include "engine/SpringPath.h"
#include "engine/SpringResponseBuilder.h"
#include "engine/Tremolo.h"
#include "engine/UnitMixAndTone.h"
#include "engine/ZORLimiter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/** The effect's DSP engine: processes one host block in place, through its stages in order (input,
    send and pre-delay, channel strip, spring path, unit mix and tone, global mix, amplifier with
    tremolo and cabinet, limiter), and skips the heavy ones while nothing can reach the output.
    Its controls (ControlLaws) turn the setters' values into the stages' targets; its spring builder
    (SpringResponseBuilder) shapes the spring response whenever the tank or decay changes.

    Threads: prepare() and reset() run while the host does not call process(); process() runs on the
    audio thread and never allocates or waits once prepared. Setters may be called from any thread
    at any time: they only store values (atomics), which the audio thread applies at the start of its
    next block. The engine's one loader thread sleeps until there is work: it rebuilds the spring
    response when the tank or decay changes (or prepare does) and builds both convolvers' responses.
*/
class Coilvox
{
public:
    using Channel = ControlLaws::Channel;

    Coilvox();
    ~Coilvox();

    //==============================================================================
    /** Sizes every stage for the rate and block size; allocates. Host thread, audio stopped. */
    void prepare (double sampleRate, int maximumBlockSize, int numInputChannels, int numOutputChannels);

    /** Settles every ramp on its target and clears the dry line, the width copy, the cabinet and the
        LFO's phase. The pre-delay, the channels, the springs, the tone filters, the amplifier's tone
        stack and the limiter keep ringing, as a hardware unit's tank rings on when the music stops.
        Audio thread or host thread, never during process(). */
    void reset();

    /** Processes the buffer in place. Audio thread; wait-free and allocation-free. Blocks longer than
        the prepared maximum are processed in slices; channels beyond the second are cleared. */
    void process (juce::AudioBuffer<float>& hostBuffer) noexcept;

    //==============================================================================
    // Setters: any thread, never block, never allocate. They are given every plain value the engine
    // needs (it reads no parameter tree); the controls derive the stages' targets from them.
    void setInputLevel (float decibels) { controls.setInputLevel (decibels); }
    void setOutputLevel (float decibels) { controls.setOutputLevel (decibels); }
    void setChannelGain (Channel channel, float percent) { controls.setChannelGain (channel, percent); }
    void setChannelOn (Channel channel, bool shouldBeOn) { controls.setChannelOn (channel, shouldBeOn); }
    void setReverbAmount (float percent) { controls.setReverbAmount (percent); }
    void setReverbDrive (float percent) { controls.setReverbDrive (percent); }
    void setDecay (float value) { springResponse.setDecay (value); }
    void setTank (float value) { springResponse.setTank (value); }
    void setPreDelay (int milliseconds) { controls.setPreDelay (milliseconds); }
    void setWidth (float percent) { controls.setWidth (percent); }
    void setTone (float percent) { controls.setTone (percent); }
    void setGlobalMix (float percent) { controls.setGlobalMix (percent); }
    void setAmpOn (float value) { controls.setAmpOn (value); }
    void setAmpDrive (float value) { controls.setAmpDrive (value); }
    void setAmpMaster (float decibels) { controls.setAmpMaster (decibels); }
    void setBass (float decibels) { controls.setBass (decibels); }
    void setMid (float decibels) { controls.setMid (decibels); }
    void setTreble (float decibels) { controls.setTreble (decibels); }
    void setCabinetOn (float value) { controls.setCabinetOn (value); }
    void setTremoloOn (float value) { controls.setTremoloOn (value); }
    void setTremoloRate (float hertz) { controls.setTremoloRate (hertz); }
    void setTremoloDepth (float percent) { controls.setTremoloDepth (percent); }
    void setTremoloSync (float value) { controls.setTremoloSync (value); }
    void setTremoloSyncRate (float value) { controls.setTremoloSyncRate (value); }
    void setOversampling (float menuValue) { controls.setOversampling (menuValue); }

    /** A user gesture on the decay control began or ended; the value is the plain "DECAY" value. */
    void beginDecayGesture (float value) { springResponse.beginDecayGesture (value); }
    void endDecayGesture (float value) { springResponse.endDecayGesture (value); }

    //==============================================================================
    /** The input meter in dB (at least −60). Any thread, lock-free. */
    float getInputLevelDb() const noexcept { return inputStage.getLevelDb(); }

    /** Latency in samples of the oversampler for the factor last requested. Any thread. */
    double getOversamplingLatency() const;

    /** Whole samples by which the output trails the input for the factor last requested: the
        oversampler, which the dry path is delayed to match, and the limiter's look-ahead. Any thread. */
    int getLatencySamples() const;

    /** Offline rendering only (the processing thread while the host renders non-real-time, never the
        audio thread of a live host): finishes a pending spring rebuild and the convolvers' loads, so
        that a change sounds from the next block on. Allocates and blocks: the real-time rule holds in
        real-time mode only. */
    void completePendingSpringWork() { springResponse.completePendingWork(); }

    /** A restored tank or decay must sound from the next block: builds its spring response now, unless
        it is built already. The first block after prepare starts on it; a later block crossfades to it.
        Any thread but the audio thread, beside it or not; blocks while it builds. */
    void buildSpringResponseNow() { springResponse.buildPendingNow(); }

    /** The tank (0 to 2) of the spring response playing, or -1 before the first prepare. Audio thread. */
    int getPlayingTank() const noexcept { return springPath.getPlayingTank(); }

    /** The oversampling factor the audio thread currently runs (2 to 16). */
    int getActiveOversamplingFactor() const noexcept { return 1 << activeExponent.load (std::memory_order_relaxed); }

    /** The sample rate the limiter was prepared with, in whole hertz. */
    int getLimiterSampleRate() { return limiter.getInstance (0).getSampleRate(); }

    bool isInputSilent() const noexcept { return inputSilent; }
    bool isOutputSilent() const noexcept { return outputSilent; }

    /** True when the last block skipped the heavy stages because nothing held could reach the output. */
    bool isIdle() const noexcept { return idle; }

    /** Samples of silent input after which nothing the engine holds can still reach the output. */
    int getDrainSamples() const noexcept { return drainSamples; }

    /** How many spring-response rebuilds have been asked for, and how many of those requests have been
        served by a finished build, handed to the convolver (diagnostics and tests). */
    int getSpringRebuildCount() const noexcept { return springResponse.getRequestCount(); }
    int getCompletedSpringRebuildCount() const noexcept { return springResponse.getServedCount(); }

    /** How often the loader thread has woken up (diagnostics and tests). */
    int getLoaderWakeUpCount() const noexcept { return loader.getNumWakeUps(); }

    /** Normalised decay (0 … 1) of the last rebuild request. */
    double getNormalisedDecay() const noexcept { return springResponse.getNormalisedDecay(); }

    /** The decoded recording of a tank (1 to 3), two channels at 44.1 kHz. */
    const juce::AudioBuffer<float>& getTankImpulse (int tankValue) const
    {
        return springResponse.getTankImpulse (tankValue);
    }

    /** The tank whose response was built last, its length and channel count (tests and diagnostics). */
    using BuiltResponse = SpringResponseBuilder::BuiltResponse;
    BuiltResponse getLastBuiltResponse() const { return springResponse.getLastBuiltResponse(); }

    /** The two pre-delay lines' delays in samples and their crossfade gains (tests and diagnostics). */
    using PreDelayState = SendStage::PreDelayState;
    PreDelayState getPreDelayState() const noexcept { return sendStage.getPreDelayState(); }

    /** The peak value the tone section takes from channel B (tests and diagnostics). */
    float getChannelBPeakValue() const noexcept { return controls.getChannelBPeakValue(); }

    /** The LFO phase in radians (tests). */
    float getTremoloPhase() const noexcept { return tremolo.getPhase(); }
    double getTremoloRateHz() const noexcept { return controls.getTremoloRateHz(); }

    //==============================================================================
    // Written by the processor before every block (audio thread).
    std::atomic<int> numInputChannels{ 2 };
    std::atomic<int> numOutputChannels{ 2 };
    std::atomic<double> bpm{ 120.0 };
    std::atomic<double> ppqPosition{ 0.0 };
    std::atomic<bool> isPlaying{ false };
    std::atomic<bool> tremoloRestartRequested{ false };

    //==============================================================================
    static constexpr float silenceThreshold = 0.000001f;
    static constexpr float inputTrimDb = InputStage::trimDb;
    static constexpr int maxOversamplingExponent = ChannelStrip::maxExponent;

    /** The input stage's gain for an "IN" value: −14.5 dB offset (the trim adds 13.5), silent below −69. */
    static float inputGainFor (float decibels) noexcept { return ControlLaws::inputGainFor (decibels); }

    /** The oversampling exponent for an "OSMenu" value: 1 → 16×, 2 → 8×, 3 → 4×, 4 ("OFF") → 2×. */
    static int oversamplingExponentFor (float menuValue) noexcept
    {
        return ControlLaws::oversamplingExponentFor (menuValue);
    }

private:
    //==============================================================================
    void processSlice (juce::AudioBuffer<float>& host) noexcept;
    void applyPendingChanges() noexcept;
    void switchOversampler (int exponent) noexcept;
    void sizeWorkBuffers (int numSamples) noexcept;
    void testInputSilence (const juce::AudioBuffer<float>& host, int numSamples) noexcept;
    /** Runs the amplifier path; returns the last sample with sound that its cabinet holds (-1 for none). */
    int runAmplifierPath (juce::AudioBuffer<float>& host, int numSamples) noexcept;

    /** The last of the first n samples above the silence threshold in any channel, or -1. */
    static int lastSoundIn (const juce::AudioBuffer<float>& buffer, int n) noexcept;
    void testOutputSilence (const juce::AudioBuffer<float>& host, int numSamples) noexcept;
    bool canSkip (int numSamples) noexcept;
    bool isStereo() const noexcept;

    /** Calls fn with every ramp that follows a control, stage by stage (the LFO's own glide excepted). */
    template <typename Fn>
    void forEachControlRamp (Fn&& fn)
    {
        inputStage.forEachControlRamp (fn);
        sendStage.forEachControlRamp (fn);
        channelStrip.forEachControlRamp (fn);
        springPath.forEachControlRamp (fn);
        unitMix.forEachControlRamp (fn);
        globalMix.forEachControlRamp (fn);
        amplifier.forEachControlRamp (fn);
        tremolo.forEachControlRamp (fn);
        cabinet.forEachControlRamp (fn);
    }
    void settleRamps() noexcept;
    void advanceWhileIdle (int numSamples) noexcept;
    float unitPathLatency (int exponent) const noexcept;
    void recordLatencies() noexcept;

    // host facts
    int inputChannels = 2;
    int outputChannels = 2;
    double sampleRate = 44100.0;
    int maximumBlockSize = 0;
    bool inputSilent = false;
    bool outputSilent = false;
    bool idle = false;
    int quietSamples = 0, outputQuietSamples = 0, heldQuietSamples = 0;
    int drainSamples = 0;
    bool settleOnNextBlock = true;
    bool firstBlockSincePrepare = true;

    // oversampling: latencies kept as plain numbers, so any thread may ask while prepare rebuilds
    std::atomic<int> activeExponent{ 2 };
    std::array<std::atomic<float>, maxOversamplingExponent + 1> latencyByExponent{};
    std::atomic<int> lookaheadSamples{ 0 };

    ControlLaws controls{ bpm, tremoloRestartRequested };

    //==============================================================================
    // One loader thread per instance, shared by both convolvers, which also shapes the spring response.
    // It comes before the stages, whose convolvers queue on it; the constructor starts it once everything
    // it touches exists, and the destructor stops it before anything goes.
    Orvalen::dsp::BackgroundMessageQueue loader{ Orvalen::dsp::ConvolutionMessageQueue::capacity,
                                                 "Coilvox loader",
                                                 [this] { springResponse.serve(); } };

    //==============================================================================
    // the stages, in the order they run
    InputStage inputStage;
    SendStage sendStage;
    ChannelStrip channelStrip;
    SpringPath springPath{ loader };
    UnitMixAndTone unitMix;
    GlobalMix globalMix;
    AmplifierPath amplifier;
    Tremolo tremolo;
    Cabinet cabinet{ loader };
    ZORLimiter<float> limiter;
    bool ampPathIdle = true;

    const ControlLaws::Stages targetedStages{ inputStage, sendStage, springPath, unitMix,
                                              globalMix,  amplifier, cabinet,    tremolo };

    // the unit's signal and the reverb send, host rate
    juce::AudioBuffer<float> inputBuffer, sendBuffer;

    SpringResponseBuilder springResponse{ loader, springPath };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Coilvox)
};

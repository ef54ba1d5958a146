#pragma once

#include "engine/Coilvox.h"
#include "engine/RingDelay.h"
#include "plugin/EditorWidth.h"
#include "plugin/MessageThreadNotifier.h"
#include "plugin/MessageThreadPark.h"
#include "plugin/SessionOwner.h"
#include "plugin/SessionState.h"
#include "presets/PresetModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <mutex>

/** The object the host creates: owns the engine, the parameter tree and the session's state.

    Threads: the host calls processBlock on its audio thread, which never posts, locks, allocates or
    opens a file here; what the message thread must hear from it (a new latency, the first move after a
    preset was named) goes through the MessageThreadNotifier. getStateInformation and
    setStateInformation may run on any thread but the audio thread, beside the message thread: each
    runs whole under the state lock (lockState), which a preset load holds too and the audio thread
    never takes. */
class VantorraCoilvoxAudioProcessor : public juce::AudioProcessor,
                                      private juce::AudioProcessorValueTreeState::Listener,
                                      public juce::AudioProcessorListener,
                                      public SessionOwner
{
    // First, so that it goes last: see the destructor.
    MessageThreadPark teardownPark;

public:
    VantorraCoilvoxAudioProcessor();
    ~VantorraCoilvoxAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "OV Vantorra Coilvox"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 9.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    /** Any thread: leaves a request that the next processBlock carries out (see the definition). */
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;

    /** The editor's destructor calls this (message thread): see setTreeTimerRunning. */
    void editorClosed() noexcept { setTreeTimerRunning (false); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Any thread, the audio thread included: marks the named preset changed on the first move. */
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    //==============================================================================
    /** Delivers a plain value to the engine setter for the ID; unknown IDs are ignored.
        Any thread (automation on the audio thread, the editor and presets on the message thread). */
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    Coilvox& getEngine() noexcept { return engine; }

    /** The delay of the bypassed signal in samples (equal to the reported latency up to its capacity). */
    int getBypassDelaySamples() const noexcept { return bypassDelaySamples; }

    //==============================================================================
    // The presets' view of the session (SessionOwner): any thread but the audio thread.
    std::unique_lock<std::recursive_mutex> lockState() override { return std::unique_lock (stateLock); }
    void copyState (juce::MemoryBlock& chunk) override { getStateInformation (chunk); }
    void replaceState (const void* data, int sizeInBytes) override { setStateInformation (data, sizeInBytes); }
    bool canRestore (const juce::MemoryBlock& chunk) const override;
    bool needsHiddenSection (const juce::MemoryBlock& chunk) const override;
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept override { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameterTree() const noexcept override { return parameters; }
    SessionState& getSessionState() noexcept override { return session; }
    const SessionState& getSessionState() const noexcept override { return session; }

    /** Message thread: delivers notices from other threads now (tests, and hosts that pump by hand). */
    void deliverPendingNotices() { notifier.deliverPending(); }

    /** The current preset, its changed mark, favourites and the preset tree; see PresetModel for threads. */
    OV::PresetModel& getPresetModel() noexcept { return presetModel; }
    const OV::PresetModel& getPresetModel() const noexcept { return presetModel; }

    //==============================================================================
    Coilvox engine;
    juce::AudioProcessorValueTreeState parameters;
    juce::ApplicationProperties settings;
    std::atomic<bool> hiddenComboSet{ false };
    /** The last editor's width in pixels, for the next editor; message thread. */
    int editorWidth = EditorWidth::initial;

    static constexpr int maximumBypassDelay = 48000;

private:
    float getParameterValue (const char* parameterId) const;
    void pushParametersToEngine();
    void setTreeTimerRunning (bool shouldRun) noexcept;
    void updateHiddenCombination();

    /** Reports the engine's latency to the host, again until it stands; the notifier's delivery on the
        message thread, or the host's own thread in prepare (audio stopped, outside the framework's
        parameter locks). Never the audio thread, never inside a parameter listener. */
    void reportLatency();

    /** What the notifier carries to the message thread. */
    enum Notice : uint32_t
    {
        latencyChanged = 1,
        presetIdentityChanged = 2
    };
    void handleNotices (uint32_t notices);

    /** Keeps the input of every block, so that engaging bypass plays the input delayed by the latency. */
    void feedBypassDelay (const juce::AudioBuffer<float>& buffer);

    RingDelay bypassDelay;
    int bypassDelaySamples = 0;
    int bypassLanes = 0;
    int bypassBlockSize = 0;
    std::atomic<int> reportedLatency{ 0 };
    std::recursive_mutex latencyReportLock;
    std::atomic<bool> resetRequested{ false };

    SessionState session;
    std::recursive_mutex stateLock;
    OV::PresetModel presetModel;

    // Last, so that it goes first: nothing it delivers to can be gone before its thread is.
    MessageThreadNotifier notifier{ [this] (uint32_t notices) { handleNotices (notices); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorraCoilvoxAudioProcessor)
};

#pragma once

#include "engine/Coilvox.h"
#include "plugin/EditorFacingState.h"
#include "plugin/MessageThreadPark.h"
#include "presets/PresetModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** The object the host creates: owns the engine, the parameter tree and the state the editor shares. */
class VantorraCoilvoxAudioProcessor : public juce::AudioProcessor,
                                      private juce::AudioProcessorValueTreeState::Listener,
                                      public juce::AudioProcessorListener,
                                      private juce::AsyncUpdater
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
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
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

    /** The view kept for the editor; see EditorFacingState for threads. */
    EditorFacingState& getEditorState() noexcept { return editorState; }
    const EditorFacingState& getEditorState() const noexcept { return editorState; }

    /** The current preset, its changed mark, favourites and the preset tree; see PresetModel for threads. */
    OV::PresetModel& getPresetModel() noexcept { return presetModel; }
    const OV::PresetModel& getPresetModel() const noexcept { return presetModel; }

    //==============================================================================
    Coilvox engine;
    juce::AudioProcessorValueTreeState parameters;
    juce::ApplicationProperties settings;
    std::atomic<bool> hiddenComboSet{ false };
    std::atomic<bool> hiddenUnlocked{ false };
    int editorWidth = 1050;

    static constexpr int maximumBypassDelay = 48000;

private:
    float getParameterValue (const char* parameterId) const;
    void pushParametersToEngine();
    void setTreeTimerRunning (bool shouldRun) noexcept;
    void updateHiddenCombination();

    /** Reports the engine's latency to the host; message thread, or the host's thread in prepare. */
    void reportLatency();
    void handleAsyncUpdate() override { reportLatency(); }

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> bypassDelay{ maximumBypassDelay };
    int bypassDelaySamples = 0;
    int bypassLanes = 0;
    std::atomic<int> reportedLatency{ 0 };

    EditorFacingState editorState;
    OV::PresetModel presetModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorraCoilvoxAudioProcessor)
};

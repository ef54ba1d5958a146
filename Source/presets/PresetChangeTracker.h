#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace OV
{
/** Turns the first parameter change after it was armed into one call on the message thread; later
    changes are ignored until it is armed again (a preset named, a preset identity restored). */
class PresetChangeTracker : public juce::AudioProcessorListener, private juce::AsyncUpdater
{
public:
    explicit PresetChangeTracker (std::function<void()> onFirstChange);
    ~PresetChangeTracker() override;

    /** Any thread, including the audio thread: touches only an atomic and triggers the update. */
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** Drops a pending call and listens for the next first change. Any thread but the audio thread:
        a host may restore state on one of its own. */
    void rearm();

private:
    void handleAsyncUpdate() override;

    std::function<void()> onFirstChange;
    std::atomic<bool> notified{ false };
};
} // namespace OV

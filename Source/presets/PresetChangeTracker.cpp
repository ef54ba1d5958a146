#include "presets/PresetChangeTracker.h"

namespace OV
{
PresetChangeTracker::PresetChangeTracker (std::function<void()> callback)
    : onFirstChange (std::move (callback))
{
}

PresetChangeTracker::~PresetChangeTracker() { cancelPendingUpdate(); }

void PresetChangeTracker::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (notified.exchange (true))
        return;

    triggerAsyncUpdate();
}

void PresetChangeTracker::rearm()
{
    cancelPendingUpdate();
    notified = false;
}

void PresetChangeTracker::handleAsyncUpdate()
{
    if (onFirstChange)
        onFirstChange();
}
} // namespace OV

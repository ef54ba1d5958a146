#include "plugin/SessionState.h"

SessionState::PresetIdentity SessionState::getPresetIdentity() const
{
    const std::lock_guard<std::mutex> lock (identityLock);
    return { presetPath, (mark.load() & changedBit) != 0, presetNamed };
}

void SessionState::setPresetIdentity (const juce::String& path, bool changed)
{
    const std::lock_guard<std::mutex> lock (identityLock);
    presetPath = path;
    presetNamed = true;

    // A new naming starts a new generation, so that a move still holding the old word fails its exchange.
    const auto generation = (mark.load() & ~flagBits) + generationStep;
    mark.store (generation | armedBit | (changed ? changedBit : 0));
}

bool SessionState::markPresetChanged() noexcept
{
    // One exchange from the word this move saw: if the preset was named again meanwhile, the move
    // belonged to the one before and marks nothing.
    auto seen = mark.load();

    if ((seen & armedBit) == 0)
        return false;

    return mark.compare_exchange_strong (seen, (seen & ~armedBit) | changedBit);
}

void SessionState::disarmChangeMark() noexcept { mark.fetch_and (~armedBit); }

#pragma once

#include "plugin/SessionState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

/** What the presets need of the object that owns a session: its state chunk, copied and replaced whole
    (a preset file is that chunk on disk), its parameters, and its SessionState. The processor
    implements it; the presets depend on this alone, never on the processor.

    Threads: any thread but the audio thread, beside the message thread (the owner's chunk and the
    SessionState are safe to share; see SessionState). */
class SessionOwner
{
public:
    virtual ~SessionOwner() = default;

    /** Held around a whole save, restore or preset load (a check, a restore and a naming), so that
        none sees another half done. Re-entrant: copyState and replaceState take it too. The audio
        thread never takes it. */
    virtual std::unique_lock<std::recursive_mutex> lockState() = 0;

    /** The session's state chunk, as a host saves it. */
    virtual void copyState (juce::MemoryBlock& chunk) = 0;

    /** Restores a chunk; one that canRestore refuses changes nothing. */
    virtual void replaceState (const void* data, int sizeInBytes) = 0;

    /** True when the chunk is one replaceState restores: a complete chunk of this plug-in's state. */
    virtual bool canRestore (const juce::MemoryBlock& chunk) const = 0;

    /** True when the chunk switches on what only the unlocked hidden section may play. */
    virtual bool needsHiddenSection (const juce::MemoryBlock& chunk) const = 0;

    /** The parameters by ID, with their ranges and defaults. */
    virtual juce::AudioProcessorValueTreeState& getParameterTree() noexcept = 0;
    virtual const juce::AudioProcessorValueTreeState& getParameterTree() const noexcept = 0;

    /** The view, the preset identity and the hidden section's unlock. */
    virtual SessionState& getSessionState() noexcept = 0;
    virtual const SessionState& getSessionState() const noexcept = 0;
};

#pragma once

#include "plugin/View.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>

/** What a session keeps besides the parameter values: the editor's view, the preset the preset bar
    names with its changed mark, and whether the hidden section is unlocked. The processor owns the one
    copy and saves it in its state chunk; the editor and the preset model read and change it through
    the processor and keep no copies.

    Threads: any function may run on any thread but the audio thread, at the same time as any other
    (a host saves and restores on a thread of its own while the message thread loads presets and
    switches views): the view and the flags are atomics, and the preset identity is read and written
    whole under a lock that only those threads take. markPresetChanged() is for the audio thread too:
    it touches atomics only. */
class SessionState
{
public:
    /** The preset the preset bar names. */
    struct PresetIdentity
    {
        /** The preset file's full path, or empty. */
        juce::String path;

        /** The parameters moved since the preset was loaded or saved. */
        bool changed = false;

        /** Named at all (by a preset bar, a load, a save or a restored chunk); until then the state
            chunk carries no preset, as a session that never had an editor always saved. */
        bool named = false;
    };

    View getView() const noexcept { return static_cast<View> (view.load()); }
    void setView (View newView) noexcept { view.store (storedViewNumber (newView)); }

    PresetIdentity getPresetIdentity() const;

    /** Names the preset and its mark, and arms the mark: the next parameter move sets it. */
    void setPresetIdentity (const juce::String& path, bool changed);

    /** A parameter moved: the first move after the identity was set marks it changed and returns
        true; later ones return false until it is set again. Any thread; wait-free. */
    bool markPresetChanged() noexcept;

    /** Parameter moves no longer mark the preset until its identity is set again (a restore's own
        moves are not the user's). Any thread; wait-free. */
    void disarmChangeMark() noexcept;

    /** One flag, set by the pass phrase or by the unlock file; nothing but a test locks it again. */
    bool isHiddenSectionUnlocked() const noexcept { return hiddenUnlocked.load(); }
    void setHiddenSectionUnlocked (bool unlocked) noexcept { hiddenUnlocked.store (unlocked); }

private:
    std::atomic<int> view{ storedViewNumber (View::simple) };

    mutable std::mutex identityLock;
    juce::String presetPath;
    bool presetNamed = false;

    // The changed mark, whether the next move sets it, and a count of namings, in one word that
    // only ever changes whole: a move for one preset can never land on the next one's mark.
    static constexpr uint64_t changedBit = 1, armedBit = 2, flagBits = changedBit | armedBit, generationStep = 4;
    std::atomic<uint64_t> mark{ armedBit };

    std::atomic<bool> hiddenUnlocked{ false };
};

#pragma once

#include "dsp/Convolver.h"
#include "engine/RingDelay.h"
#include "engine/StageContract.h"
#include "engine/TwoPoleHighPassFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The spring path: a short polarity-flipped copy that spreads the send across the stereo tank, the
    tank's drive into its shaper, a 50 Hz high-pass, the tank's recorded response and its make-up.
    Follows the StageContract; the response's loading functions say their threads. */
class SpringPath
{
public:
    static constexpr size_t numTanks = 3;
    static constexpr int widthDelayMs = 6;
    static constexpr int headSamples = 8192;
    static constexpr double recordingRate = 44100.0;

    /** Each tank's level trim, applied after the springs (by the unit's mix). */
    static constexpr std::array<float, numTanks> tankTrimDb{ -8.0f, -5.0f, -7.0f };

    /** The convolver loads on a thread of its own. */
    SpringPath();

    /** The convolver loads on the given loader, which must outlive the path. */
    explicit SpringPath (Orvalen::dsp::BackgroundMessageQueue& loader);

    void prepare (double newSampleRate, int maximumBlockSize, int numChannels);

    /** Clears the width copy's line, the high-pass and the convolution's history. */
    void reset() noexcept;

    /** Clears the width copy's line alone: the springs ring on. */
    void clearWidthCopy() noexcept { widthLine.reset(); }

    void settleRamps() noexcept;

    /** The tank's drive (1 … about 24) for tank index 0 to 2. */
    void setDriveTarget (size_t tank, float drive) noexcept;

    /** Runs the send through the tank whose response plays (selectedTank, 0 to 2, until a response
        loaded with its tank plays); the width copy only for a stereo send. While a response of another
        tank crossfades in, the outgoing one keeps hearing the send through its own tank's drive and
        make-up, and its own trim. Returns the tank whose trim the caller applies to the result. */
    size_t process (juce::AudioBuffer<float>& send, size_t selectedTank, bool stereo, int n) noexcept;

    /** While nothing sounds through the springs (before the first block since prepare, or once they have
        rung out): a finished response takes over at once, as there is nothing to crossfade from. */
    void startOnWaitingResponse() noexcept { convolver.startOnWaitingResponse(); }

    /** Hands a response recorded at 44.1 kHz to the convolver. Audio thread or, with audio stopped,
        the preparing thread; the convolver loads it in the background and crossfades. */
    void loadResponse (juce::AudioBuffer<float>&& response) noexcept;

    /** The same, built on the calling thread: the loader's own work or the preparing thread. Blocks.
        The tank (0 to 2) is the one whose drive, make-up and trim the response plays with. */
    void loadResponseNow (juce::AudioBuffer<float>&& response, size_t tank);

    /** The tank of the response playing, or -1 before one loaded with its tank plays. Audio thread. */
    int getPlayingTank() const noexcept { return convolver.getActiveTag(); }

    /** Finishes a pending load at once (offline rendering). Blocks. */
    void completePendingLoads() { convolver.completePendingLoads(); }

    template <typename Fn>
    void forEachControlRamp (Fn&& fn)
    {
        for (size_t t = 0; t < numTanks; ++t)
        {
            fn (preGain[t]);
            fn (postDrive[t]);
        }
    }

private:
    void runWidthCopy (juce::AudioBuffer<float>& send, int n) noexcept;

    /** The tank's drive into the shaper, its make-up and the high-pass: everything before the springs
        that depends on the tank. */
    void drive (juce::AudioBuffer<float>& send, size_t tank, TwoPoleHighPassFilter& filter, int n) noexcept;

    double sampleRate = 44100.0;
    std::array<juce::SmoothedValue<float>, numTanks> preGain, postDrive;
    TwoPoleHighPassFilter highPass;
    RingDelay widthLine;
    juce::AudioBuffer<float> widthCopy;

    // During a crossfade between tanks: the send as the outgoing tank hears it, and its high-pass,
    // which carries on from the path's at the crossfade's start.
    juce::AudioBuffer<float> fadingSend;
    TwoPoleHighPassFilter fadingHighPass;
    Orvalen::dsp::Convolver convolver;
};

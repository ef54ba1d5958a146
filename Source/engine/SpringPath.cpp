#include "engine/SpringPath.h"

#include "engine/BufferOps.h"
#include "engine/WaveShapers.h"

namespace
{
constexpr float tankMakeup[SpringPath::numTanks] = { 23.0f, 20.0f, 22.0f };
constexpr float tubeSlope = 5.0f;
constexpr float tubeOffset = 0.006629f;
constexpr float clipKnee = 0.5f;
constexpr float widthCopyGain = 0.2f;
constexpr float makeupDb = -53.0f;

// The shaper's output for silence, worked out when the library loads: as a function-local static it
// would first be set on the audio thread, behind the runtime's guard (on MinGW a process-wide mutex).
const float shaperRest = WaveShapers::softClip (WaveShapers::tube (0.0f, tubeSlope, tubeOffset), clipKnee);

// The recordings are conditioned alike whichever way they arrive: mono, trimmed of silence, level kept.
using Convolver = Orvalen::dsp::Convolver;
constexpr auto responseChannels = Convolver::Stereo::no;
constexpr auto responseTrim = Convolver::Trim::yes;
constexpr auto responseLevel = Convolver::Normalise::no;
} // namespace

SpringPath::SpringPath()
    : convolver (0, headSamples)
{
}

SpringPath::SpringPath (Orvalen::dsp::BackgroundMessageQueue& loader)
    : convolver (loader, 0, headSamples)
{
}

void SpringPath::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    sampleRate = newSampleRate;
    widthCopy.setSize (numChannels, maximumBlockSize);
    widthCopy.clear();
    fadingSend.setSize (numChannels, maximumBlockSize);
    fadingSend.clear();

    convolver.prepare (sampleRate, maximumBlockSize, numChannels);

    widthLine.prepare (numChannels, (int) (widthDelayMs * sampleRate / 1000.0 + 10.0), maximumBlockSize);
    widthLine.reset();
    widthLine.setDelay (
        (float) juce::jmin (widthDelayMs * sampleRate / 1000.0, (double) widthLine.getMaximumDelaySamples()));

    for (auto* filter : { &highPass, &fadingHighPass })
    {
        filter->sampleRate = (float) sampleRate;
        filter->setParameters (50.0f, 0.71f, 0.0f);
    }

    settleRamps();
}

void SpringPath::reset() noexcept
{
    widthLine.reset();
    highPass.reset();
    fadingHighPass.reset();
    convolver.reset();
}

void SpringPath::settleRamps() noexcept
{
    for (size_t t = 0; t < numTanks; ++t)
    {
        preGain[t].reset (sampleRate, StageContract::rampSeconds);
        postDrive[t].reset (sampleRate, StageContract::rampSeconds);
    }
}

void SpringPath::setDriveTarget (size_t tank, float drive) noexcept
{
    preGain[tank].setTargetValue (drive);
    postDrive[tank].setTargetValue (drive);
}

void SpringPath::loadResponse (juce::AudioBuffer<float>&& response) noexcept
{
    convolver.loadFromBuffer (std::move (response), recordingRate, responseChannels, responseTrim, responseLevel);
}

void SpringPath::loadResponseNow (juce::AudioBuffer<float>&& response, size_t tank)
{
    convolver.loadFromBufferNow (std::move (response),
                                 recordingRate,
                                 responseChannels,
                                 responseTrim,
                                 responseLevel,
                                 (int) tank);
}

void SpringPath::runWidthCopy (juce::AudioBuffer<float>& send, int n) noexcept
{
    BufferOps::setLength (widthCopy, n);
    BufferOps::copyMapped (widthCopy, send, n);
    widthLine.process (widthCopy, n);
    widthCopy.applyGain (1, 0, n, -1.0f);

    for (int c = 0; c < 2; ++c)
        send.addFrom (c, 0, widthCopy, c, 0, n, widthCopyGain);
}

size_t SpringPath::process (juce::AudioBuffer<float>& send, size_t selectedTank, bool stereo, int n) noexcept
{
    if (stereo && send.getNumChannels() == 2)
        runWidthCopy (send, n);

    // The tank's gains belong to its response: they change when its response does, not when the
    // tank is chosen, and an outgoing response keeps its own until it has faded out.
    const bool crossfadeStarted = convolver.collect();
    const int playing = convolver.getActiveTag();
    const int fading = convolver.isCrossfading() ? convolver.getFadingTag() : Orvalen::dsp::Convolver::noTag;
    const size_t t = playing >= 0 && playing < (int) numTanks ? (size_t) playing : selectedTank;
    const bool ownSendForFading = fading >= 0 && fading < (int) numTanks && (size_t) fading != t;
    float fadingTrim = 1.0f;

    if (ownSendForFading)
    {
        const auto f = (size_t) fading;

        if (crossfadeStarted)
            fadingHighPass = highPass;

        BufferOps::setLength (fadingSend, n);
        BufferOps::copyMapped (fadingSend, send, n);
        drive (fadingSend, f, fadingHighPass, n);

        // The caller trims the sum for the incoming tank: the outgoing one's output, its tail included,
        // keeps its own trim instead.
        fadingTrim = juce::Decibels::decibelsToGain (tankTrimDb[f]) / juce::Decibels::decibelsToGain (tankTrimDb[t]);
    }

    drive (send, t, highPass, n);
    convolver.processCollected (send, ownSendForFading ? fadingSend : send, fadingTrim);
    send.applyGain (0, n, juce::Decibels::decibelsToGain (makeupDb));
    return t;
}

void SpringPath::drive (juce::AudioBuffer<float>& send, size_t t, TwoPoleHighPassFilter& filter, int n) noexcept
{
    BufferOps::applyRamp (preGain[t], send, n);

    // The shaper's output for silence is taken off here, not left to the high-pass: a constant would step
    // through it, and through the springs, whenever the path starts from rest.
    const float rest = shaperRest;

    for (int c = 0; c < send.getNumChannels(); ++c)
    {
        auto* data = send.getWritePointer (c);

        for (int i = 0; i < n; ++i)
            data[i] = WaveShapers::softClip (WaveShapers::tube (data[i], tubeSlope, tubeOffset), clipKnee) - rest;
    }

    // The shaper's make-up falls as the drive rises.
    if (! postDrive[t].isSmoothing())
    {
        send.applyGain (0, n, tankMakeup[t] / std::pow (postDrive[t].getTargetValue(), 0.75f));
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = tankMakeup[t] / std::pow (postDrive[t].getNextValue(), 0.75f);

            for (int c = 0; c < send.getNumChannels(); ++c)
                send.getWritePointer (c)[i] *= g;
        }
    }

    filter.processBlock (send);
}

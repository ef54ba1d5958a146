#include "engine/SpringResponseBuilder.h"

#include "CoilvoxBinaryData.h"
#include "engine/EmbeddedWav.h"

#include <cmath>

namespace
{
// decay envelope
constexpr float decayDepth = 8.8f;
constexpr float decayBias = 0.03f;
constexpr float decayLevelExponent = 0.1f;
constexpr int decaySegments = 20;

constexpr int firstTank = 1;
constexpr int lastTank = (int) SpringPath::numTanks;

int tankIndexFor (int tankValue) noexcept { return juce::jlimit (firstTank, lastTank, tankValue) - firstTank; }

/** Where a recording's first arrival starts: the first sample within 120 dB of its peak. */
int firstArrivalOf (const juce::AudioBuffer<float>& recording) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < recording.getNumChannels(); ++c)
        peak = std::max (peak, recording.getMagnitude (c, 0, recording.getNumSamples()));

    int first = recording.getNumSamples();

    for (int c = 0; c < recording.getNumChannels(); ++c)
    {
        const float* data = recording.getReadPointer (c);

        for (int i = 0; i < first; ++i)
        {
            if (std::abs (data[i]) > peak * 1.0e-6f)
            {
                first = i;
                break;
            }
        }
    }

    return first;
}
} // namespace

SpringResponseBuilder::SpringResponseBuilder (Orvalen::dsp::BackgroundMessageQueue& loaderToWake,
                                              SpringPath& pathToBuildInto)
    : loader (loaderToWake)
    , springPath (pathToBuildInto)
{
    // The recordings are decoded once; every later tank or decay change works from these copies.
    EmbeddedWav::read (tankImpulses[2],
                       CoilvoxBinaryData::coilvoxTank_wav,
                       (size_t) CoilvoxBinaryData::coilvoxTank_wavSize);
    EmbeddedWav::read (tankImpulses[1],
                       CoilvoxBinaryData::beltonTank_wav,
                       (size_t) CoilvoxBinaryData::beltonTank_wavSize);
    EmbeddedWav::read (tankImpulses[0],
                       CoilvoxBinaryData::accutronicsTank_wav,
                       (size_t) CoilvoxBinaryData::accutronicsTank_wavSize);

    for (const auto& recording : tankImpulses)
        longestOnsetSamples = std::max (longestOnsetSamples, firstArrivalOf (recording));
}

double SpringResponseBuilder::normalisedDecayFor (float value) noexcept { return (value + 10.0) / 20.0; }

//==============================================================================
void SpringResponseBuilder::setTank (float value)
{
    if (tank.exchange ((int) value) != (int) value)
        request();
}

void SpringResponseBuilder::setDecay (float value)
{
    latestDecay.store (value);

    if (decayThrottle.valueChanged (normalisedDecayFor (value)))
        request();
}

void SpringResponseBuilder::beginDecayGesture (float value)
{
    latestDecay.store (value);

    if (decayThrottle.gestureBegan (normalisedDecayFor (value)))
        request();
}

void SpringResponseBuilder::endDecayGesture (float value)
{
    latestDecay.store (value);

    if (decayThrottle.gestureEnded (normalisedDecayFor (value)))
        request();
}

void SpringResponseBuilder::request()
{
    // Before the first prepare a value is only stored: prepare builds from the tank and decay it finds.
    if (! prepared.load())
        return;

    // Wait-free, so the audio thread may ask: two atomic stores and a wake-up that never blocks.
    ++requests;
    wanted.store (true);
    loader.wake();
}

//==============================================================================
void SpringResponseBuilder::prepare()
{
    // From here on a tank or decay change asks the loader for a new response; a change that arrives
    // while this call reads them is built again by the loader.
    prepared.store (true);

    // Playback starts on the response of the current tank and decay, whatever the loader has built
    // so far: a change made just before this call (a host restoring a project) is built here.
    buildCurrent();
}

void SpringResponseBuilder::buildPendingNow()
{
    // Before the first prepare there is nothing to build into: prepare builds what it finds.
    if (prepared.load())
        buildCurrent();
}

void SpringResponseBuilder::buildCurrent()
{
    const juce::ScopedLock lock (rebuildLock);
    const int selectedTank = tank.load();
    const double decay = normalisedDecayFor (latestDecay.load());
    const int requestsSoFar = requests.load();
    wanted = false;
    decayThrottle.settle (decay);

    if (lastBuilt.tank != selectedTank || lastBuilt.decay != decay)
        build();

    served.store (requestsSoFar);
}

bool SpringResponseBuilder::serve()
{
    // Taking the flag and building happen under one lock, so a caller that holds it knows that no
    // build is half-way between the two.
    const juce::ScopedLock lock (rebuildLock);

    if (! wanted.exchange (false))
        return false;

    // every request counted so far is served by this build, which reads the newest settings
    const int requestsSoFar = requests.load();
    build();
    served.store (requestsSoFar);
    return true;
}

void SpringResponseBuilder::completePendingWork()
{
    // A build the loader has under way holds the lock, so this waits for it instead of building twice.
    serve();
    springPath.completePendingLoads();
}

void SpringResponseBuilder::build()
{
    // Off the audio thread only: prepare, the loader thread, or an offline render.
    const juce::ScopedLock lock (rebuildLock);

    const int selected = tank.load();
    const double storedDecay = decayThrottle.getStoredDecay();
    decayThrottle.markBuilt (storedDecay);
    const auto x = (float) storedDecay;

    const juce::AudioBuffer<float> empty;
    const auto& source =
        selected >= firstTank && selected <= lastTank ? tankImpulses[(size_t) (selected - firstTank)] : empty;
    const int length = source.getNumSamples();
    const int segment = (length + decaySegments - 1) / decaySegments;

    preparedImpulse.setSize (numResponseChannels, decaySegments * segment);
    preparedImpulse.clear();

    for (int c = 0; c < juce::jmin (numResponseChannels, source.getNumChannels()); ++c)
        preparedImpulse.copyFrom (c, 0, source, c, 0, length);

    // A piecewise-linear envelope over twenty segments: short decays pull it down early, long
    // decays lift the tail.
    const float p = x + decayBias;
    const float m = (1.0f + decayBias) - decayDepth * std::pow (x, decayShapeExponent);

    for (int i = 0; i < decaySegments && segment > 0; ++i)
    {
        const float g0 = std::max (0.0f, 1.0f - std::pow ((float) i / (float) decaySegments, p) * m);
        const float g1 = std::max (0.0f, 1.0f - std::pow ((float) (i + 1) / (float) decaySegments, p) * m);

        for (int c = 0; c < preparedImpulse.getNumChannels(); ++c)
            preparedImpulse.applyGainRamp (c, i * segment, segment, g0, g1);
    }

    preparedImpulse.applyGain (juce::jlimit (0.0f, 2.0f, 2.0f - std::pow (x, decayLevelExponent)));
    lastBuilt = { selected, preparedImpulse.getNumChannels(), preparedImpulse.getNumSamples(), storedDecay };

    // Built into the convolver right here: the audio thread only collects the finished engine.
    springPath.loadResponseNow (std::move (preparedImpulse), (size_t) tankIndexFor (selected));
}

//==============================================================================
size_t SpringResponseBuilder::getSelectedTankIndex() const noexcept
{
    return (size_t) tankIndexFor (tank.load (std::memory_order_relaxed));
}

const juce::AudioBuffer<float>& SpringResponseBuilder::getTankImpulse (int tankValue) const
{
    return tankImpulses[(size_t) tankIndexFor (tankValue)];
}

SpringResponseBuilder::BuiltResponse SpringResponseBuilder::getLastBuiltResponse() const
{
    const juce::ScopedLock lock (rebuildLock);
    return lastBuilt;
}

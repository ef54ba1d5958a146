#include "support/ReferenceRenders.h"

#include "plugin/ParameterIds.h"
#include "support/SourceTree.h"
#include "support/TestSignals.h"

#include <cmath>

namespace testsupport
{
namespace
{
    namespace ids = ParameterIds;

    /** A short guitar-like phrase: plucked strings (Karplus-Strong) from a fixed seed, the right channel
        a little later and quieter so that the two sides differ. */
    juce::AudioBuffer<float> pluckedPhrase (double sampleRate, int numSamples)
    {
        juce::AudioBuffer<float> phrase (2, numSamples);
        phrase.clear();
        juce::Random random (20261213);
        const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };

        for (int n = 0; n < 6; ++n)
        {
            const auto start = (int) (0.035 * n * sampleRate);
            const auto period = juce::jmax (2, (int) std::round (sampleRate / notes[n]));
            std::vector<float> string ((size_t) period);

            for (auto& s : string)
                s = random.nextFloat() * 2.0f - 1.0f;

            for (int i = start, k = 0; i < numSamples; ++i, ++k)
            {
                const auto here = (size_t) (k % period), next = (size_t) ((k + 1) % period);
                const auto value = string[here];
                string[here] = 0.4985f * (string[here] + string[next]);
                phrase.addSample (0, i, 0.3f * value);

                if (i + 7 < numSamples)
                    phrase.addSample (1, i + 7, 0.24f * value);
            }
        }

        return phrase;
    }

    constexpr double quantumPerUnit = 8388608.0; // 2^23: a step of 1.2e-7, far below the tolerance
    constexpr int referenceVersion = 1;
} // namespace

std::vector<ReferenceScenario> referenceScenarios()
{
    return {
        { "defaults", 44100.0, {} },
        { "tank1", 44100.0, { { ids::tank, 1.0f } } },
        { "tank2", 44100.0, { { ids::tank, 2.0f } } },
        { "decay-10", 44100.0, { { ids::decay, -10.0f } } },
        { "decay+10", 44100.0, { { ids::decay, 10.0f } } },
        { "os16x", 44100.0, { { ids::oversampling, 1.0f } } },
        { "os8x", 44100.0, { { ids::oversampling, 2.0f } } },
        { "osoff", 44100.0, { { ids::oversampling, 4.0f } } },
        { "amp",
          44100.0,
          { { ids::amp, 1.0f },
            { ids::ampDrive, 6.0f },
            { ids::tremolo, 1.0f },
            { ids::sync, 0.0f },
            { ids::rate, 5.0f },
            { ids::cabinet, 1.0f },
            { ids::bass, 4.0f },
            { ids::treble, -3.0f } } },
        { "rate48k", 48000.0, {} },
        { "rate96k", 96000.0, {} },
    };
}

std::string referenceTestName (const ReferenceScenario& scenario)
{
    auto name = std::string (scenario.name);

    for (auto& ch : name)
        if (! std::isalnum ((unsigned char) ch))
            ch = ch == '+' ? 'p' : 'm';

    return name;
}

std::vector<std::pair<const char*, juce::AudioBuffer<float>>> referenceInputs (double sampleRate)
{
    // Long enough to pass the spring convolver's first tail boundary (8192 samples at 44.1 kHz).
    const auto frames = (int) std::lround (12000.0 * sampleRate / 44100.0);
    juce::AudioBuffer<float> noise (2, frames);
    fillNoise (noise, 0.25f, 77);

    std::vector<std::pair<const char*, juce::AudioBuffer<float>>> inputs;
    inputs.emplace_back ("phrase", pluckedPhrase (sampleRate, frames));
    inputs.emplace_back ("noise", std::move (noise));
    return inputs;
}

void renderInReferenceBlocks (juce::AudioBuffer<float>& buffer,
                              const std::function<void (juce::AudioBuffer<float>&)>& processBlock)
{
    const int blocks[] = { 64, referenceMaximumBlock, 128, 100, 441, 32 };

    for (int start = 0, b = 0; start < buffer.getNumSamples(); ++b)
    {
        const auto length = juce::jmin (blocks[b % 6], buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processBlock (block);
        start += length;
    }
}

juce::File referenceFile (const ReferenceScenario& scenario, const char* input)
{
    return sourceTree()
        .getChildFile ("tests/data/reference")
        .getChildFile (juce::String (scenario.name) + "-" + input + ".ref");
}

bool writeReference (const juce::File& file, const juce::AudioBuffer<float>& audio, int latency)
{
    const auto frames = (size_t) audio.getNumSamples(), values = frames * (size_t) audio.getNumChannels();
    juce::MemoryBlock planes (values * 4);
    auto* bytes = static_cast<juce::uint8*> (planes.getData());

    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (size_t i = 0; i < frames; ++i)
        {
            const auto q = (juce::uint32) (juce::int32) std::lround (audio.getSample (c, (int) i) * quantumPerUnit);
            const auto at = (size_t) c * frames + i;

            for (size_t plane = 0; plane < 4; ++plane)
                bytes[plane * values + at] = (juce::uint8) (q >> (8 * plane));
        }

    juce::MemoryOutputStream packed;
    packed.writeInt (referenceVersion);
    packed.writeInt (latency);
    packed.writeInt (audio.getNumChannels());
    packed.writeInt (audio.getNumSamples());
    {
        juce::GZIPCompressorOutputStream zip (packed, 9);
        zip.write (planes.getData(), planes.getSize());
    }

    file.getParentDirectory().createDirectory();
    return file.replaceWithData (packed.getData(), packed.getDataSize());
}

bool readReference (const juce::File& file, juce::AudioBuffer<float>& audio, int& latency)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() < 16)
        return false;

    juce::MemoryInputStream in (data, false);

    if (in.readInt() != referenceVersion)
        return false;

    latency = in.readInt();
    const auto channels = in.readInt(), frames = in.readInt();
    const auto values = (size_t) channels * (size_t) frames;
    juce::MemoryBlock planes;
    juce::GZIPDecompressorInputStream unzip (in);
    unzip.readIntoMemoryBlock (planes);

    if (channels < 1 || frames < 1 || planes.getSize() != values * 4)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (planes.getData());
    audio.setSize (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < (size_t) frames; ++i)
        {
            const auto at = (size_t) c * (size_t) frames + i;
            juce::uint32 q = 0;

            for (size_t plane = 0; plane < 4; ++plane)
                q |= (juce::uint32) bytes[plane * values + at] << (8 * plane);

            audio.setSample (c, (int) i, (float) ((double) (juce::int32) q / quantumPerUnit));
        }

    return true;
}

ReferenceDifference compareWithReference (const juce::AudioBuffer<float>& output,
                                          const juce::AudioBuffer<float>& reference)
{
    ReferenceDifference difference;

    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (const auto d = std::abs (output.getSample (c, i) - reference.getSample (c, i)); d > difference.worst)
            {
                difference.worst = d;
                difference.at = i;
            }

    return difference;
}
} // namespace testsupport

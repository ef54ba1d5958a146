#include "ProcessorFixture.h"

#include "plugin/ParameterIds.h"
#include "support/SourceTree.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

/*  Renders pinned to what the plug-in sounded like before its engine was made faster: every later
    change to how the engine computes must keep these within 1e-5 (−100 dBFS) and the latency equal.
    The references live in tests/data/reference, one file per render: the samples as 24-bit-accurate
    integers, byte planes apart so that zlib can pack them. To record them again (only when the sound
    changes on purpose), run the suite with COILVOX_RECORD_REFERENCES=1.
*/

namespace
{
namespace ids = ParameterIds;

struct Scenario
{
    const char* name;
    double sampleRate;
    std::vector<std::pair<const char*, float>> settings;
};

std::vector<Scenario> scenarios()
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

juce::AudioBuffer<float> noise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    testsupport::fillNoise (buffer, 0.25f, 77);
    return buffer;
}

/** Runs the input through a fresh processor set up for the scenario, in varied block sizes. */
juce::AudioBuffer<float> render (const Scenario& scenario, juce::AudioBuffer<float> buffer, int& latency)
{
    ProcessorFixture fixture;
    fixture.processor.setNonRealtime (true);

    for (const auto& [id, value] : scenario.settings)
        fixture.setPlain (id, value);

    fixture.prepare (scenario.sampleRate, 512);
    latency = fixture.processor.getLatencySamples();

    juce::MidiBuffer midi;
    const int blocks[] = { 64, 512, 128, 100, 441, 32 };

    for (int start = 0, b = 0; start < buffer.getNumSamples(); ++b)
    {
        const auto length = juce::jmin (blocks[b % 6], buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
        fixture.processor.processBlock (block, midi);
        start += length;
    }

    return buffer;
}

constexpr double quantumPerUnit = 8388608.0; // 2^23: a step of 1.2e-7, far below the tolerance
constexpr int referenceVersion = 1;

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
} // namespace

class ReferenceRender : public ::testing::TestWithParam<Scenario>
{
};

TEST_P (ReferenceRender, MatchesTheRecordedSoundAndLatency)
{
    const auto& scenario = GetParam();
    const auto folder = testsupport::sourceTree().getChildFile ("tests/data/reference");
    const auto recording = juce::SystemStats::getEnvironmentVariable ("COILVOX_RECORD_REFERENCES", {}) == "1";
    // Long enough to pass the spring convolver's first tail boundary (8192 samples at 44.1 kHz).
    const auto frames = (int) std::lround (12000.0 * scenario.sampleRate / 44100.0);

    for (const auto& [input, signal] :
         { std::pair{ "phrase", pluckedPhrase (scenario.sampleRate, frames) }, std::pair{ "noise", noise (frames) } })
    {
        SCOPED_TRACE (input);
        const auto file = folder.getChildFile (juce::String (scenario.name) + "-" + input + ".ref");
        int latency = 0;
        const auto output = render (scenario, signal, latency);
        ASSERT_TRUE (testsupport::allFinite (output));

        if (recording)
        {
            ASSERT_TRUE (writeReference (file, output, latency)) << file.getFullPathName();
            continue;
        }

        juce::AudioBuffer<float> reference;
        int referenceLatency = -1;
        ASSERT_TRUE (readReference (file, reference, referenceLatency)) << file.getFullPathName();
        EXPECT_EQ (latency, referenceLatency);
        ASSERT_EQ (reference.getNumChannels(), output.getNumChannels());
        ASSERT_EQ (reference.getNumSamples(), output.getNumSamples());

        float worst = 0.0f;
        int worstAt = -1;

        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                if (const auto d = std::abs (output.getSample (c, i) - reference.getSample (c, i)); d > worst)
                {
                    worst = d;
                    worstAt = i;
                }

        EXPECT_LE (worst, 1.0e-5f) << "at sample " << worstAt;
        // A silent render would match a silent reference: make sure the references carry sound.
        EXPECT_GT (testsupport::peakOf (reference), 0.01f);
    }

    if (recording)
        GTEST_SKIP() << "recorded " << scenario.name;
}

INSTANTIATE_TEST_SUITE_P (Scenarios,
                          ReferenceRender,
                          ::testing::ValuesIn (scenarios()),
                          [] (const auto& info)
                          {
                              auto name = std::string (info.param.name);

                              for (auto& ch : name)
                                  if (! std::isalnum ((unsigned char) ch))
                                      ch = ch == '+' ? 'p' : 'm';

                              return name;
                          });

#include "ProcessorFixture.h"

#include "support/ReferenceRenders.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

// The in-process half of the reference renders (tests/support/ReferenceRenders.h): the processor as
// the build compiles it, which is also the one that records the references.

namespace
{
using testsupport::ReferenceScenario;

/** Runs the input through a fresh processor set up for the scenario. */
juce::AudioBuffer<float> render (const ReferenceScenario& scenario, juce::AudioBuffer<float> buffer, int& latency)
{
    ProcessorFixture fixture;
    fixture.processor.setNonRealtime (true);

    for (const auto& [id, value] : scenario.settings)
        fixture.setPlain (id, value);

    fixture.prepare (scenario.sampleRate, testsupport::referenceMaximumBlock);
    latency = fixture.processor.getLatencySamples();

    juce::MidiBuffer midi;
    testsupport::renderInReferenceBlocks (buffer,
                                          [&] (juce::AudioBuffer<float>& block)
                                          { fixture.processor.processBlock (block, midi); });
    return buffer;
}
} // namespace

class ReferenceRender : public ::testing::TestWithParam<ReferenceScenario>
{
};

TEST_P (ReferenceRender, MatchesTheRecordedSoundAndLatency)
{
    const auto& scenario = GetParam();
    const auto recording = juce::SystemStats::getEnvironmentVariable ("COILVOX_RECORD_REFERENCES", {}) == "1";

    for (const auto& [input, signal] : testsupport::referenceInputs (scenario.sampleRate))
    {
        SCOPED_TRACE (input);
        const auto file = testsupport::referenceFile (scenario, input);
        int latency = 0;
        const auto output = render (scenario, signal, latency);
        ASSERT_TRUE (testsupport::allFinite (output));

        if (recording)
        {
            ASSERT_TRUE (testsupport::writeReference (file, output, latency)) << file.getFullPathName();
            continue;
        }

        juce::AudioBuffer<float> reference;
        int referenceLatency = -1;
        ASSERT_TRUE (testsupport::readReference (file, reference, referenceLatency)) << file.getFullPathName();
        EXPECT_EQ (latency, referenceLatency);
        ASSERT_EQ (reference.getNumChannels(), output.getNumChannels());
        ASSERT_EQ (reference.getNumSamples(), output.getNumSamples());

        const auto difference = testsupport::compareWithReference (output, reference);
        EXPECT_LE (difference.worst, testsupport::referenceTolerance) << "at sample " << difference.at;
        // A silent render would match a silent reference: make sure the references carry sound.
        EXPECT_GT (testsupport::peakOf (reference), 0.01f);
    }

    if (recording)
        GTEST_SKIP() << "recorded " << scenario.name;
}

INSTANTIATE_TEST_SUITE_P (Scenarios,
                          ReferenceRender,
                          ::testing::ValuesIn (testsupport::referenceScenarios()),
                          [] (const auto& info) { return testsupport::referenceTestName (info.param); });

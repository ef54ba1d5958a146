#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <utility>
#include <vector>

/*  Renders pinned to what the plug-in sounded like before its engine was made faster: every later
    change to how the engine computes, and every platform it is built for, must keep these within
    1e-5 (−100 dBFS) and the latency equal. The references live in tests/data/reference, one file per
    render: the samples as 24-bit-accurate integers, byte planes apart so that zlib can pack them.
    The in-process suite records them again (only when the sound changes on purpose) with
    COILVOX_RECORD_REFERENCES=1; the hosts render the same scenarios through the built plug-in.
*/
namespace testsupport
{
struct ReferenceScenario
{
    const char* name;
    double sampleRate;
    std::vector<std::pair<const char*, float>> settings; // parameter ID, plain value
};

std::vector<ReferenceScenario> referenceScenarios();

/** The scenario's name as a test name: letters and digits only. */
std::string referenceTestName (const ReferenceScenario& scenario);

/** The two inputs of every scenario, long enough to pass the spring convolver's first tail
    boundary: a plucked phrase and noise. */
std::vector<std::pair<const char*, juce::AudioBuffer<float>>> referenceInputs (double sampleRate);

/** Runs the buffer in place through processBlock in the references' varied block sizes. */
void renderInReferenceBlocks (juce::AudioBuffer<float>& buffer,
                              const std::function<void (juce::AudioBuffer<float>&)>& processBlock);

constexpr int referenceMaximumBlock = 512;
constexpr float referenceTolerance = 1.0e-5f;

juce::File referenceFile (const ReferenceScenario& scenario, const char* input);
bool writeReference (const juce::File& file, const juce::AudioBuffer<float>& audio, int latency);
bool readReference (const juce::File& file, juce::AudioBuffer<float>& audio, int& latency);

struct ReferenceDifference
{
    float worst = 0.0f;
    int at = -1;
};

/** The largest sample difference of two buffers of the same shape. */
ReferenceDifference compareWithReference (const juce::AudioBuffer<float>& output,
                                          const juce::AudioBuffer<float>& reference);
} // namespace testsupport

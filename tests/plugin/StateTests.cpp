#include "plugin/ProcessorFixture.h"
#include "plugin/StateChunk.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class StateTest : public ::testing::Test, public ProcessorFixture
{
protected:
    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    /** A chunk in the framework's layout around arbitrary XML text. */
    static juce::MemoryBlock chunkFor (const juce::String& xml)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out << xml;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    std::vector<float> allValues()
    {
        std::vector<float> values;

        for (auto* p : processor.getParameters())
            values.push_back (plain (static_cast<juce::RangedAudioParameter*> (p)->getParameterID().toRawUTF8()));

        return values;
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
};
} // namespace

TEST_F (StateTest, ChunkIsOneLineOfXmlBehindTheMagicAndLength)
{
    processor.getSessionState().setView (View::hiddenBody);
    const auto block = saveState();
    const auto* bytes = static_cast<const char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ ((juce::uint32) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String xml (juce::CharPointer_UTF8 (bytes + 8), block.getSize() - 9);
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <params "));
    EXPECT_FALSE (xml.containsAnyOf ("\r\n"));
    EXPECT_TRUE (xml.contains ("GUI_STATE=\"2\""));
    EXPECT_TRUE (xml.contains ("<PARAM id=\"TANK\" value=\"3.0\"/>"));

    // the live tree is not changed by saving
    EXPECT_FALSE (processor.parameters.state.hasProperty ("GUI_STATE"));
}

TEST_F (StateTest, RoundTripIntoAFreshInstanceReproducesEverything)
{
    juce::Random random (11);

    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    processor.getSessionState().setView (View::hiddenScene);
    processor.getSessionState().setPresetIdentity ("/tmp/My Preset.preset", true);

    const auto block = saveState();
    const auto expected = allValues();

    VantorraCoilvoxAudioProcessor fresh;
    fresh.setStateInformation (block.getData(), (int) block.getSize());

    for (int i = 0; i < 29; ++i)
    {
        const auto id = static_cast<juce::RangedAudioParameter*> (fresh.getParameters()[i])->getParameterID();
        EXPECT_FLOAT_EQ (fresh.parameters.getRawParameterValue (id)->load(), expected[(size_t) i]) << id;
    }

    EXPECT_EQ (fresh.getSessionState().getView(), View::hiddenScene);
    EXPECT_EQ (fresh.getPresetModel().getPresetFilePath(), "/tmp/My Preset.preset");
    EXPECT_TRUE (fresh.getPresetModel().isChanged());

    juce::MemoryBlock again;
    fresh.getStateInformation (again);
    EXPECT_EQ (again, block);
}

TEST_F (StateTest, RestoredValuesReachTheEngine)
{
    prepare (48000.0, 128);
    setPlain ("DECAY", 10.0f);
    const auto block = saveState();

    VantorraCoilvoxAudioProcessor fresh;
    fresh.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_DOUBLE_EQ (fresh.getEngine().getNormalisedDecay(), 1.0);
    fresh.parameters.getParameter ("DECAY")->setValueNotifyingHost (0.0f);
    EXPECT_DOUBLE_EQ (fresh.getEngine().getNormalisedDecay(), 0.0);
}

TEST_F (StateTest, RootNameIsComparedWithoutLetterCase)
{
    restore (chunkFor ("<PARAMS GUI_STATE=\"1\"><PARAM id=\"WIDTH\" value=\"150\"/></PARAMS>"));
    EXPECT_EQ (plain ("WIDTH"), 150.0f);
    EXPECT_EQ (processor.getSessionState().getView(), View::advanced);

    // and the tree keeps its own type for the next save
    EXPECT_EQ (processor.parameters.state.getType().toString(), "params");

    restore (chunkFor ("<other><PARAM id=\"WIDTH\" value=\"10\"/></other>"));
    EXPECT_EQ (plain ("WIDTH"), 150.0f);
}

// The chunk stores each view as this number; a renumbered view would open old projects elsewhere.
static_assert (storedViewNumber (View::simple) == 0 && storedViewNumber (View::advanced) == 1
               && storedViewNumber (View::hiddenBody) == 2 && storedViewNumber (View::hiddenScene) == 3);

TEST_F (StateTest, TheStoredViewNumberComesBackAsItWasRestoredAndAnUnknownOneAsTheSimpleView)
{
    // Numbers no view has open (and are saved as) the simple view; text that is no number reads as 0.
    const std::pair<const char*, int> cases[] = { { "0", 0 }, { "1", 1 },  { "2", 2 },  { "3", 3 },
                                                  { "7", 0 }, { "-1", 0 }, { "abc", 0 } };

    for (const auto& [text, number] : cases)
    {
        processor.getSessionState().setView (View::advanced);
        restore (chunkFor (juce::String ("<params GUI_STATE=\"") + text + "\"/>"));
        EXPECT_EQ (storedViewNumber (processor.getSessionState().getView()), number) << text;

        const auto saved = saveState();
        const auto xml = StateChunk::parse (saved.getData(), saved.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("GUI_STATE"), juce::String (number)) << text;

        VantorraCoilvoxAudioProcessor fresh;
        fresh.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (fresh.getSessionState().getView(), processor.getSessionState().getView()) << text;
    }
}

TEST_F (StateTest, ARefusedChunkKeepsTheViewAndPresetChangedSinceTheLastRestore)
{
    restore (chunkFor ("<params GUI_STATE=\"1\"><previousPresetInfo PRES_FILE_PATH=\"/presets/Old.preset\" "
                       "PRES_CHANGED=\"0\"/></params>"));
    processor.getSessionState().setView (View::hiddenBody);
    processor.getSessionState().setPresetIdentity ("/presets/New.preset", true);

    restore (chunkFor ("<other GUI_STATE=\"3\"/>"));
    restore (juce::MemoryBlock ("VC2!", 4));

    EXPECT_EQ (processor.getSessionState().getView(), View::hiddenBody);
    EXPECT_EQ (processor.getPresetModel().getPresetFilePath(), "/presets/New.preset");
    EXPECT_TRUE (processor.getPresetModel().isChanged());
}

TEST_F (StateTest, MissingPartsKeepWhatWasThere)
{
    setPlain ("TANK", 1.0f);
    processor.getSessionState().setView (View::hiddenBody);
    processor.getSessionState().setPresetIdentity ("/presets/Keep.preset", true);

    restore (chunkFor ("<params><PARAM id=\"MIX\" value=\"40\"/><PARAM id=\"NOT_OURS\" value=\"1\"/></params>"));

    EXPECT_EQ (plain ("MIX"), 40.0f);
    EXPECT_EQ (plain ("TANK"), 1.0f);
    EXPECT_EQ (processor.getSessionState().getView(), View::hiddenBody);
    EXPECT_EQ (processor.getPresetModel().getPresetFilePath(), "/presets/Keep.preset");
    EXPECT_TRUE (processor.getPresetModel().isChanged());
}

TEST_F (StateTest, AValueThatIsNotANumberKeepsTheParameterAndTheAudioFinite)
{
    setPlain ("WIDTH", 33.0f);
    setPlain ("TANK", 2.0f);
    setPlain ("IN", -6.0f);
    prepare (48000.0, 256);

    restore (chunkFor ("<params><PARAM id=\"WIDTH\" value=\"nan\"/><PARAM id=\"TANK\" value=\"NaN\"/>"
                       "<PARAM id=\"IN\" value=\"-nan\"/><PARAM id=\"MIX\" value=\"40\"/></params>"));

    EXPECT_EQ (plain ("WIDTH"), 33.0f);
    EXPECT_EQ (plain ("TANK"), 2.0f);
    EXPECT_EQ (plain ("IN"), -6.0f);
    EXPECT_EQ (plain ("MIX"), 40.0f);

    juce::AudioBuffer<float> buffer (2, 4096);
    testsupport::fillNoise (buffer, 0.5f, 4);
    processInBlocks (buffer, 256);
    EXPECT_TRUE (testsupport::allFinite (buffer));
}

// Found by fuzzing: the framework's own text-to-number reading overflows its integer arithmetic on
// runs of exponent digits (undefined behaviour), so stored values are read without it.
TEST_F (StateTest, AbsurdNumbersReadAsTheirLimitsWithoutOverflowing)
{
    struct Case
    {
        const char* text;
        double number;
        int whole;
    };

    const auto infinity = std::numeric_limits<double>::infinity();

    for (const auto& c : { Case{ " +3.5abc", 3.5, 3 },
                           Case{ "2.05E55555555555555555555555", infinity, std::numeric_limits<int>::max() },
                           Case{ "-7e99999999999999999", -infinity, std::numeric_limits<int>::min() },
                           Case{ "1e-99999999999999999", 0.0, 0 },
                           Case{ "99999999999999999999999", 1.0e23, std::numeric_limits<int>::max() },
                           Case{ "words", 0.0, 0 },
                           Case{ "", 0.0, 0 } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (StateChunk::numberOf (juce::var (c.text)), c.number);
        EXPECT_EQ (StateChunk::wholeNumberOf (juce::var (c.text)), c.whole);
    }

    EXPECT_TRUE (std::isnan (StateChunk::numberOf (juce::var ("nan"))));
    EXPECT_TRUE (StateChunk::flagOf (juce::var ("1e99999999999")));
    EXPECT_TRUE (StateChunk::flagOf (juce::var (" TRUE ")));
    EXPECT_FALSE (StateChunk::flagOf (juce::var ("0.5")));

    // In a chunk: a value past the range is clamped to it, the view falls back to the simple one.
    restore (chunkFor ("<params GUI_STATE=\"99999999999999999999999999\"><PARAM id=\"SYNC_RATE\" "
                       "value=\"2.055555555555555555555555E5555555555555555555555555555555555\"/>"
                       "<PARAM id=\"WIDTH\" value=\"-1e999999999999\"/></params>"));
    EXPECT_EQ (plain ("SYNC_RATE"), 5.0f);
    EXPECT_EQ (plain ("WIDTH"), 0.0f);
    EXPECT_EQ (processor.getSessionState().getView(), View::simple);
}

TEST_F (StateTest, AnAttributeGivenTwiceKeepsItsFirstValueOnEveryRestore)
{
    // found by the state fuzz target: the second value came back on the next restore
    restore (chunkFor ("<params><PARAM id=\"OSMenu\" value=\"1\"value=\"4\"/><PARAM id=\"WIDTH\" Value=\"7\" "
                       "value=\"120\"/></params>"));
    EXPECT_EQ (plain ("OSMenu"), 1.0f);
    EXPECT_EQ (plain ("WIDTH"), 120.0f);

    for (int i = 0; i < 2; ++i)
    {
        restore (saveState());
        EXPECT_EQ (plain ("OSMenu"), 1.0f);
        EXPECT_EQ (plain ("WIDTH"), 120.0f);
    }
}

TEST_F (StateTest, BrokenChunksChangeNoParameter)
{
    setPlain ("WIDTH", 33.0f);
    const auto before = allValues();
    const auto good = chunkFor ("<params><PARAM id=\"WIDTH\" value=\"150\"/></params>");

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = good;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    auto truncatedXml = good;
    truncatedXml.setSize (30);

    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock(),
        juce::MemoryBlock ("VC2!\x05\0\0\0", 8),
        wrongMagic,
        zeroLength,
        truncatedXml,
        chunkFor ("<params><PARAM id=\"WIDTH\" value="),
        chunkFor ("not xml at all"),
    };

    for (const auto& block : cases)
    {
        restore (block);
        EXPECT_EQ (allValues(), before);
    }

    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (allValues(), before);
}

TEST_F (StateTest, AStoredLengthBeyondTheDataIsCutToTheData)
{
    auto block = chunkFor ("<params><PARAM id=\"WIDTH\" value=\"120\"/></params>");
    const juce::uint32 huge = 1u << 30;
    std::memcpy (static_cast<char*> (block.getData()) + 4, &huge, 4);

    restore (block);
    EXPECT_EQ (plain ("WIDTH"), 120.0f);
}

TEST_F (StateTest, DeepOrDeclaredDocumentsAreRefusedBeforeTheReaderRecursesIntoThem)
{
    setPlain ("WIDTH", 33.0f);
    const auto before = allValues();
    const juce::String param ("<PARAM id=\"WIDTH\" value=\"150\"/>");

    const juce::String cases[] = {
        // the reader would call itself once per level: far more levels than a host's stack holds
        juce::String::repeatedString ("<params>", 300000) + param,
        "<params>" + juce::String::repeatedString ("<a>", StateChunk::maximumDepth) + "</params>",
        "<!DOCTYPE params [<!ENTITY p \"<params>\">]><params>" + param + "</params>",
        "<params>" + param + "<?pi?></params>",
        "<params>" + param,
    };

    for (const auto& xml : cases)
    {
        restore (chunkFor (xml));
        EXPECT_EQ (allValues(), before) << xml.substring (0, 80);
    }

    // Malformed UTF-8 (a lead byte without its continuation): the framework's reader stepped past the
    // end of the text on it (found by the preset fuzz target).
    const char text[] = "<params><PARAM id=\"WIDTH\" value=\"150\"/></params>\xe1";
    juce::MemoryOutputStream malformed;
    malformed.write ("VC2!", 4);
    malformed.writeInt ((int) sizeof (text) - 1);
    malformed.write (text, sizeof (text) - 1);
    restore (malformed.getMemoryBlock());
    EXPECT_EQ (allValues(), before);
}

TEST_F (StateTest, HeaderCommentsAndQuotedMarkupAroundTheParametersStillRead)
{
    restore (chunkFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved --><params a='x</params>'>"
                       "<!-- <params> --><PARAM id=\"WIDTH\" value=\"150\"></PARAM></params>"));
    EXPECT_EQ (plain ("WIDTH"), 150.0f);

    EXPECT_EQ (StateChunk::elementDepth ("<a><b/><c><d></d></c></a>"), 3);
    EXPECT_EQ (StateChunk::elementDepth ("<a><![CDATA[</a><b>]]></a>"), 1);
    EXPECT_EQ (StateChunk::elementDepth ("<a x=\"<b>\"><b>"), -1);
    EXPECT_EQ (StateChunk::elementDepth ("< a></a>"), -1);
}

TEST_F (StateTest, ASwitchMovedWhilePlayingSoundsAsTheSameStateRestored)
{
    // Channel C's drive depends on A and B being on; toggling them live must leave the engine where
    // a project saved at that moment and reopened puts it.
    struct Case
    {
        const char* label;
        std::vector<std::pair<const char*, float>> liveMoves;
    };
    const std::vector<Case> cases{
        { "A off", { { "CHANNEL_A", 0.0f } } },
        { "B off", { { "CHANNEL_B", 0.0f } } },
        { "A and B off", { { "CHANNEL_A", 0.0f }, { "CHANNEL_B", 0.0f } } },
        { "A off, B gain moved, A on", { { "CHANNEL_A", 0.0f }, { "CH_B_GAIN", 70.0f }, { "CHANNEL_A", 1.0f } } },
    };

    juce::AudioBuffer<float> input (2, 256 * 94);
    testsupport::fillNoise (input, 0.5f, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        VantorraCoilvoxAudioProcessor live;
        live.setRateAndBufferSizeDetails (48000.0, 256);
        live.prepareToPlay (48000.0, 256);

        const auto set = [] (VantorraCoilvoxAudioProcessor& p, const char* id, float value)
        {
            auto* parameter = p.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };
        set (live, "CH_A_GAIN", 60.0f);
        set (live, "CH_B_GAIN", 40.0f);
        set (live, "CH_C_GAIN", 80.0f);
        set (live, "CHANNEL_C", 1.0f);

        for (const auto& [id, value] : c.liveMoves)
            set (live, id, value);

        // Both start from clean running state with their ramps settled, so only the drives can differ.
        live.reset();

        juce::MemoryBlock state;
        live.getStateInformation (state);
        VantorraCoilvoxAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        restored.setRateAndBufferSizeDetails (48000.0, 256);
        restored.prepareToPlay (48000.0, 256);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> a (input), b (input);
        for (int start = 0; start < input.getNumSamples(); start += 256)
        {
            juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), 2, start, 256);
            juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), 2, start, 256);
            live.processBlock (blockA, midi);
            restored.processBlock (blockB, midi);
        }

        float difference = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                difference = std::max (difference, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        EXPECT_LT (difference, 1.0e-6f);
        EXPECT_GT (a.getMagnitude (0, input.getNumSamples()), 0.01f);
    }
}

// Hosts restore a project before or after they prepare, and may start processing before the loader would
// have built the restored tank: the first block after the restore must already play that tank, as an
// instance prepared with it does, not crossfade to it from the one that played before.
TEST (RestoredTank, PlaysFromTheFirstBlockWhateverOrderTheHostCallsIn)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256, length = 40 * block;
    const auto set = [] (VantorraCoilvoxAudioProcessor& p, const char* id, float value)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    const auto prepare = [] (VantorraCoilvoxAudioProcessor& p)
    {
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);
    };
    const auto render = [] (VantorraCoilvoxAudioProcessor& p, int numBlocks)
    {
        juce::AudioBuffer<float> buffer (2, numBlocks * block);
        testsupport::fillNoise (buffer, 0.25f, 41);
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), 2, start, block);
            p.processBlock (slice, midi);
        }
        return buffer;
    };

    // Not the default tank, and the reverb alone, so the tank is all one hears.
    VantorraCoilvoxAudioProcessor fresh;
    set (fresh, "TANK", 1.0f);
    set (fresh, "DRY_REV_SEND", 100.0f);
    juce::MemoryBlock chunk;
    fresh.getStateInformation (chunk);
    prepare (fresh);
    const auto expected = render (fresh, length / block);

    const auto restore = [&chunk] (VantorraCoilvoxAudioProcessor& p)
    { p.setStateInformation (chunk.getData(), (int) chunk.getSize()); };

    struct Order
    {
        const char* label;
        std::function<void (VantorraCoilvoxAudioProcessor&)> calls;
    };
    const std::vector<Order> orders{
        { "restored, then prepared",
          [&] (auto& p)
          {
              restore (p);
              prepare (p);
          } },
        { "prepared, then restored",
          [&] (auto& p)
          {
              prepare (p);
              restore (p);
          } },
        { "prepared, reset, then restored",
          [&] (auto& p)
          {
              prepare (p);
              p.reset();
              restore (p);
          } },
        { "prepared, restored, prepared again",
          [&] (auto& p)
          {
              prepare (p);
              restore (p);
              prepare (p);
          } },
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.label);
        VantorraCoilvoxAudioProcessor restored;
        order.calls (restored);
        const auto output = render (restored, length / block);

        float difference = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                difference = std::max (difference, std::abs (output.getSample (c, i) - expected.getSample (c, i)));

        EXPECT_EQ (difference, 0.0f);
    }

    // Restored while playing: the springs of the tank that played ring on, so the restored one fades in,
    // but from the first block after the restore, not once the loader has built it.
    VantorraCoilvoxAudioProcessor playing;
    prepare (playing);
    render (playing, 8);
    restore (playing);
    render (playing, 1);
    EXPECT_EQ (playing.getEngine().getPlayingTank(), 0);
    EXPECT_GT (expected.getMagnitude (0, length), 0.01f);
}

#pragma once

#include "gui/DragReadout.h"
#include "gui/Filmstrip.h"
#include "gui/FilmstripPanel.h"
#include "gui/InvertedFilmstrip.h"
#include "gui/LevelMeter.h"
#include "gui/SimpleLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VantorraCoilvoxAudioProcessor;

/** The front panel of the unit: three channel strips with lamp switches and faders, the reverb amount
    and drive faders, the input and output trim wheels with their read-outs, and the input level lamp.
    Every control is attached to its parameter, so the panel holds no state of its own.
    Message thread. */
class PluginBodySimple : public FilmstripPanel
{
public:
    explicit PluginBodySimple (VantorraCoilvoxAudioProcessor& processor);
    ~PluginBodySimple() override;

    /** Starts unpacking the panel's large pictures in the background, for an editor about to build it. */
    static void prefetchImages();

    /** The trim wheels' read-out: the value rounded half to even with "dB", or "-inf dB" at -69 and
        below. */
    static juce::String trimReadoutText (double valueDb);

    static constexpr double width = SimpleLayout::width;
    static constexpr double height = SimpleLayout::height;

    DragReadout inputReadout, outputReadout;

    juce::Image channelALamp, channelBLamp, channelCLamp, channelFaderStrip, channelFaderMask, inputTrimStrip,
        outputTrimStrip, reverbFaderStrip, reverbFaderMask, meterStrip;

    Filmstrip faderLookAndFeel;
    InvertedFilmstrip inputTrimLookAndFeel, outputTrimLookAndFeel;
    Filmstrip reverbAmountLookAndFeel, reverbDriveLookAndFeel, lampALookAndFeel, lampBLookAndFeel, lampCLookAndFeel;

    LevelMeter levelMeter;

    juce::Slider faderA, faderB, faderC, reverbAmountFader, reverbDriveFader, inputTrim, outputTrim;
    juce::ToggleButton channelAButton, channelBButton, channelCButton;

private:
    void setUpLamp (juce::ToggleButton& button,
                    Filmstrip& lookAndFeel,
                    const juce::Image& lamp,
                    const char* parameterId,
                    const PanelRect& cell);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginBodySimple)
};

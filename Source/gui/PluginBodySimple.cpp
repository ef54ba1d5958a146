#include "gui/PluginBodySimple.h"

#include "gui/ImageStore.h"
#include "gui/Palette.h"
#include "plugin/ParameterIds.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"

#include <cmath>

namespace
{
constexpr int faderDragForFullRange = 625;
constexpr int trimDragForFullRange = 350;
constexpr int reverbDragForFullRange = 635;
/** Pixels each frame of a fader strip moves its cap along the slot. */
constexpr float faderOffsetStep = 4.5f;
} // namespace

PluginBodySimple::PluginBodySimple (VantorraCoilvoxAudioProcessor& p)
    : FilmstripPanel (p.parameters, SimpleLayout::width, SimpleLayout::height)
    , inputReadout (Palette::bandTranslucent, Palette::cream)
    , outputReadout (Palette::bandTranslucent, Palette::cream)
    , channelALamp (ImageStore::get ("channelALamp"))
    , channelBLamp (ImageStore::get ("channelBLamp"))
    , channelCLamp (ImageStore::get ("channelCLamp"))
    , channelFaderStrip (ImageStore::get ("channelFaderStrip"))
    , channelFaderMask (ImageStore::get ("channelFaderMask"))
    , inputTrimStrip (ImageStore::get ("inputTrimStrip"))
    , outputTrimStrip (ImageStore::get ("outputTrimStrip"))
    , reverbFaderStrip (ImageStore::get ("reverbFaderStrip"))
    , reverbFaderMask (ImageStore::get ("reverbFaderMask"))
    , meterStrip (ImageStore::get ("meterStrip"))
    , levelMeter ([&p] { return p.getEngine().getInputLevelDb(); })
{
    using namespace SimpleLayout;
    background = ImageStore::get ("simpleBackground");

    levelMeter.strip = meterStrip;
    levelMeter.frameWidth = meterFrame.width;
    levelMeter.frameHeight = meterFrame.height;

    setFrames (faderLookAndFeel, channelFaderFrame, faderOffsetStep);
    faderLookAndFeel.image = channelFaderStrip;
    faderLookAndFeel.maskImage = channelFaderMask;
    const std::pair<juce::Slider*, const char*> channelFaders[] = { { &faderA, ParameterIds::channelAGain },
                                                                    { &faderB, ParameterIds::channelBGain },
                                                                    { &faderC, ParameterIds::channelCGain } };

    for (size_t i = 0; i < std::size (channelFaders); ++i)
        addSlider (*channelFaders[i].first,
                   juce::Slider::LinearVertical,
                   faderLookAndFeel,
                   channelFaders[i].second,
                   faderDragForFullRange,
                   faders[i]);

    setUpLamp (channelAButton, lampALookAndFeel, channelALamp, ParameterIds::channelA, lampA);
    setUpLamp (channelBButton, lampBLookAndFeel, channelBLamp, ParameterIds::channelB, lampB);
    setUpLamp (channelCButton, lampCLookAndFeel, channelCLamp, ParameterIds::channelC, lampC);

    // The wheels' marks roll faster near the top of their travel.
    setFrames (inputTrimLookAndFeel, trimFrame);
    inputTrimLookAndFeel.image = inputTrimStrip;
    inputTrimLookAndFeel.skew = 5.2f;
    addSlider (inputTrim,
               juce::Slider::LinearVertical,
               inputTrimLookAndFeel,
               ParameterIds::in,
               trimDragForFullRange,
               SimpleLayout::inputTrim);
    addPlaced (inputReadout, SimpleLayout::inputReadout, false);
    inputReadout.follow (inputTrim, trimReadoutText);

    setFrames (outputTrimLookAndFeel, trimFrame);
    outputTrimLookAndFeel.image = outputTrimStrip;
    outputTrimLookAndFeel.skew = 8.2f;
    addSlider (outputTrim,
               juce::Slider::LinearVertical,
               outputTrimLookAndFeel,
               ParameterIds::out,
               trimDragForFullRange,
               SimpleLayout::outputTrim);
    addPlaced (outputReadout, SimpleLayout::outputReadout, false);
    outputReadout.follow (outputTrim, trimReadoutText);

    // The two reverb faders share a strip; the white wash differs a little so they do not look cloned.
    const std::tuple<juce::Slider*, Filmstrip*, float, const char*, PanelRect> reverbFaders[] = {
        { &reverbAmountFader, &reverbAmountLookAndFeel, 0.02f, ParameterIds::reverbAmount, reverbAmount },
        { &reverbDriveFader, &reverbDriveLookAndFeel, 0.03f, ParameterIds::reverbDrive, reverbDrive },
    };

    for (const auto& [fader, strip, washOpacity, parameterId, cell] : reverbFaders)
    {
        setFrames (*strip, reverbFaderFrame, faderOffsetStep);
        strip->image = reverbFaderStrip;
        strip->maskImage = reverbFaderMask;
        strip->overlayOpacity = washOpacity;
        addSlider (*fader, juce::Slider::LinearHorizontal, *strip, parameterId, reverbDragForFullRange, cell);
    }

    addPlaced (levelMeter, meter);

    // Laid out once in base units; the editor only scales the section.
    setSize ((int) width, (int) height);
}

void PluginBodySimple::prefetchImages()
{
    // The strips and the background the constructor asks for; the small pictures unpack at once.
    ImageStore::prefetch ({ "simpleBackground",
                            "channelFaderStrip",
                            "reverbFaderStrip",
                            "inputTrimStrip",
                            "outputTrimStrip",
                            "meterStrip" });
}

PluginBodySimple::~PluginBodySimple() { releaseControls(); }

void PluginBodySimple::setUpLamp (juce::ToggleButton& button,
                                  Filmstrip& lookAndFeel,
                                  const juce::Image& lamp,
                                  const char* parameterId,
                                  const PanelRect& cell)
{
    setFrames (lookAndFeel, SimpleLayout::lampFrame);
    lookAndFeel.image = lamp;
    addSwitch (button, lookAndFeel, parameterId, cell);

    // Shift-click lights this channel alone: the other lit ones are clicked off.
    button.onClick = [this, &button]
    {
        if (! button.getToggleState() || ! juce::ModifierKeys::currentModifiers.isShiftDown())
            return;

        for (auto* other : { &channelAButton, &channelBButton, &channelCButton })
            if (other != &button && other->getToggleState())
                other->triggerClick();
    };
}

juce::String PluginBodySimple::trimReadoutText (double valueDb)
{
    if (! (valueDb > -69.0))
        return "-inf dB";

    // std::nearbyint rounds halves to even in the default rounding mode.
    return juce::String ((int) std::nearbyint (valueDb)) + "dB";
}

#include "gui/PluginBodyAdvanced.h"

#include "gui/ImageStore.h"
#include "gui/Palette.h"
#include "plugin/ParameterIds.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"

namespace
{
constexpr int decayDragForFullRange = 300;
constexpr int tankDragForFullRange = 125;
constexpr int faderDragForFullRange = 635;
constexpr int knobDragForFullRange = 450;
/** Pixels each frame of a fader strip moves its cap along the slot. */
constexpr float faderOffsetStep = 4.5f;
/** The decay cap's one picture slides this many frame widths over the whole range. */
constexpr float decayTravel = 2.0f;
} // namespace

PluginBodyAdvanced::PluginBodyAdvanced (VantorraCoilvoxAudioProcessor& p)
    : FilmstripPanel (p.parameters, AdvancedLayout::width, AdvancedLayout::height)
    , preDelayReadout (Palette::creamTranslucent, Palette::band)
    , processor (p)
{
    using namespace AdvancedLayout;

    setFrames (decayLookAndFeel, decayFrame, decayTravel);
    addSlider (decaySlider,
               juce::Slider::LinearHorizontal,
               decayLookAndFeel,
               ParameterIds::decay,
               decayDragForFullRange,
               decay);
    // Every decay change rebuilds the spring response, so only the released position is sent.
    decaySlider.setChangeNotificationOnlyOnRelease (true);
    decaySlider.setScrollWheelEnabled (false);

    setFrames (tankLookAndFeel, tankFrame);
    addSlider (tankSelector,
               juce::Slider::LinearVertical,
               tankLookAndFeel,
               ParameterIds::tank,
               tankDragForFullRange,
               tank);
    tankSelector.setScrollWheelEnabled (false);

    setFrames (toneLookAndFeel, toneFrame, faderOffsetStep);
    addSlider (toneFader,
               juce::Slider::LinearHorizontal,
               toneLookAndFeel,
               ParameterIds::tone,
               faderDragForFullRange,
               tone);

    setFrames (mixLookAndFeel, mixFrame, faderOffsetStep);
    mixLookAndFeel.overlayOpacity = 0.01f;
    addSlider (mixFader, juce::Slider::LinearHorizontal, mixLookAndFeel, ParameterIds::mix, faderDragForFullRange, mix);

    setFrames (preDelayLookAndFeel, knobFrame);
    addSlider (preDelayKnob,
               juce::Slider::LinearVertical,
               preDelayLookAndFeel,
               ParameterIds::preDelay,
               knobDragForFullRange,
               preDelay);
    addPlaced (preDelayReadout, AdvancedLayout::preDelayReadout, false);
    preDelayReadout.follow (preDelayKnob, preDelayReadoutText);

    // A mono output has no width: the knob rests at 0 % and springs back there after a drag.
    if (isMono())
    {
        auto* widthParameter = processor.parameters.getParameter (ParameterIds::width);
        widthParameter->beginChangeGesture();
        widthParameter->setValueNotifyingHost (0.0f);
        widthParameter->endChangeGesture();
    }

    setFrames (widthLookAndFeel, knobFrame);
    addSlider (widthKnob,
               juce::Slider::LinearVertical,
               widthLookAndFeel,
               ParameterIds::width,
               knobDragForFullRange,
               AdvancedLayout::widthKnob);

    if (isMono())
        widthKnob.onDragEnd = [this]
        {
            widthKnob.setMouseCursor (juce::MouseCursor::ParentCursor);
            widthKnob.setValue (0.0, juce::dontSendNotification);
        };

    // Laid out once in base units; the editor only scales the section.
    setSize ((int) width, (int) height);
}

PluginBodyAdvanced::~PluginBodyAdvanced() { releaseControls(); }

void PluginBodyAdvanced::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr)
        loadImages();

    FilmstripPanel::parentHierarchyChanged();
}

void PluginBodyAdvanced::prefetchImages()
{
    ImageStore::prefetch ({ "advancedBackground", "toneFaderStrip", "mixFaderStrip", "smallKnobStrip" });
}

void PluginBodyAdvanced::loadImages()
{
    if (imagesLoaded)
        return;

    imagesLoaded = true;
    // Every strip's bands queued at once keep all cores busy through the requests below.
    prefetchImages();
    background = ImageStore::get ("advancedBackground");
    const auto smallKnobStrip = ImageStore::get ("smallKnobStrip");
    const auto smallKnobMask = ImageStore::get ("smallKnobMask");

    decayLookAndFeel.image = ImageStore::get ("decayCapImage");
    tankLookAndFeel.image = ImageStore::get ("tankSelectorStrip");
    tankLookAndFeel.maskImage = ImageStore::get ("tankSelectorMask");
    toneLookAndFeel.image = ImageStore::get ("toneFaderStrip");
    toneLookAndFeel.maskImage = ImageStore::get ("toneFaderMask");
    mixLookAndFeel.image = ImageStore::get ("mixFaderStrip");
    mixLookAndFeel.maskImage = ImageStore::get ("mixFaderMask");
    preDelayLookAndFeel.image = smallKnobStrip;
    preDelayLookAndFeel.maskImage = smallKnobMask;
    widthLookAndFeel.image = smallKnobStrip;
    widthLookAndFeel.maskImage = smallKnobMask;
    repaint();
}

bool PluginBodyAdvanced::isMono() const { return processor.getTotalNumOutputChannels() == 1; }

juce::String PluginBodyAdvanced::preDelayReadoutText (double valueMs) { return juce::String (valueMs) + "ms"; }

#include "gui/hidden/PluginBodySecret.h"

#include "gui/ImageStore.h"
#include "gui/Palette.h"
#include "plugin/ParameterIds.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"

namespace
{
constexpr int knobDragForFullRange = 500;
} // namespace

PluginBodySecret::PluginBodySecret (VantorraCoilvoxAudioProcessor& p)
    : FilmstripPanel (p.parameters, SecretLayout::width, SecretLayout::height)
    , divisionLabel (Palette::bandTranslucent, Palette::cream)
{
    using namespace SecretLayout;
    addPlaced (divisionLabel, divisionReadout, false);

    setUpSwitch (ampSwitch, ampSwitchLookAndFeel, ParameterIds::amp, SecretLayout::ampSwitch);
    setUpSwitch (cabinetSwitch, cabinetSwitchLookAndFeel, ParameterIds::cabinet, SecretLayout::cabinetSwitch);
    setUpKnob (gainKnob, gainLookAndFeel, ParameterIds::ampDrive, gain);
    setUpKnob (masterKnob, masterLookAndFeel, ParameterIds::ampMaster, master);
    setUpSwitch (syncSwitch, syncSwitchLookAndFeel, ParameterIds::sync, SecretLayout::syncSwitch);
    // The free and the synced speed knob share one place and one strip; the sync switch picks one.
    setUpKnob (freeSpeedKnob, speedLookAndFeel, ParameterIds::rate, speed);
    setUpKnob (syncedSpeedKnob, speedLookAndFeel, ParameterIds::syncRate, speed);
    setUpKnob (depthKnob, depthLookAndFeel, ParameterIds::depth, depth);
    setUpSwitch (tremoloSwitch, tremoloSwitchLookAndFeel, ParameterIds::tremolo, SecretLayout::tremoloSwitch);
    setUpKnob (lowKnob, lowLookAndFeel, ParameterIds::bass, low);
    setUpKnob (midKnob, midLookAndFeel, ParameterIds::mid, mid);
    setUpKnob (topKnob, topLookAndFeel, ParameterIds::treble, top);

    // The note value shows only while the synced knob is dragged and its value moves.
    divisionLabel.follow (syncedSpeedKnob, divisionText);

    ampSwitch.addListener (this);
    syncSwitch.addListener (this);
    showSpeedKnobForSync();

    returnButton.setTitle ("Back to the stage");
    returnButton.onClick = [] {};
    addPlaced (returnButton, logoPlate);

    // Laid out once in base units; the editor only scales the section.
    setSize ((int) width, (int) height);
}

PluginBodySecret::~PluginBodySecret()
{
    ampSwitch.removeListener (this);
    syncSwitch.removeListener (this);
    releaseControls();
}

void PluginBodySecret::setUpSwitch (juce::ToggleButton& button,
                                    SecretSectionFilmstrip& lookAndFeel,
                                    const char* parameterId,
                                    const PanelRect& cell)
{
    // Frames turn in place: every frame is drawn at the control's top-left corner.
    setFrames (lookAndFeel, SecretLayout::switchFrame (cell));
    addSwitch (button, lookAndFeel, parameterId, cell);
}

void PluginBodySecret::setUpKnob (juce::Slider& knob,
                                  Filmstrip& lookAndFeel,
                                  const char* parameterId,
                                  const PanelRect& cell)
{
    setFrames (lookAndFeel, SecretLayout::knobFrame (cell));
    addSlider (knob, juce::Slider::LinearVertical, lookAndFeel, parameterId, knobDragForFullRange, cell);
}

juce::String PluginBodySecret::divisionText (double syncRate)
{
    static const char* const divisions[] = { "1/2", "1/4", "1/8", "1/12", "1/16", "1/24" };
    const auto index = juce::roundToInt (syncRate);

    if ((double) index != syncRate || ! juce::isPositiveAndBelow (index, (int) std::size (divisions)))
        return {};

    return divisions[index];
}

void PluginBodySecret::buttonClicked (juce::Button* button)
{
    if (button == &ampSwitch)
        repaint (lampBounds());
    else if (button == &syncSwitch)
        showSpeedKnobForSync();
}

void PluginBodySecret::showSpeedKnobForSync()
{
    const bool synced = syncSwitch.getToggleState();
    freeSpeedKnob.setVisible (! synced);
    syncedSpeedKnob.setVisible (synced);
}

void PluginBodySecret::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr)
        loadImages();

    FilmstripPanel::parentHierarchyChanged();
}

void PluginBodySecret::loadImages()
{
    if (imagesLoaded)
        return;

    imagesLoaded = true;
    background = ImageStore::get ("secretBodyBackground");
    lampStrip = ImageStore::get ("secretLampStrip");
    returnHighlight = ImageStore::get ("secretReturnHighlight");

    ampSwitchLookAndFeel.image = ImageStore::get ("secretAmpSwitchStrip");
    cabinetSwitchLookAndFeel.image = ImageStore::get ("secretCabSwitchStrip");
    gainLookAndFeel.image = ImageStore::get ("secretGainStrip");
    masterLookAndFeel.image = ImageStore::get ("secretMasterStrip");
    syncSwitchLookAndFeel.image = ImageStore::get ("secretSyncSwitchStrip");
    speedLookAndFeel.image = ImageStore::get ("secretSpeedStrip");
    depthLookAndFeel.image = ImageStore::get ("secretDepthStrip");
    tremoloSwitchLookAndFeel.image = ImageStore::get ("secretTremoloSwitchStrip");
    lowLookAndFeel.image = ImageStore::get ("secretLowStrip");
    midLookAndFeel.image = ImageStore::get ("secretMidStrip");
    topLookAndFeel.image = ImageStore::get ("secretTopStrip");

    // The logo plate lights up under the pointer; otherwise the panel's own picture shows.
    returnButton
        .setImages (false, true, true, {}, 1.0f, {}, returnHighlight, 1.0f, {}, returnHighlight, 1.0f, {}, 0.0f);
    repaint();
}

void PluginBodySecret::paint (juce::Graphics& g)
{
    FilmstripPanel::paint (g);

    if (lampStrip.isValid())
    {
        const auto lamp = lampBounds();
        const auto sourceY = ampSwitch.getToggleState() ? lamp.getHeight() : 0;
        g.drawImage (lampStrip,
                     lamp.getX(),
                     lamp.getY(),
                     lamp.getWidth(),
                     lamp.getHeight(),
                     0,
                     sourceY,
                     lamp.getWidth(),
                     lamp.getHeight());
    }
}

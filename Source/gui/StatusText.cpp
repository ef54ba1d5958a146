#include "gui/StatusText.h"

#include "gui/PluginBodyAdvanced.h"
#include "gui/PluginBodySimple.h"
#include "gui/hidden/PluginBodySecret.h"

juce::String StatusText::forSimple (const Simple& s)
{
    if (! s.channelAOn && s.lampAHovered)
        return "Turn ON Channel A";
    if (! s.channelBOn && s.lampBHovered && ! s.channelAOn)
        return "Turn ON Channel B";
    if (! s.channelCOn && s.lampCHovered && ! s.channelAOn)
        return "Turn ON Channel C";
    if (s.channelAOn && s.lampAHovered)
        return "Turn OFF Channel A";
    if (s.channelBOn && s.lampBHovered)
        return "Turn OFF Channel B";
    if (s.channelCOn && s.lampCHovered)
        return "Turn OFF Channel C";
    if (s.channelAOn && s.lampBHovered && ! s.channelBOn)
        return "Daisy chain channel B";
    if ((s.channelAOn || s.channelBOn) && s.lampCHovered)
        return "Daisy chain channel C";
    if (s.reverbAmountHovered)
        return "Reverb amount";
    if (s.reverbDriveHovered)
        return "Reverb drive";
    if (s.inputTrimHovered)
        return "Adjust the input level";
    if (s.outputTrimHovered)
        return "Adjust the output level";
    if (s.faderAHovered)
        return "Channel A level";
    if (s.faderBHovered)
        return "Channel B level";
    if (s.faderCHovered)
        return "Channel C level";
    return {};
}

juce::String StatusText::forAdvanced (const Advanced& s)
{
    if (s.tankHovered && s.tankValue == 3)
        return "Spring tank: Coilvox";
    if (s.tankHovered && s.tankValue == 2)
        return "Spring tank: Belton";
    if (s.tankHovered && s.tankValue == 1)
        return "Spring tank: Accutronics";
    if (s.decayHovered)
        return "Adjust reverb decay";
    if (s.mixHovered)
        return "Unit mix";
    if (s.toneHovered)
        return "Overall EQ";
    if (s.preDelayHovered)
        return "Reverb pre-delay";
    if (s.widthHovered)
        return "Reverb width";
    return {};
}

juce::String StatusText::forHidden (const Hidden& s)
{
    if (s.depthHovered)
        return "Tremolo depth";
    if (s.gainHovered)
        return "Input gain";
    if (s.topHovered)
        return "Amp high EQ";
    if (s.midHovered)
        return "Amp mid EQ";
    if (s.lowHovered)
        return "Amp low EQ";
    if (s.masterHovered)
        return "Master output volume";
    if (s.freeSpeedHovered)
        return "Tremolo speed frequency";
    if (s.syncedSpeedHovered)
        return "Tremolo BPM-synced frequency";
    if (s.syncHovered)
        return s.syncOn ? "Turn OFF BPM sync" : "Turn ON BPM sync";
    if (s.cabinetHovered)
        return s.cabinetOn ? "Turn OFF the cabinet" : "Turn ON the cabinet";
    if (s.ampHovered)
        return s.ampOn ? "Turn OFF the amp" : "Turn ON the amp";
    if (s.tremoloHovered)
        return s.tremoloOn ? "Turn OFF tremolo" : "Turn ON tremolo";
    return {};
}

StatusText::Simple StatusText::stateOf (const PluginBodySimple& body)
{
    const auto* const over = body.hoveredControl();
    Simple s;
    s.channelAOn = body.channelAButton.getToggleState();
    s.channelBOn = body.channelBButton.getToggleState();
    s.channelCOn = body.channelCButton.getToggleState();
    s.lampAHovered = over == &body.channelAButton;
    s.lampBHovered = over == &body.channelBButton;
    s.lampCHovered = over == &body.channelCButton;
    s.reverbAmountHovered = over == &body.reverbAmountFader;
    s.reverbDriveHovered = over == &body.reverbDriveFader;
    s.inputTrimHovered = over == &body.inputTrim;
    s.outputTrimHovered = over == &body.outputTrim;
    s.faderAHovered = over == &body.faderA;
    s.faderBHovered = over == &body.faderB;
    s.faderCHovered = over == &body.faderC;
    return s;
}

StatusText::Advanced StatusText::stateOf (const PluginBodyAdvanced& body)
{
    const auto* const over = body.hoveredControl();
    Advanced s;
    s.tankHovered = over == &body.tankSelector;
    s.tankValue = juce::roundToInt (body.tankSelector.getValue());
    s.decayHovered = over == &body.decaySlider;
    s.mixHovered = over == &body.mixFader;
    s.toneHovered = over == &body.toneFader;
    s.preDelayHovered = over == &body.preDelayKnob;
    s.widthHovered = over == &body.widthKnob;
    return s;
}

StatusText::Hidden StatusText::stateOf (const PluginBodySecret& body)
{
    const auto* const over = body.hoveredControl();
    Hidden s;
    s.depthHovered = over == &body.depthKnob;
    s.gainHovered = over == &body.gainKnob;
    s.topHovered = over == &body.topKnob;
    s.midHovered = over == &body.midKnob;
    s.lowHovered = over == &body.lowKnob;
    s.masterHovered = over == &body.masterKnob;
    s.freeSpeedHovered = over == &body.freeSpeedKnob;
    s.syncedSpeedHovered = over == &body.syncedSpeedKnob;
    s.syncHovered = over == &body.syncSwitch;
    s.syncOn = body.syncSwitch.getToggleState();
    s.cabinetHovered = over == &body.cabinetSwitch;
    s.cabinetOn = body.cabinetSwitch.getToggleState();
    s.ampHovered = over == &body.ampSwitch;
    s.ampOn = body.ampSwitch.getToggleState();
    s.tremoloHovered = over == &body.tremoloSwitch;
    s.tremoloOn = body.tremoloSwitch.getToggleState();
    return s;
}

juce::String StatusText::compose (bool oversamplingHovered,
                                  const juce::String& simple,
                                  const juce::String& advanced,
                                  const juce::String& hidden)
{
    return oversamplingHovered ? juce::String ("Oversampling") : simple + advanced + hidden;
}

juce::String StatusText::lineFor (bool oversamplingHovered,
                                  const PluginBodySimple& simple,
                                  const PluginBodyAdvanced& advanced,
                                  const PluginBodySecret& hidden)
{
    return compose (oversamplingHovered,
                    forSimple (stateOf (simple)),
                    forAdvanced (stateOf (advanced)),
                    forHidden (stateOf (hidden)));
}

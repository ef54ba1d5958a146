/*
 * Lists every picture the editor needs, with its size and frame count, and writes the painters'
 * pictures out as PNG files. allRoles fixes each role's width, height and frames, mostly from the
 * editor's layout tables, so the generator and the editor agree on sizes. ArtSet gathers images by
 * role through add, and writeTo then stores each one as <role>.png in one folder, in role-name
 * order because the map is sorted.
 */
#include "ArtSet.h"

#include "gui/AdvancedLayout.h"
#include "gui/SimpleLayout.h"
#include "gui/hidden/SecretLayout.h"

namespace
{
/** A strip's role at the frame size the editor's layout table gives it. */
RoleSpec strip (const char* role, const FrameSize& frame)
{
    // The frame size supplies width, strip height and frame count as they stand, so a strip's size
    // here follows the layout table's values directly.
    return { role, frame.width, frame.stripHeight(), frame.count };
}

// Knob strips take their frame from SecretLayout's knobFrame for the control's cell, so a cell
// change in the layout resizes the strip with no edit here.
RoleSpec knob (const char* role, const PanelRect& cell) { return strip (role, SecretLayout::knobFrame (cell)); }

// Same as knob, with the frame SecretLayout's switchFrame derives from the cell.
RoleSpec toggle (const char* role, const PanelRect& cell) { return strip (role, SecretLayout::switchFrame (cell)); }
} // namespace

// Returns a reference to one shared list, which ArtVerifier also reads to know what to load and
// check.
const std::vector<RoleSpec>& allRoles()
{
    // A function-local static is built once, on the first call, and lives for the whole run.
    // Literal sizes must match what the editor draws: for example channelFaderStrip holds 100
    // frames of 24300 / 100 = 243 rows, the same 270 x 243 as channelFaderMask.
    static const std::vector<RoleSpec> roles{
        // Header, footer, menu and dialogs.
        { "logoImage", 323, 75, 1 },
        { "updateIcon", 96, 75, 1 },
        { "viewOffImage", 366, 75, 1 },
        { "viewOnImage", 366, 75, 1 },
        { "secretIcon", 70, 73, 1 },
        { "footerMarkImage", 84, 75, 1 },
        { "upToDateIcon", 90, 75, 1 },
        { "manualIcon", 66, 75, 1 },
        { "aboutIcon", 75, 75, 1 },
        { "closeIcon", 38, 38, 1 },
        { "brandEmblem", 175, 175, 1 },
        // Simple body.
        { "simpleBackground", SimpleLayout::width, SimpleLayout::height, 1 },
        strip ("channelALamp", SimpleLayout::lampFrame),
        strip ("channelBLamp", SimpleLayout::lampFrame),
        strip ("channelCLamp", SimpleLayout::lampFrame),
        { "channelFaderStrip", 270, 24300, 100 },
        { "channelFaderMask", 270, 243, 1 },
        strip ("inputTrimStrip", SimpleLayout::trimFrame),
        strip ("outputTrimStrip", SimpleLayout::trimFrame),
        strip ("reverbFaderStrip", SimpleLayout::reverbFaderFrame),
        { "reverbFaderMask", 265, 142, 1 },
        strip ("meterStrip", SimpleLayout::meterFrame),
        // Advanced body.
        { "advancedBackground", AdvancedLayout::width, AdvancedLayout::height, 1 },
        { "decayCapImage", 92, 71, 1 },
        strip ("smallKnobStrip", AdvancedLayout::knobFrame),
        { "smallKnobMask", 110, 100, 1 },
        strip ("tankSelectorStrip", AdvancedLayout::tankFrame),
        { "tankSelectorMask", 292, 206, 1 },
        strip ("toneFaderStrip", AdvancedLayout::toneFrame),
        { "toneFaderMask", 272, 235, 1 },
        strip ("mixFaderStrip", AdvancedLayout::mixFrame),
        { "mixFaderMask", 251, 166, 1 },
        // Preset bar.
        { "presetBarBackground", 750, 74, 1 },
        { "presetArrowUp", 83, 45, 1 },
        { "presetArrowDown", 83, 45, 1 },
        { "favouriteOffImage", 60, 56, 1 },
        { "favouriteOnImage", 60, 56, 1 },
        // Hidden section: dialog icons, the cover scene and the amplifier body.
        { "chevronImage", 105, 193, 1 },
        { "openLockIcon", 71, 90, 1 },
        { "disguiseIcon", 170, 140, 1 },
        { "secretSceneImage", SecretLayout::width, SecretLayout::height, 1 },
        { "secretSceneHighlight", SecretLayout::sceneAmp.width, SecretLayout::sceneAmp.height, 1 },
        { "secretBodyBackground", SecretLayout::width, SecretLayout::height, 1 },
        { "secretReturnHighlight", SecretLayout::logoPlate.width, SecretLayout::logoPlate.height, 1 },
        strip ("secretLampStrip", { SecretLayout::lamp.width, SecretLayout::lamp.height, SecretLayout::lampFrames }),
        toggle ("secretAmpSwitchStrip", SecretLayout::ampSwitch),
        toggle ("secretCabSwitchStrip", SecretLayout::cabinetSwitch),
        knob ("secretGainStrip", SecretLayout::gain),
        knob ("secretMasterStrip", SecretLayout::master),
        toggle ("secretSyncSwitchStrip", SecretLayout::syncSwitch),
        knob ("secretSpeedStrip", SecretLayout::speed),
        knob ("secretDepthStrip", SecretLayout::depth),
        toggle ("secretTremoloSwitchStrip", SecretLayout::tremoloSwitch),
        knob ("secretLowStrip", SecretLayout::low),
        knob ("secretMidStrip", SecretLayout::mid),
        knob ("secretTopStrip", SecretLayout::top),
    };
    return roles;
}

// A second add for the same role replaces the earlier image rather than keeping both.
void ArtSet::add (const juce::String& role, juce::Image image) { byRole[role] = std::move (image); }

bool ArtSet::writeTo (const juce::File& folder, juce::String& error) const
{
    // Fails only when the folder cannot be created. The images are not touched in that case.
    if (! folder.createDirectory())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }

    for (const auto& [role, image] : byRole)
    {
        const auto file = folder.getChildFile (role + ".png");
        // An existing file is removed first, because FileOutputStream writes from the end of a
        // file that is already there and would leave old bytes in front of the new PNG.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        // Stops at the first file that fails. Files written before it stay on disk, and later
        // roles are never written.
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }

    return true;
}

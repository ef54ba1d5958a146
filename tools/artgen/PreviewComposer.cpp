/*
 * Builds preview images of the editor from the PNG pictures in a folder, each looked up by its
 * role name. Every filmstrip control goes through drawStrip, which picks a frame and an offset
 * from a proportion and places it at a cell taken from the layout tables. A zero variant and any
 * other variant pick two fixed sets of settings, lamps and highlights. compose stacks the simple
 * body above the advanced body, composeSecret stacks the hidden body above its cover scene, and
 * contactSheet lays eight frames of one strip side by side.
 */
#include "PreviewComposer.h"
#include "SecretCells.h"

#include "gui/AdvancedLayout.h"
#include "gui/SimpleLayout.h"

namespace
{
// Reads "<role>.png" from the folder; if the file cannot be opened the result is an empty
// juce::Image.
juce::Image load (const juce::File& folder, const juce::String& role)
{
    juce::FileInputStream in (folder.getChildFile (role + ".png"));
    juce::PNGImageFormat png;
    return in.openedOk() ? png.decodeImage (in) : juce::Image();
}

// A filmstrip with its frames stacked top to bottom (frame n starts at n * frameHeight), an
// optional mask that clips the drawn frame, a per-frame shift of offsetStep pixels along the axis
// chosen by vertical, a flag that reverses frame order, and an optional white veil.
struct Strip
{
    juce::Image image, mask;
    int frameWidth, frameHeight, numFrames;
    float offsetStep;
    bool vertical, inverted;
    float overlayOpacity = 0.0f;
};

juce::Point<int> originOf (const PanelRect& cell) { return { cell.x, cell.y }; }

/** The editor's filmstrip drawing for proportion q (skew already applied). */
void drawStrip (juce::Graphics& g, juce::Point<int> origin, const Strip& s, double q)
{
    // The frame index rounds up, so any proportion above zero leaves frame 0: with 21 frames, q =
    // 0.5 gives ceil(10) = 10 and q = 0.001 gives ceil(0.02) = 1.
    const auto k = (int) std::ceil ((s.numFrames - 1) * q);
    float drawX = 0.0f, drawY = 0.0f;

    // A one-frame strip cannot move by frame index, so it slides by q times its own width times
    // offsetStep instead.
    if (s.vertical)
        drawY = (float) (s.numFrames - k) * s.offsetStep;
    else
        drawX = s.numFrames == 1 ? (float) q * (float) s.frameWidth * s.offsetStep : (float) k * s.offsetStep;

    const auto row = s.inverted ? s.numFrames - 1 - k : k;
    // The origin and clip changes stay inside this save and restore, so later drawing on the same
    // context is unaffected.
    g.saveState();
    g.setOrigin (origin);

    // The mask is moved by the same offset as the frame, so it clips the cap wherever the cap
    // lands.
    if (s.mask.isValid())
        g.reduceClipRegion (s.mask, juce::AffineTransform::translation (drawX, drawY));

    g.drawImage (s.image,
                 (int) drawX,
                 (int) drawY,
                 s.frameWidth,
                 s.frameHeight,
                 0,
                 row * s.frameHeight,
                 s.frameWidth,
                 s.frameHeight);

    // The white fill lies inside the mask clip, so only the masked shape is lightened.
    if (s.overlayOpacity > 0.0f)
    {
        g.beginTransparencyLayer (s.overlayOpacity);
        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (drawX, drawY, (float) s.frameWidth, (float) s.frameHeight));
        g.endTransparencyLayer();
    }

    g.restoreState();
}
} // namespace

juce::Image PreviewComposer::compose (const juce::File& f, int variant)
{
    const bool alt = variant != 0;
    // Tall enough for both bodies, one above the other, and cleared before drawing.
    juce::Image out (juce::Image::RGB, SimpleLayout::width, SimpleLayout::height + AdvancedLayout::height, true);
    juce::Graphics g (out);
    g.drawImageAt (load (f, "simpleBackground"), 0, 0);

    // Simple body.
    using namespace SimpleLayout;
    const Strip fader{ load (f, "channelFaderStrip"),
                       load (f, "channelFaderMask"),
                       channelFaderFrame.width,
                       channelFaderFrame.height,
                       channelFaderFrame.count,
                       4.5f,
                       true,
                       false };
    // One proportion for each of the three faders, in the order of the faders table.
    const double levels[] = { alt ? 0.3 : 1.0, alt ? 0.65 : 0.0, alt ? 0.001 : 0.0 };
    for (int i = 0; i < 3; ++i)
        drawStrip (g, originOf (faders[i]), fader, levels[i]);

    // The default variant lights lamps A and B; the other lights B and C.
    const bool lit[] = { ! alt, true, alt };
    const char* lampRoles[] = { "channelALamp", "channelBLamp", "channelCLamp" };
    for (int i = 0; i < 3; ++i)
        if (lit[i])
            g.drawImageAt (load (f, lampRoles[i]), lamps[i].x, lamps[i].y);

    // With offsetStep 0 the trims only change frame, never position; inverted makes proportion 0
    // show the last frame.
    const Strip inTrim{
        load (f, "inputTrimStrip"), {}, trimFrame.width, trimFrame.height, trimFrame.count, 0.0f, true, true
    };
    const Strip outTrim{
        load (f, "outputTrimStrip"), {}, trimFrame.width, trimFrame.height, trimFrame.count, 0.0f, true, true
    };
    // The skew is applied here: 0.875 to the power 5.2 is about 0.5, and 70/76 to the power 8.2 is
    // about 0.51, while the alternative 0.3 gives about 0.002 and 0.99 gives about 0.92.
    drawStrip (g, originOf (inputTrim), inTrim, std::pow (alt ? 0.3 : 0.875, 5.2));
    drawStrip (g, originOf (outputTrim), outTrim, std::pow (alt ? 0.99 : 70.0 / 76.0, 8.2));

    // Not const, because the second reverb control reuses it with a stronger veil.
    Strip reverb{ load (f, "reverbFaderStrip"),
                  load (f, "reverbFaderMask"),
                  reverbFaderFrame.width,
                  reverbFaderFrame.height,
                  reverbFaderFrame.count,
                  4.5f,
                  false,
                  false,
                  0.02f };
    drawStrip (g, originOf (reverbAmount), reverb, alt ? 0.0 : 0.23);
    reverb.overlayOpacity = 0.03f;
    drawStrip (g, originOf (reverbDrive), reverb, alt ? 1.0 : 0.47);

    // The meter picks a frame by level: 0 is full glow, 20 dark.
    const auto shownFrame = alt ? 0 : 8;
    // The meter is a plain frame lookup, drawn into the meter's cell rather than through
    // drawStrip.
    g.drawImage (load (f, "meterStrip"),
                 meter.x,
                 meter.y,
                 meter.width,
                 meter.height,
                 0,
                 shownFrame * meterFrame.height,
                 meterFrame.width,
                 meterFrame.height);

    // Advanced body below.
    g.setOrigin ({ 0, SimpleLayout::height });
    // Drawn after the origin moves down by the simple body's height, so the advanced cells keep
    // their own coordinates.
    g.drawImageAt (load (f, "advancedBackground"), 0, 0);
    // A single-frame strip: drawStrip slides it by q × frameWidth × 2, so 0.4 places it at 0.8
    // frame widths.
    const Strip decay{ load (f, "decayCapImage"),
                       {},
                       AdvancedLayout::decayFrame.width,
                       AdvancedLayout::decayFrame.height,
                       1,
                       2.0f,
                       false,
                       false };
    drawStrip (g, originOf (AdvancedLayout::decay), decay, alt ? 1.0 : 0.4);
    const Strip tank{ load (f, "tankSelectorStrip"),
                      load (f, "tankSelectorMask"),
                      AdvancedLayout::tankFrame.width,
                      AdvancedLayout::tankFrame.height,
                      AdvancedLayout::tankFrame.count,
                      0.0f,
                      true,
                      true };
    drawStrip (g, originOf (AdvancedLayout::tank), tank, alt ? 0.0 : 1.0);
    const Strip tone{ load (f, "toneFaderStrip"),
                      load (f, "toneFaderMask"),
                      AdvancedLayout::toneFrame.width,
                      AdvancedLayout::toneFrame.height,
                      AdvancedLayout::toneFrame.count,
                      4.5f,
                      false,
                      false };
    drawStrip (g, originOf (AdvancedLayout::tone), tone, alt ? 0.0 : 0.5);
    const Strip mix{ load (f, "mixFaderStrip"),
                     load (f, "mixFaderMask"),
                     AdvancedLayout::mixFrame.width,
                     AdvancedLayout::mixFrame.height,
                     AdvancedLayout::mixFrame.count,
                     4.5f,
                     false,
                     false,
                     0.01f };
    drawStrip (g, originOf (AdvancedLayout::mix), mix, alt ? 0.0 : 1.0);
    const Strip knob{ load (f, "smallKnobStrip"),
                      load (f, "smallKnobMask"),
                      AdvancedLayout::knobFrame.width,
                      AdvancedLayout::knobFrame.height,
                      AdvancedLayout::knobFrame.count,
                      0.0f,
                      true,
                      false };
    // Both small knobs share one strip and differ only in cell and proportion.
    drawStrip (g, originOf (AdvancedLayout::preDelay), knob, alt ? 1.0 : 0.1);
    drawStrip (g, originOf (AdvancedLayout::widthKnob), knob, alt ? 0.0 : 0.5);
    return out;
}

juce::Image PreviewComposer::composeSecret (const juce::File& f, int variant)
{
    const bool alt = variant != 0;
    constexpr int sectionHeight = SecretLayout::height;
    // As wide as the hidden body and twice its height: the body on top, the cover scene below.
    juce::Image out (juce::Image::RGB, secret::bodyWidth, sectionHeight * 2, true);
    juce::Graphics g (out);

    // The body: switches off and knobs near their defaults, or everything switched on and turned.
    g.drawImageAt (load (f, "secretBodyBackground"), 0, 0);
    // One entry per knob, in the order the knobs appear in secret::controls(): gain, master,
    // speed, depth, low, mid, top.
    const double settings[] = { 0.5, 0.3, 0.45, 0.2, 0.5, 0.5, 0.5 };
    const double altSettings[] = { 1.0, 0.0, 0.8, 0.6, 0.1, 0.9, 0.33 };
    int knob = 0;

    for (const auto& control : secret::controls())
    {
        const auto image = load (f, control.role);
        const auto cell = control.cell;

        // Switch pictures hold two states stacked vertically; the alternative variant takes the
        // lower one.
        if (control.isSwitch)
            g.drawImage (image,
                         cell.getX(),
                         cell.getY(),
                         cell.getWidth(),
                         cell.getHeight(),
                         0,
                         alt ? cell.getHeight() : 0,
                         cell.getWidth(),
                         cell.getHeight());
        else
        {
            // Knob strips are read as 100 frames the size of the cell, turned only by frame
            // choice, with no offset.
            const Strip strip{ image, {}, cell.getWidth(), cell.getHeight(), 100, 0.0f, true, false };
            // knob counts knobs only, so switches do not advance the settings index; 0.45 selects
            // frame ceil(99 × 0.45) = 45.
            drawStrip (g, cell.getPosition(), strip, alt ? altSettings[knob] : settings[knob]);
            ++knob;
        }
    }

    const auto lamp = secret::lamp;
    g.drawImage (load (f, "secretLampStrip"),
                 lamp.getX(),
                 lamp.getY(),
                 lamp.getWidth(),
                 lamp.getHeight(),
                 0,
                 alt ? lamp.getHeight() : 0,
                 lamp.getWidth(),
                 lamp.getHeight());

    // The lit plate picture is drawn exactly over the plate's cell.
    if (alt)
        g.drawImageAt (load (f, "secretReturnHighlight"), secret::logoPlate.getX(), secret::logoPlate.getY());

    // The cover scene below, with the amplifier lit as under the pointer in the second variant.
    g.setOrigin ({ 0, sectionHeight });
    // The scene's origin is the top of the lower half, so the amplifier highlight goes at
    // sceneAmp's own position.
    g.drawImageAt (load (f, "secretSceneImage"), 0, 0);

    if (alt)
        g.drawImageAt (load (f, "secretSceneHighlight"), secret::sceneAmp.getX(), secret::sceneAmp.getY());

    return out;
}

juce::Image PreviewComposer::contactSheet (const juce::File& folder, const juce::String& role, int frames)
{
    const auto strip = load (folder, role);
    // max keeps a zero frame count from dividing by zero.
    const auto frameHeight = strip.getHeight() / std::max (1, frames);
    constexpr int shown = 8;
    juce::Image out (juce::Image::RGB, strip.getWidth() * shown, frameHeight, true);
    juce::Graphics g (out);
    g.fillAll (juce::Colour (0xffe3d7b8));

    for (int i = 0; i < shown; ++i)
    {
        // Spreads eight samples from the first frame to the last: with 21 frames, i = 0 to 7 picks
        // frames 0, 2, 5, 8, 11, 14, 17 and 20.
        const auto k = (frames - 1) * i / (shown - 1);
        g.drawImage (strip,
                     i * strip.getWidth(),
                     0,
                     strip.getWidth(),
                     frameHeight,
                     0,
                     k * frameHeight,
                     strip.getWidth(),
                     frameHeight);
    }

    return out;
}

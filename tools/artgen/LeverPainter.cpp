/*
 * Paints chrome bat-lever pictures. The tank selector gets a three-frame strip (bat up, straight
 * out, bat down) with an all-white mask. Each hidden-amplifier control marked as a switch gets a
 * two-frame strip, off on top and on below. Both kinds use the same anonymous helpers: paintNut
 * for the hex nut and bushing, paintBat for the tapered shaft with its shadow and ball tip, and
 * paintBall for the shaded sphere. Frames are stacked vertically, and each frame's drawing is
 * offset by its index times the cell height.
 */
#include "LeverPainter.h"
#include "ArtCommon.h"
#include "SecretCells.h"

namespace
{
void paintBall (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto ball = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    // The radial hotspot is placed up and to the left of centre (0.35 and 0.4 of the radius), with
    // a mid-chrome stop at 0.45, so the ball reads as lit from that side.
    juce::ColourGradient shine (juce::Colours::white,
                                centre.translated (-radius * 0.35f, -radius * 0.4f),
                                art::colours::chromeDark.darker (0.4f),
                                ball.getBottomRight(),
                                true);
    shine.addColour (0.45, art::colours::chromeMid);
    g.setGradientFill (shine);
    g.fillEllipse (ball);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (ball, 1.2f);
}

/** Tapered bat from the bushing to the ball end; reach is negative upwards. */
void paintBat (
    juce::Graphics& g, juce::Point<float> pivot, float reach, juce::Point<float> shadowOffset, float shadowSpread)
{
    // The tip moves only vertically. The shaft tapers from 22 units wide at the pivot to 14 at the
    // tip. For example, reach -82 puts the ball 82 units above the pivot.
    const auto tip = pivot.translated (0.0f, reach);
    juce::Path bat;
    bat.startNewSubPath (pivot.x - 11.0f, pivot.y);
    bat.lineTo (tip.x - 7.0f, tip.y);
    bat.lineTo (tip.x + 7.0f, tip.y);
    bat.lineTo (pivot.x + 11.0f, pivot.y);
    bat.closeSubPath();
    bat.addEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (pivot));

    juce::Path shadow (bat);
    // The shadow adds a 28-unit disc at the tip so it also covers the 26-unit ball drawn after it.
    shadow.addEllipse (juce::Rectangle<float> (28.0f, 28.0f).withCentre (tip));
    art::drawSoftShadow (g, shadow, shadowOffset, shadowSpread, 0.5f);

    // The gradient is horizontal and spans the shaft's widest part (pivot.x ± 11). Because bats
    // are always vertical, it shades the whole shaft like a cylinder.
    juce::ColourGradient cylinder (art::colours::chromeDark,
                                   pivot.x - 11.0f,
                                   0.0f,
                                   art::colours::chromeDark.darker (0.5f),
                                   pivot.x + 11.0f,
                                   0.0f,
                                   false);
    cylinder.addColour (0.3, juce::Colours::white);
    cylinder.addColour (0.55, art::colours::chromeMid);
    g.setGradientFill (cylinder);
    g.fillPath (bat);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (bat, juce::PathStrokeType (1.0f));

    paintBall (g, tip, 13.0f);
}

void paintNut (juce::Graphics& g, juce::Point<float> centre)
{
    juce::Path hex;
    // A hexagon with radius 30, rotated by 30 degrees.
    hex.addPolygon (centre, 6, 30.0f, juce::MathConstants<float>::pi / 6.0f);
    art::drawSoftShadow (g, hex, { 2.0f, 4.0f }, 4.0f, 0.5f);
    g.setGradientFill (juce::ColourGradient (art::colours::chromeLight,
                                             centre.translated (-26.0f, -26.0f),
                                             art::colours::chromeDark,
                                             centre.translated (26.0f, 26.0f),
                                             false));
    g.fillPath (hex);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (hex, juce::PathStrokeType (1.2f));

    // Threaded bushing inside the nut.
    const auto bush = juce::Rectangle<float> (34.0f, 34.0f).withCentre (centre);
    // The bushing's gradient runs opposite to the nut's so it reads as recessed. A dark hole 20
    // units wide is left in the middle.
    g.setGradientFill (juce::ColourGradient (art::colours::chromeDark,
                                             bush.getTopLeft(),
                                             art::colours::chromeLight,
                                             bush.getBottomRight(),
                                             false));
    g.fillEllipse (bush);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (bush.reduced (7.0f));
}
} // namespace

void LeverPainter::paintLever (juce::Graphics& g, juce::Point<float> pivot, int position)
{
    // The nut comes first in every position so the bat or ball always lies over it.
    paintNut (g, pivot);

    // Only the sign of position matters: 0 draws the ball facing out, positive draws the bat up,
    // and negative draws it down.
    if (position == 0)
    {
        // Pointing straight out: a short collar and the ball end facing the viewer.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // A 40-unit shadow offset down and right sits under the 34-unit ball.
        g.fillEllipse (juce::Rectangle<float> (40.0f, 40.0f).withCentre (pivot.translated (6.0f, 9.0f)));
        paintBall (g, pivot, 17.0f);
        return;
    }

    paintBat (g, pivot, position > 0 ? -82.0f : 82.0f, { 8.0f, 10.0f }, 6.0f);
}

void LeverPainter::paintToggle (juce::Graphics& g, juce::Point<float> pivot, bool up)
{
    // Shorter than the tank lever and with a tighter shadow: its cell is only a little taller than
    // the bat's reach.
    paintNut (g, pivot);
    // up picks a negative reach, which points the bat upwards.
    paintBat (g, pivot, up ? -toggleLength : toggleLength, { 4.0f, 6.0f }, 4.0f);
}

void LeverPainter::render (ArtSet& out)
{
    constexpr int width = 290, height = 204;
    auto strip = art::makeImage (width, height * 3);
    {
        juce::Graphics g (strip);
        // Frame 0 of the 290 x 204 strip shows the bat up, frame 1 straight out, and frame 2 down.
        const int positions[] = { 1, 0, -1 };

        for (int i = 0; i < 3; ++i)
            paintLever (g, { pivotX, pivotY + (float) (i * height) }, positions[i]);
    }

    // The mask is the whole cell: the lever, its nut and its shadow may go anywhere inside it.
    auto mask = art::makeImage (292, 206);
    // Every pixel is opaque white, so the whole mask rectangle counts.
    mask.clear (mask.getBounds(), juce::Colours::white);

    out.add ("tankSelectorStrip", strip);
    out.add ("tankSelectorMask", mask);

    // The hidden amplifier's switches: off (bat down) on top, on (bat up) below.
    for (const auto& control : secret::controls())
    {
        if (! control.isSwitch)
            continue;

        const auto cell = control.cell;
        auto toggles = art::makeImage (cell.getWidth(), cell.getHeight() * 2);
        juce::Graphics g (toggles);
        // Subtracting the cell's position gives the pivot relative to the top-left of the strip's
        // first frame.
        const auto pivot = secret::pivotOf (control) - cell.getPosition().toFloat();

        for (int frame = 0; frame < 2; ++frame)
        {
            // Each frame is clipped to its own band, so a bat or shadow crossing the cell edge
            // cannot spill into the neighbouring frame. Restoring the state lets the next frame
            // set its own clip.
            g.saveState();
            g.reduceClipRegion (0, frame * cell.getHeight(), cell.getWidth(), cell.getHeight());
            // Frame 0 is painted with up false (off) and frame 1 with up true (on).
            paintToggle (g, pivot.translated (0.0f, (float) (frame * cell.getHeight())), frame == 1);
            g.restoreState();
        }

        // Each strip is stored under the control's own role name.
        out.add (control.role, toggles);
    }
}

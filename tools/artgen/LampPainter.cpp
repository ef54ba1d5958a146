/*
 * Paints the lamp pictures into an ArtSet: a two-frame strip for the hidden amplifier's jewel
 * pilot lamp, one lit image for each of the three channel switches lettered A to C, and a strip of
 * meterFrames meter-lens frames. All three lamp kinds take their glass colour from filamentColour,
 * keyed by a heat value that each painter derives from glow, so glow 0 gives a faint dark lens and
 * glow 1 gives full heat. Only render writes into the ArtSet. The paint methods only draw into the
 * Graphics they are given, at the stated origin or centre, so a panel can call them directly.
 * paintMeterBezel draws its chrome ring and then calls paintMeterLens with glow 0, so the bezel
 * picture already carries the dark lens.
 */
#include "LampPainter.h"
#include "ArtCommon.h"
#include "SecretCells.h"

namespace
{
// Incandescent colour: deep red when barely warm, orange, then yellow-white at full heat.
juce::Colour filamentColour (float heat)
{
    // The four stops of a piecewise ramp for heat in 0..1, with bands [0, 0.35), [0.35, 0.75) and
    // [0.75, 1].
    const juce::Colour dark (0xff3a1608), warm (0xffc2410f), hot (0xffff9a2e), white (0xfffff1c4);

    // Each band rescales heat to 0..1 within itself. For example, heat 0.55 lands in the middle
    // band as (0.55 - 0.35) / 0.4 = 0.5, halfway from warm to hot.
    if (heat < 0.35f)
        return dark.interpolatedWith (warm, heat / 0.35f);
    if (heat < 0.75f)
        return warm.interpolatedWith (hot, (heat - 0.35f) / 0.4f);
    // In the last band, heat 0.75 gives pure hot and 1.0 gives pure white.
    return hot.interpolatedWith (white, (heat - 0.75f) / 0.25f);
}
} // namespace

void LampPainter::paintChannelLamp (juce::Graphics& g,
                                    juce::Point<float> origin,
                                    const juce::String& letter,
                                    float glow)
{
    // The cell is 175 x 154 shifted by origin. The 124 x 104 bezel is centred in it, and the lens
    // is 12 units inside the bezel (100 x 80). The space left around the bezel holds the halo and
    // the shadow.
    const auto cell = juce::Rectangle<float> ((float) lampWidth, (float) lampHeight) + origin;
    const auto centre = cell.getCentre();
    const auto bezel = juce::Rectangle<float> (124.0f, 104.0f).withCentre (centre);
    const auto lens = bezel.reduced (12.0f);

    // Halo on the panel around a lit switch.
    if (glow > 0.0f)
        art::fillGlow (g, centre, 87.0f, 77.0f, juce::Colour (0xffff9830), 0.9f * glow);

    // Chrome bezel with a dark recess.
    juce::Path bezelPath;
    bezelPath.addRoundedRectangle (bezel, 16.0f);
    // The shadow goes down before the bezel fill so the bezel covers its own shadow.
    art::drawSoftShadow (g, bezelPath, { 0.0f, 5.0f }, 7.0f, 0.45f);
    g.setGradientFill (juce::ColourGradient (art::colours::chromeLight,
                                             bezel.getTopLeft(),
                                             art::colours::chromeDark,
                                             bezel.getBottomRight(),
                                             false));
    g.fillPath (bezelPath);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (bezelPath, juce::PathStrokeType (1.5f));
    g.setColour (juce::Colour (0xff111111));
    // The recess sits 8 units in and the lens 12 units in, so a 4-unit dark ring shows between the
    // chrome and the glass.
    g.fillRoundedRectangle (bezel.reduced (8.0f), 10.0f);

    // Lens: smoky amber glass when dark, filament-lit when on.
    const auto heat = 0.08f + 0.92f * glow;
    // Heat never drops below 0.08. At glow 0 that sits 0.08 / 0.35, about 23%, of the way from
    // dark to warm, giving the smoky amber. At glow 1 heat is 1.0, which is pure white at the
    // core.
    const auto core = filamentColour (heat);
    // Dark glass falls off to brown at its rim; lit glass stays hot right to the edge.
    const auto rim = glow > 0.0f ? filamentColour (heat * 0.62f) : filamentColour (heat * 0.55f).darker (0.6f);
    // The radial fill runs from the core colour just above the lens centre out to the rim colour
    // at the lens corner. At glow 1 the rim is filamentColour(0.62), about two thirds of the way
    // from warm to hot. At glow 0 the rim is heat 0.044, then darkened.
    juce::ColourGradient lensFill (core, lens.getCentre().translated (0.0f, -4.0f), rim, lens.getTopLeft(), true);
    g.setGradientFill (lensFill);
    g.fillRoundedRectangle (lens, 8.0f);

    // An extra inner glow over 45% x 40% of the lens, scaled by glow, so the centre reads brighter
    // than the fill alone.
    if (glow > 0.0f)
        art::fillGlow (g,
                       lens.getCentre(),
                       lens.getWidth() * 0.45f,
                       lens.getHeight() * 0.4f,
                       juce::Colour (0xfffff4d0),
                       0.8f * glow);

    // Fresnel ribs moulded into the glass.
    g.setColour (juce::Colours::black.withAlpha (0.10f + 0.05f * (1.0f - glow)));
    // Ribs start 5 units below the lens top and repeat every 7 units while they stay more than 3
    // above the bottom. On the 80-unit lens that gives 11 ribs. They are a little darker on dark
    // glass (alpha 0.15) than on lit glass (0.10).
    for (float y = lens.getY() + 5.0f; y < lens.getBottom() - 3.0f; y += 7.0f)
        g.fillRect (juce::Rectangle<float> (lens.getX() + 4.0f, y, lens.getWidth() - 8.0f, 1.5f));

    // Engraved letter: dark on the lit glass, faint relief on the dark one.
    const auto letterArea = lens.reduced (6.0f);
    // The same letter is drawn twice. First comes a faint white copy 1.5 units lower, then the
    // dark letter over it, so only a thin lower edge of white shows, as on an engraved cut. The
    // white strengthens from 0.10 to 0.20 alpha with glow.
    art::drawLegend (g,
                     letter,
                     art::Fonts::bold (52.0f),
                     juce::Colours::white.withAlpha (0.10f + 0.1f * glow),
                     letterArea.translated (0.0f, 1.5f),
                     juce::Justification::centred,
                     0.0f);
    // The letter colour switches as soon as glow is above zero rather than blending, so only glow
    // 0 gets the near-black letter.
    art::drawLegend (g,
                     letter,
                     art::Fonts::bold (52.0f),
                     glow > 0.0f ? juce::Colour (0xff5a1c05).withAlpha (0.85f)
                                 : juce::Colour (0xff0e0704).withAlpha (0.8f),
                     letterArea,
                     juce::Justification::centred,
                     0.0f);

    // Glass reflections: a window highlight top-left and a rim at the bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.38f),
                                             lens.getTopLeft(),
                                             juce::Colours::white.withAlpha (0.0f),
                                             lens.getTopLeft().translated (0.0f, lens.getHeight() * 0.45f),
                                             false));
    // The highlight covers the top 45% of the lens, inset 4 units at the sides and 2 at top and
    // bottom. Its gradient fades out over the same 45% of the lens height.
    g.fillRoundedRectangle (lens.withHeight (lens.getHeight() * 0.45f).reduced (4.0f, 2.0f), 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The outline is drawn last so it sits over the glass, the letter and the highlight.
    g.drawRoundedRectangle (lens, 8.0f, 1.5f);
}

void LampPainter::paintMeterBezel (juce::Graphics& g, juce::Point<float> origin)
{
    const auto cell = juce::Rectangle<float> ((float) meterWidth, (float) meterHeight) + origin;
    // The ring lies 9 units outside the 116 x 53 cell, making it 134 x 71. A corner radius of half
    // its height makes both ends fully round.
    const auto ring = cell.expanded (9.0f, 9.0f);
    juce::Path ringPath;
    ringPath.addRoundedRectangle (ring, ring.getHeight() * 0.5f);
    art::drawSoftShadow (g, ringPath, { 0.0f, 3.0f }, 5.0f, 0.5f);
    g.setGradientFill (juce::ColourGradient (art::colours::chromeLight,
                                             ring.getTopLeft(),
                                             art::colours::chromeDark,
                                             ring.getBottomRight(),
                                             false));
    g.fillPath (ringPath);
    g.setColour (juce::Colour (0xff101010));
    // A dark gap 2 units outside the cell: 120 x 57 with radius 28.5, which is exactly half its
    // height, so it is also a pill.
    g.fillRoundedRectangle (cell.expanded (2.0f), (cell.getHeight() + 4.0f) * 0.5f);
    // The lens is painted unlit here, which matches the strip's last frame (level 0, glow 0).
    // Swapping the strip over the printed meter at silence therefore changes nothing.
    paintMeterLens (g, origin, 0.0f);
}

void LampPainter::paintMeterLens (juce::Graphics& g, juce::Point<float> origin, float glow)
{
    const auto cell = juce::Rectangle<float> ((float) meterWidth, (float) meterHeight) + origin;
    // The lens is 1 unit inside the cell (114 x 51). A radius of half its height, 25.5, makes it a
    // pill.
    const auto lens = cell.reduced (1.0f);
    const auto radius = lens.getHeight() * 0.5f;
    // Heat runs from 0.05 at glow 0 to 1.0 at glow 1.
    const auto heat = 0.05f + 0.95f * glow;

    // The radial fill runs from the centre, brightened by 0.3 * glow, out to the top-left corner
    // at 60% of the heat and strongly darkened. The ends of the pill are therefore always dimmer
    // than its middle.
    juce::ColourGradient fill (filamentColour (heat).brighter (0.3f * glow),
                               lens.getCentre(),
                               filamentColour (heat * 0.6f).darker (0.7f),
                               lens.getTopLeft(),
                               true);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (lens, radius);

    // The filament: a bright bar in the middle of the lamp once it warms up.
    if (glow > 0.0f)
    {
        // The glow around the filament uses heat + 0.2, capped at 1, so it is always a step hotter
        // than the glass around it.
        art::fillGlow (g, lens.getCentre(), 44.0f, 18.0f, filamentColour (std::min (1.0f, heat + 0.2f)), glow);
        g.setColour (juce::Colour (0xfffff6da).withAlpha (glow * glow));
        // The filament bar grows from 4 to 34 units wide, and its alpha is glow squared, so it
        // appears later than the halo. For example, glow 0.5 gives a bar 19 wide at alpha 0.25.
        g.fillRoundedRectangle (juce::Rectangle<float> (30.0f * glow + 4.0f, 3.0f).withCentre (lens.getCentre()), 1.5f);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f),
                                             lens.getTopLeft(),
                                             juce::Colours::white.withAlpha (0.0f),
                                             lens.getTopLeft().translated (0.0f, radius),
                                             false));
    // The highlight covers the top half of the lens, inset by half the radius at each side so it
    // stays clear of the rounded ends.
    g.fillRoundedRectangle (lens.withHeight (radius).reduced (radius * 0.5f, 2.0f), radius * 0.4f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (lens, radius, 1.2f);
}

void LampPainter::paintJewelLamp (juce::Graphics& g, juce::Point<float> centre, float glow)
{
    const auto pi = juce::MathConstants<float>::pi;
    // The room's key light comes from the upper left, as on every other picture of the amplifier.
    const auto lightAngle = -0.75f * pi;

    // The halo is drawn first, under the bezel, so only the part outside the 72-unit bezel shows
    // on the panel.
    if (glow > 0.0f)
        art::fillGlow (g, centre, jewelHaloRadius, jewelHaloRadius, juce::Colour (0xffff3c14), 0.55f * glow);

    // Knurled chrome bezel, then its conical inner ring.
    juce::Path bezel;
    // The bezel has radius 36. The knurls below cover its outer 4 units (radius 32 to 36), and the
    // 60-unit cone sits just inside them.
    bezel.addEllipse (juce::Rectangle<float> (72.0f, 72.0f).withCentre (centre));
    art::drawSoftShadow (g, bezel, { 0.0f, 4.0f }, 4.0f, 0.55f);
    g.setGradientFill (juce::ColourGradient (art::colours::chromeLight,
                                             centre.translated (-30.0f, -30.0f),
                                             art::colours::chromeDark,
                                             centre.translated (28.0f, 30.0f),
                                             false));
    g.fillPath (bezel);

    constexpr int knurls = 48;
    for (int i = 0; i < knurls; ++i)
    {
        const auto a = 2.0f * pi * (float) i / (float) knurls;
        // lit runs 0..1 with the knurl's angle. Knurl lines are drawn with black alpha from 0.12
        // where lit is 1 up to 0.37 where lit is 0.
        const auto lit = 0.5f + 0.5f * std::cos (a - lightAngle - 0.5f * pi);
        g.setColour (juce::Colours::black.withAlpha (0.12f + 0.25f * (1.0f - lit)));
        g.drawLine ({ centre.getPointOnCircumference (32.0f, a), centre.getPointOnCircumference (36.0f, a) }, 1.4f);
    }

    const auto cone = juce::Rectangle<float> (60.0f, 60.0f).withCentre (centre);
    // This gradient runs opposite to the bezel's (dark top-left, white bottom-right), so the cone
    // reads as sloping inwards.
    g.setGradientFill (juce::ColourGradient (art::colours::chromeDark,
                                             cone.getTopLeft(),
                                             juce::Colours::white,
                                             cone.getBottomRight(),
                                             false));
    g.fillEllipse (cone);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (cone, 1.2f);

    // Faceted glass: an octagonal table, a ring of kites and an outer ring of triangles. Each facet
    // takes the light by the way it leans; a lit lamp glows from inside, hottest in the middle.
    constexpr float tableRadius = 9.0f, kiteRadius = 18.0f, rimRadius = 25.0f;
    const auto point = [&] (float radius, float a) { return centre.getPointOnCircumference (radius, a); };
    // glass(lean, a, depth) returns a facet colour. facing is cos(a - lightAngle), in -1..1. The
    // unlit colour blends between two reds at 0.5 + 0.5 * facing * lean, so lean 0 always gives
    // the midpoint. The lit colour moves from pale yellow towards red as depth goes from 0 to 1.
    // glow then blends unlit (0) to lit (1).
    const auto glass = [&] (float lean, float a, float depth)
    {
        const auto facing = std::cos (a - lightAngle);
        const auto dark =
            juce::Colour (0xff3a0307).interpolatedWith (juce::Colour (0xff9a1119), 0.5f + 0.5f * facing * lean);
        const auto hot = juce::Colour (0xffffd27a)
                             .interpolatedWith (juce::Colour (0xffd8230e), depth)
                             .withMultipliedBrightness (0.85f + 0.15f * facing * lean);
        return dark.interpolatedWith (hot, glow);
    };

    // Joins the corners into a closed polygon, fills it and outlines it. The list must not be
    // empty, since its first element is read unchecked. The outline fades from 0.18 alpha unlit to
    // 0.08 lit.
    const auto fillFacet = [&] (std::initializer_list<juce::Point<float>> corners, juce::Colour colour)
    {
        juce::Path facet;
        facet.startNewSubPath (*corners.begin());
        for (auto p = corners.begin() + 1; p != corners.end(); ++p)
            facet.lineTo (*p);
        facet.closeSubPath();
        g.setColour (colour);
        g.fillPath (facet);
        g.setColour (juce::Colours::black.withAlpha (0.18f - 0.1f * glow));
        g.strokePath (facet, juce::PathStrokeType (0.8f));
    };

    constexpr int sides = 8;
    // step is 45 degrees. Table vertices sit at a ± step/2, and rim points sit at each multiple of
    // step.
    const auto step = 2.0f * pi / (float) sides;

    // The glass under the facets fills the slivers along the rim.
    g.setColour (glass (0.0f, 0.0f, 1.0f).darker (0.2f));
    // The facets' outer edges are chords of the rim circle. This disc of radius 25 shows in the
    // slivers between each chord and the circle, in the deepest colour (depth 1).
    g.fillEllipse (juce::Rectangle<float> (rimRadius * 2.0f, rimRadius * 2.0f).withCentre (centre));

    // Each of the 8 sectors gets four facets. A star triangle runs from a table edge to the rim
    // point at a (depth 0.6). Two kite halves fill the space between it and the next rim point
    // (0.9). A rim triangle spans two rim points (1.0). Lit colour therefore reddens outwards.
    for (int i = 0; i < sides; ++i)
    {
        const auto a = step * (float) i;
        // A star facet from each edge of the table out to the rim, and the facets between the points.
        fillFacet ({ point (tableRadius, a - step * 0.5f), point (rimRadius, a), point (tableRadius, a + step * 0.5f) },
                   glass (0.7f, a, 0.6f));
        fillFacet ({ point (tableRadius, a + step * 0.5f), point (rimRadius, a), point (kiteRadius, a + step * 0.5f) },
                   glass (1.0f, a + step * 0.2f, 0.9f));
        fillFacet (
            { point (tableRadius, a + step * 0.5f), point (kiteRadius, a + step * 0.5f), point (rimRadius, a + step) },
            glass (1.0f, a + step * 0.8f, 0.9f));
        fillFacet ({ point (kiteRadius, a + step * 0.5f), point (rimRadius, a), point (rimRadius, a + step) },
                   glass (0.9f, a + step * 0.5f, 1.0f));
    }

    juce::Path table;
    // Rotating by half a step puts the octagon's corners at step/2 + i * step, the same table
    // points the facets start from, so the table meets them without a gap.
    table.addPolygon (centre, sides, tableRadius, step * 0.5f);
    // Depth 0.1 keeps the table close to the pale yellow when lit, which makes the middle the
    // hottest part of the jewel.
    g.setColour (glass (0.0f, 0.0f, 0.1f).brighter (0.1f));
    g.fillPath (table);

    if (glow > 0.0f)
        art::fillGlow (g, centre, 16.0f, 16.0f, juce::Colour (0xfffff0c8), 0.75f * glow);

    // Glints of the room light on the upper-left facets.
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    // The glints are fixed white spots that do not depend on glow, so both frames show them.
    g.fillEllipse (juce::Rectangle<float> (7.0f, 5.0f).withCentre (centre.translated (-10.0f, -12.0f)));
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (4.0f, 3.0f).withCentre (centre.translated (-3.0f, -5.0f)));
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (juce::Rectangle<float> (rimRadius * 2.0f, rimRadius * 2.0f).withCentre (centre), 1.2f);
}

// Frame 0 (glow 0) sits at the top and frame 1 (glow 1) sits one cell height below. The jewel is
// centred in each frame.
void LampPainter::render (ArtSet& out)
{
    {
        // The hidden amplifier's pilot lamp: dark on top, lit below.
        const auto cell = secret::lamp;
        auto strip = art::makeImage (cell.getWidth(), cell.getHeight() * 2);
        juce::Graphics g (strip);
        const auto centre = juce::Point<float> ((float) cell.getWidth(), (float) cell.getHeight()) * 0.5f;

        for (int frame = 0; frame < 2; ++frame)
            paintJewelLamp (g, centre.translated (0.0f, (float) (frame * cell.getHeight())), (float) frame);

        out.add ("secretLampStrip", strip);
    }

    // letters and roles pair by index. Each channel image is painted only at glow 1. The dark
    // state is the glow-0 drawing the panels print on their background.
    const char* letters[] = { "A", "B", "C" };
    const char* roles[] = { "channelALamp", "channelBLamp", "channelCLamp" };

    for (int i = 0; i < 3; ++i)
    {
        auto image = art::makeImage (lampWidth, lampHeight);
        juce::Graphics g (image);
        paintChannelLamp (g, {}, letters[i], 1.0f);
        out.add (roles[i], image);
    }

    // meterFrames frames of 116 x 53 stacked vertically, so with 21 frames the strip is 1113 units
    // tall.
    auto strip = art::makeImage (meterWidth, meterHeight * meterFrames);
    {
        juce::Graphics g (strip);

        // The meter shows frame 0 for the loudest signal and the last frame for silence.
        for (int k = 0; k < meterFrames; ++k)
        {
            // A filament brightens roughly with the square root of its drive.
            const auto level = (float) (meterFrames - 1 - k) / (float) (meterFrames - 1);
            // level falls from 1 at k = 0 to 0 at the last frame. For example, k = 15 of 21 gives
            // level 5 / 20 = 0.25, which becomes glow 0.5.
            paintMeterLens (g, { 0.0f, (float) (k * meterHeight) }, std::sqrt (level));
        }
    }
    out.add ("meterStrip", strip);
}

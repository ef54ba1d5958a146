/*
 * Renders the two fixed editor backgrounds, the simple and the advanced panel, and hands them to
 * an ArtSet under named keys. Each image is built in layers: painted sheets, seams and corner
 * screws first, then slots, scales, legends and hardware. Their positions come from SimpleLayout
 * and AdvancedLayout plus cap, knob and pivot offsets taken from the strip painters, so the
 * printed scales line up with the controls the editor draws over them. Each image gets one seeded
 * juce::Random that feeds the sheet textures and screw rotations in call order. Reordering or
 * inserting calls that take this generator changes the picture, though each run still gives the
 * same image.
 */
#include "PanelPainter.h"
#include "ArtCommon.h"
#include "FaderStripPainter.h"
#include "KnobStripPainter.h"
#include "LampPainter.h"
#include "LeverPainter.h"
#include "HeaderArtPainter.h"

#include "gui/AdvancedLayout.h"
#include "gui/SimpleLayout.h"

namespace
{
using juce::Point;
using juce::Rectangle;
namespace c = art::colours;

// Fixed seeds: the sheet texture must come out the same on every run.
constexpr juce::int64 simpleSeed = 0x5eed0001, advancedSeed = 0x5eed0002;

// Where the editor places the controls, in body units, from its layout tables.
constexpr int channelTop = SimpleLayout::lampA.y;
// Indexed 0 and 1 by the reverb loop in paintSimple, in the same order as its legend array.
constexpr PanelRect reverbFaders[] = { SimpleLayout::reverbAmount, SimpleLayout::reverbDrive };
constexpr int reverbFaderY = SimpleLayout::reverbAmount.y;
// Converted once to float rectangles because the trim housing and wheel are painted in float
// coordinates.
const Rectangle<float> inputTrim = SimpleLayout::inputTrim.to<Rectangle<float>>();
const Rectangle<float> outputTrim = SimpleLayout::outputTrim.to<Rectangle<float>>();
// Meter bezel origin in body units; the SIGNAL legend below it is offset from this x.
const Point<float> meterOrigin{ (float) SimpleLayout::meter.x, (float) SimpleLayout::meter.y };

// Sheet boundaries in body units: black from 0 to 104, cream from 104 to 1000, black from 1000 to
// the image height. Legends printed at y = 84 therefore fall inside the top band.
constexpr int simpleTopBand = 104, simpleReverbBand = 1000;

// Cap centre along its slot for a fader at proportion p: the frame index and the editor's
// 4.5-unit step per frame, as the caps are drawn.
float capTravel (float p)
{
    // The proportion is mapped to a frame index from 0 to 99 and rounded up. For example, p = 0.5
    // gives ceil(49.5) = 50 and p = 0.05 gives 5. Scale ticks placed through this function
    // therefore sit exactly where a drawn cap frame would be, rather than on an even linear
    // spacing.
    const auto k = std::ceil (99.0f * p);
    return k * FaderStripPainter::offsetStep;
}

void paintCream (juce::Graphics& g, Rectangle<int> area, juce::Random& random)
{
    // Vertical gradient from a slightly brightened cream at the sheet's top edge to creamDark at
    // its bottom, so each sheet shades on its own regardless of where it sits in the image.
    g.setGradientFill (juce::ColourGradient (c::cream.brighter (0.04f),
                                             0.0f,
                                             (float) area.getY(),
                                             c::creamDark,
                                             0.0f,
                                             (float) area.getBottom(),
                                             false));
    g.fillRect (area);
    // Two texture passes with different strengths and flags, both drawing on the shared generator,
    // so they differ even though they use the same seed.
    art::drawSheetTexture (g, area, random, 0.035f, true);
    art::drawSheetTexture (g, area, random, 0.05f, false);
}

void paintBlack (juce::Graphics& g, Rectangle<int> area, juce::Random& random)
{
    // The gradient starts from the edge colour at the top, so a black band reads lighter near its
    // upper seam.
    g.setGradientFill (juce::ColourGradient (c::panelBlackEdge,
                                             0.0f,
                                             (float) area.getY(),
                                             c::panelBlack,
                                             0.0f,
                                             (float) area.getBottom(),
                                             false));
    g.fillRect (area);
    art::drawSheetTexture (g, area, random, 0.025f, false);
}

// Bevelled seam between two painted sheets.
void paintSeam (juce::Graphics& g, int y, int width)
{
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // A three-pixel dark band ending at y, then one light line at y + 1, forms the bevel. At y = 1
    // the dark band starts one pixel above the image.
    g.fillRect (0, y - 2, width, 3);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.fillRect (0, y + 1, width, 1);
}

void paintScrews (juce::Graphics& g, Rectangle<float> area, float inset, juce::Random& random)
{
    // Visits the four corners in a fixed order, so the screws use the generator's values in the
    // same order on every run.
    for (auto p : { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
    {
        const auto centre =
            p.translated (p.x < area.getCentreX() ? inset : -inset, p.y < area.getCentreY() ? inset : -inset);
        // nextFloat lies in [0, 1), so each screw slot is turned by an angle in [0, pi). Each
        // screw uses one value from the generator.
        art::drawScrew (g, centre, 15.0f, random.nextFloat() * juce::MathConstants<float>::pi);
    }
}

/** A slot cut through the panel: dark, with its far wall lit. */
void paintSlot (juce::Graphics& g, Rectangle<float> slot)
{
    // Full rounding along the short side. A 16-wide slot gets radius 8, and its inner fill below
    // uses 6.
    const auto r = std::min (slot.getWidth(), slot.getHeight()) * 0.5f;
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // Painted first and shifted down 1.5 units, so after the dark fill covers it, only a light lip
    // shows along the lower edge.
    g.fillRoundedRectangle (slot.translated (0.0f, 1.5f), r);
    g.setColour (juce::Colour (0xff0b0a09));
    g.fillRoundedRectangle (slot, r);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black,
                                             slot.getX(),
                                             slot.getY(),
                                             juce::Colour (0xff3a3835),
                                             slot.getX(),
                                             slot.getBottom(),
                                             false));
    // Inset by 2 units, the inner gradient runs from black at the top to a lighter tone at the
    // bottom, which lights the far wall. The radius shrinks by the same 2 so the curves stay
    // concentric.
    g.fillRoundedRectangle (slot.reduced (2.0f), r - 2.0f);
}

void paintChannelStrip (juce::Graphics& g, int index)
{
    // index must be 0, 1 or 2. It selects the letter and the entries of SimpleLayout::lamps and
    // SimpleLayout::faders, as called by the loop in paintSimple.
    const char* letters[] = { "A", "B", "C" };
    const auto lampX = (float) SimpleLayout::lamps[index].x;
    const auto faderX = (float) SimpleLayout::faders[index].x;
    const auto slotX = faderX + FaderStripPainter::channelCapX;
    // The outline runs from 44 units left of the lamp to 314 units right of the fader column, and
    // from y = 150 to 980, ending 20 units above the reverb seam.
    const auto frame = Rectangle<float> (lampX - 44.0f, 150.0f, faderX + 270.0f + 44.0f - (lampX - 44.0f), 830.0f);

    // Printed outline of the strip and its title tab.
    g.setColour (c::ink);
    g.drawRoundedRectangle (frame, 18.0f, 3.0f);
    const auto tab = Rectangle<float> (frame.getX(), frame.getY(), frame.getWidth(), 70.0f);
    juce::Path tabPath;
    // Only the top two corners are rounded, so the filled tab follows the outline's curve at the
    // top and meets the strip body with a square edge.
    tabPath.addRoundedRectangle (tab.getX(),
                                 tab.getY(),
                                 tab.getWidth(),
                                 tab.getHeight(),
                                 18.0f,
                                 18.0f,
                                 true,
                                 true,
                                 false,
                                 false);
    g.fillPath (tabPath);
    art::drawLegend (g,
                     juce::String ("CHANNEL  ") + letters[index],
                     art::Fonts::bold (38.0f),
                     c::legend,
                     tab.reduced (20.0f, 0.0f),
                     juce::Justification::centred,
                     0.32f);

    // The dark lamp; the lit picture replaces it when the channel is on.
    art::drawLegend (g,
                     "ON",
                     art::Fonts::bold (22.0f),
                     c::ink,
                     { lampX, 236.0f, 175.0f, 30.0f },
                     juce::Justification::centred,
                     0.3f);
    // Painted unlit at the lamp's layout position; the editor covers it with a lit image when the
    // channel is on.
    LampPainter::paintChannelLamp (g, { lampX, (float) channelTop }, letters[index], 0.0f);
    art::drawLegend (g,
                     juce::String::fromUTF8 ("PUSH  \xc2\xb7  SHIFT SOLO"),
                     art::Fonts::bold (21.0f),
                     c::ink.withAlpha (0.75f),
                     { lampX - 40.0f, 436.0f, 255.0f, 28.0f },
                     juce::Justification::centred,
                     0.12f);

    // Level slot with a 0 to 10 scale on the left and plain ticks on the right.
    const auto yAt = [&] (float p)
    { return (float) channelTop + FaderStripPainter::channelCapY + 450.0f - capTravel (p); };
    // yAt subtracts the cap travel from the bottom of the run, so p = 1 maps to the smallest y,
    // the top of the slot. top and bottom are the cap centres at full and zero level.
    const auto top = yAt (1.0f), bottom = yAt (0.0f);
    // The slot extends 22 units past each end of the cap travel, so the cap never reaches its
    // rounded ends.
    paintSlot (g, { slotX - 8.0f, top - 22.0f, 16.0f, bottom - top + 44.0f });

    // Twenty-one ticks at p = 0, 0.05 … 1. Each is placed through capTravel, so it meets a cap
    // frame.
    for (int i = 0; i <= 20; ++i)
    {
        const auto p = (float) i / 20.0f;
        const auto y = yAt (p);
        // Even ticks are major and carry the number i / 2, giving labels 0 to 10; odd ticks are
        // the half steps.
        const bool major = i % 2 == 0;
        const auto length = major ? 30.0f : 16.0f;
        g.setColour (c::ink);
        // Mirrored pair: the left tick ends 104 units left of the slot centre and the right one
        // starts 104 units right of it, leaving room for the cap between them.
        g.fillRect (Rectangle<float> (slotX - 104.0f - length, y - 1.5f, length, 3.0f));
        g.fillRect (Rectangle<float> (slotX + 104.0f, y - 1.5f, length, 3.0f));

        if (major)
            art::drawLegend (g,
                             juce::String (i / 2),
                             art::Fonts::bold (28.0f),
                             c::ink,
                             { slotX - 214.0f, y - 16.0f, 66.0f, 32.0f },
                             juce::Justification::centredRight,
                             0.0f);
    }

    art::drawLegend (g,
                     "LEVEL",
                     art::Fonts::bold (26.0f),
                     c::ink,
                     { slotX - 100.0f, 928.0f, 200.0f, 34.0f },
                     juce::Justification::centred,
                     0.4f);
    // The jack centre is 87.5 units right of the lamp's left edge, in the same column as the lamp
    // legends.
    PanelPainter::paintJack (g, { lampX + 87.5f, 800.0f }, juce::String ("INPUT  ") + letters[index]);
}

void paintBrandBlock (juce::Graphics& g, Point<float> centre)
{
    // Every element of the brand block is placed by offset from one centre, from 170 units above
    // it to 240 below, so moving the centre moves the whole block.
    art::drawLegend (g,
                     "VANTORRA",
                     art::Fonts::medium (34.0f),
                     c::ink,
                     Rectangle<float> (420.0f, 44.0f).withCentre (centre.translated (0.0f, -170.0f)),
                     juce::Justification::centred,
                     0.55f);
    art::drawLegend (g,
                     "COILVOX",
                     art::Fonts::bold (92.0f),
                     c::ink,
                     Rectangle<float> (460.0f, 100.0f).withCentre (centre.translated (0.0f, -100.0f)),
                     juce::Justification::centred,
                     0.06f);
    g.setColour (c::accentRed);
    // A red rule between the name and the coil drawing.
    g.fillRect (Rectangle<float> (330.0f, 6.0f).withCentre (centre.translated (0.0f, -38.0f)));
    HeaderArtPainter::paintCoil (g,
                                 Rectangle<float> (330.0f, 120.0f).withCentre (centre.translated (0.0f, 60.0f)),
                                 9,
                                 7.0f,
                                 c::ink);
    art::drawLegend (g,
                     "THREE CHANNEL",
                     art::Fonts::bold (24.0f),
                     c::ink,
                     Rectangle<float> (420.0f, 30.0f).withCentre (centre.translated (0.0f, 170.0f)),
                     juce::Justification::centred,
                     0.45f);
    art::drawLegend (g,
                     "SPRING REVERB MIXER",
                     art::Fonts::bold (24.0f),
                     c::ink,
                     Rectangle<float> (420.0f, 30.0f).withCentre (centre.translated (0.0f, 204.0f)),
                     juce::Justification::centred,
                     0.3f);
    art::drawLegend (g,
                     "WITH VALVE AMPLIFIER",
                     art::Fonts::medium (20.0f),
                     c::ink.withAlpha (0.8f),
                     Rectangle<float> (420.0f, 28.0f).withCentre (centre.translated (0.0f, 240.0f)),
                     juce::Justification::centred,
                     0.3f);
}

void paintTrimHousing (juce::Graphics& g, Rectangle<float> cell, const juce::String& legend)
{
    // The housing is 10 units wider and 8 units taller than the wheel cell on each side, so the
    // wheel sits inside a chrome frame.
    const auto housing = cell.expanded (10.0f, 8.0f);
    juce::Path path;
    path.addRoundedRectangle (housing, 8.0f);
    art::drawSoftShadow (g, path, { 0.0f, 3.0f }, 4.0f, 0.6f);
    g.setGradientFill (
        juce::ColourGradient (c::chromeLight, housing.getTopLeft(), c::chromeDark, housing.getBottomRight(), false));
    g.fillPath (path);
    KnobStripPainter::paintTrimWheel (g, cell.getTopLeft(), 0.5f);
    // The legend is printed at a fixed y = 84 in the black top band, and widened by 40 units on
    // each side of the cell so longer words fit.
    art::drawLegend (g,
                     legend,
                     art::Fonts::bold (19.0f),
                     c::legend,
                     { cell.getX() - 40.0f, 84.0f, cell.getWidth() + 80.0f, 20.0f },
                     juce::Justification::centred,
                     0.25f);
}

/** Ticks and numbers above a horizontal slot whose cap centre starts at x0. */
void paintHorizontalScale (juce::Graphics& g,
                           float x0,
                           float tickBottom,
                           int divisions,
                           juce::Colour colour,
                           std::function<juce::String (int)> labelFor)
{
    // 2 × divisions + 1 ticks; with 10 divisions that is 21 ticks, 11 of them major and labelled 0
    // to 10 through labelFor.
    for (int i = 0; i <= divisions * 2; ++i)
    {
        // Goes through capTravel like the vertical scales, so the ticks line up with the
        // horizontal cap frames.
        const auto x = x0 + capTravel ((float) i / (float) (divisions * 2));
        const bool major = i % 2 == 0;
        const auto length = major ? 18.0f : 10.0f;
        g.setColour (colour);
        // Ticks hang upward from tickBottom. The labels sit in a 26-unit box whose top is 48 units
        // above tickBottom, clear of the longest tick.
        g.fillRect (Rectangle<float> (x - 1.5f, tickBottom - length, 3.0f, length));

        if (major)
            art::drawLegend (g,
                             labelFor (i / 2),
                             art::Fonts::bold (22.0f),
                             colour,
                             { x - 40.0f, tickBottom - 48.0f, 80.0f, 26.0f },
                             juce::Justification::centred,
                             0.0f);
    }
}
} // namespace

void PanelPainter::paintJack (juce::Graphics& g, juce::Point<float> centre, const juce::String& legend)
{
    // A 92-unit chrome nut with a soft shadow, a 36-radius hexagon with a reversed gradient so it
    // reads as a separate face, and a 30-unit dark bore ringed by a faint highlight.
    const auto nut = juce::Rectangle<float> (92.0f, 92.0f).withCentre (centre);
    juce::Path ring;
    ring.addEllipse (nut);
    art::drawSoftShadow (g, ring, { 0.0f, 4.0f }, 5.0f, 0.4f);
    g.setGradientFill (juce::ColourGradient (art::colours::chromeLight,
                                             nut.getTopLeft(),
                                             art::colours::chromeDark,
                                             nut.getBottomRight(),
                                             false));
    g.fillPath (ring);
    juce::Path hex;
    // Six sides of radius 36 with start angle 0 stay within the 46-unit radius of the nut.
    hex.addPolygon (centre, 6, 36.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (art::colours::chromeDark,
                                             nut.getTopLeft(),
                                             art::colours::chromeLight,
                                             nut.getBottomRight(),
                                             false));
    g.fillPath (hex);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (hex, juce::PathStrokeType (1.2f));
    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillEllipse (juce::Rectangle<float> (30.0f, 30.0f).withCentre (centre));
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawEllipse (juce::Rectangle<float> (30.0f, 30.0f).withCentre (centre), 1.5f);
    // The legend is centred 76 units above the jack centre, clear of the nut's top edge at 46.
    art::drawLegend (g,
                     legend,
                     art::Fonts::bold (22.0f),
                     art::colours::ink,
                     juce::Rectangle<float> (200.0f, 30.0f).withCentre (centre.translated (0.0f, -76.0f)),
                     juce::Justification::centred,
                     0.35f);
}

juce::Image PanelPainter::paintSimple()
{
    // The image is sized in body units straight from the layout, so editor coordinates can be used
    // directly as pixels.
    constexpr int width = SimpleLayout::width, height = SimpleLayout::height;
    auto image = art::makeImage (width, height, true);
    juce::Graphics g (image);
    // The generator is created fresh for each call, so repeated calls return identical images.
    juce::Random random (simpleSeed);

    // Sheets: black top band, cream channel panel, black reverb band.
    paintBlack (g, { 0, 0, width, simpleTopBand }, random);
    // The cream sheet is painted between the two black sheets, and the seams go on after all three
    // so the bevels sit on top of both neighbours.
    paintCream (g, { 0, simpleTopBand, width, simpleReverbBand - simpleTopBand }, random);
    paintBlack (g, { 0, simpleReverbBand, width, height - simpleReverbBand }, random);
    paintSeam (g, simpleTopBand, width);
    paintSeam (g, simpleReverbBand, width);

    // Top band: meter lamp, trim wheels and the model line.
    LampPainter::paintMeterBezel (g, meterOrigin);
    art::drawLegend (g,
                     "SIGNAL",
                     art::Fonts::bold (19.0f),
                     c::legend,
                     { meterOrigin.x - 30.0f, 84.0f, 176.0f, 20.0f },
                     juce::Justification::centred,
                     0.25f);
    // The trim cells come from the layout and the legends are fixed to the top band.
    paintTrimHousing (g, inputTrim, "INPUT");
    paintTrimHousing (g, outputTrim, "OUTPUT");
    art::drawLegend (g,
                     "VANTORRA  COILVOX",
                     art::Fonts::bold (40.0f),
                     c::legend,
                     { 900.0f, 14.0f, 1200.0f, 50.0f },
                     juce::Justification::centred,
                     0.45f);
    art::drawLegend (g,
                     juce::String::fromUTF8 ("SPRING REVERB  \xc2\xb7  MIXING UNIT  \xc2\xb7  MODEL CV-3"),
                     art::Fonts::medium (22.0f),
                     c::legend.withAlpha (0.7f),
                     { 900.0f, 62.0f, 1200.0f, 28.0f },
                     juce::Justification::centred,
                     0.35f);

    // Channel panel.
    for (int i = 0; i < 3; ++i)
        paintChannelStrip (g, i);

    // The brand block is centred at x = 2750, y = 560, right of the three channel strips.
    paintBrandBlock (g, { 2750.0f, 560.0f });
    // One set of screws for the cream sheet here, and one for the reverb band at the end. Both use
    // the same generator after the textures, so their order fixes the rotations.
    paintScrews (
        g,
        Rectangle<float> (0.0f, (float) simpleTopBand, (float) width, (float) (simpleReverbBand - simpleTopBand)),
        38.0f,
        random);

    // Reverb band: section title on the left, send and drive faders on the right.
    art::drawLegend (g,
                     "SPRING REVERB",
                     art::Fonts::bold (60.0f),
                     c::legend,
                     { 160.0f, 1080.0f, 900.0f, 80.0f },
                     juce::Justification::centredLeft,
                     0.32f);
    g.setColour (c::accentRed);
    g.fillRect (Rectangle<float> (164.0f, 1170.0f, 200.0f, 6.0f));
    art::drawLegend (g,
                     juce::String::fromUTF8 ("SEND  \xc2\xb7  DRIVE"),
                     art::Fonts::medium (26.0f),
                     c::legend.withAlpha (0.75f),
                     { 380.0f, 1156.0f, 600.0f, 34.0f },
                     juce::Justification::centredLeft,
                     0.35f);

    const char* reverbLegends[] = { "REVERB", "DRIVE" };
    for (int i = 0; i < 2; ++i)
    {
        // x0 is where the cap centre sits at zero; the scale, slot and legend are all laid out
        // from it.
        const auto x0 = (float) reverbFaders[i].x + FaderStripPainter::reverbCapX;
        const auto y = (float) reverbFaderY + FaderStripPainter::reverbCapY;
        // The slot spans the full cap travel plus 24 units at each end.
        paintSlot (g, { x0 - 24.0f, y - 8.0f, capTravel (1.0f) + 48.0f, 16.0f });
        // Tick bottoms sit 6 units below the fader's layout y, above the cap's centre line.
        paintHorizontalScale (g,
                              x0,
                              (float) reverbFaderY + 6.0f,
                              10,
                              c::legend,
                              [] (int n) { return juce::String (n); });
        // The legend is centred across exactly the cap's travel, from x0 to x0 + capTravel(1).
        art::drawLegend (g,
                         reverbLegends[i],
                         art::Fonts::bold (30.0f),
                         c::legend,
                         { x0, 1218.0f, capTravel (1.0f), 40.0f },
                         juce::Justification::centred,
                         0.4f);
    }

    paintScrews (g,
                 Rectangle<float> (0.0f, (float) simpleReverbBand, (float) width, (float) (height - simpleReverbBand)),
                 38.0f,
                 random);
    return image;
}

juce::Image PanelPainter::paintAdvanced()
{
    // Uses the same pattern as paintSimple, but one cream sheet covers the whole image.
    constexpr int width = AdvancedLayout::width, height = AdvancedLayout::height;
    auto image = art::makeImage (width, height, true);
    juce::Graphics g (image);
    // A separate seed, so this panel's texture does not follow the simple panel's.
    juce::Random random (advancedSeed);

    paintCream (g, { 0, 0, width, height }, random);
    // The seam at y = 1 sits at the image's top edge, leaving only the bevel visible there.
    paintSeam (g, 1, width);
    paintScrews (g, Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 38.0f, random);

    // Group titles on black tabs.
    const auto groupTitle = [&] (Rectangle<float> area, const juce::String& text)
    {
        // A dark rounded tab with the title in the legend colour, used for both group headings.
        g.setColour (c::ink);
        g.fillRoundedRectangle (area, 12.0f);
        art::drawLegend (g, text, art::Fonts::bold (30.0f), c::legend, area, juce::Justification::centred, 0.35f);
    };

    // Space: pre-delay and width knobs with their dials.
    groupTitle ({ 256.0f, 70.0f, 300.0f, 56.0f }, "SPACE");
    const juce::String knobLegends[] = { "PRE-DELAY", "WIDTH" };
    // End labels per knob, indexed [knob][0 = sweep start, 1 = sweep end].
    const juce::String knobEnds[][2] = { { "0", "200" }, { "MONO", "WIDE" } };

    for (int i = 0; i < 2; ++i)
    {
        // Index 0 is the pre-delay knob and 1 the width knob, matching both legend arrays.
        const auto& knob = i == 0 ? AdvancedLayout::preDelay : AdvancedLayout::widthKnob;
        const Point<float> centre ((float) knob.x + KnobStripPainter::knobCentreX,
                                   (float) knob.y + KnobStripPainter::knobCentreY);

        for (int t = 0; t <= 10; ++t)
        {
            // Eleven ticks spread evenly from sweepStart to sweepEnd, so t = 5 falls at the middle
            // of the sweep.
            const auto a = KnobStripPainter::sweepStart
                           + (KnobStripPainter::sweepEnd - KnobStripPainter::sweepStart) * (float) t / 10.0f;
            const auto inner = centre.getPointOnCircumference (KnobStripPainter::knobRadius + 9.0f, a);
            // All ticks start 9 units outside the knob radius. Those at t = 0, 5 and 10 reach 24
            // units, the others 17.
            const auto outer =
                centre.getPointOnCircumference (KnobStripPainter::knobRadius + (t % 5 == 0 ? 24.0f : 17.0f), a);
            g.setColour (c::ink);
            g.drawLine ({ inner, outer }, 3.0f);
        }

        // The end labels sit 44 units outside the knob and are nudged 6 units down, beyond the
        // longest tick.
        const auto endRadius = KnobStripPainter::knobRadius + 44.0f;
        for (int e = 0; e < 2; ++e)
        {
            const auto p =
                centre.getPointOnCircumference (endRadius,
                                                e == 0 ? KnobStripPainter::sweepStart : KnobStripPainter::sweepEnd);
            art::drawLegend (g,
                             knobEnds[i][e],
                             art::Fonts::bold (20.0f),
                             c::ink,
                             Rectangle<float> (80.0f, 22.0f).withCentre (p.translated (0.0f, 6.0f)),
                             juce::Justification::centred,
                             0.1f);
        }

        // Legends sit left of the dials, clear of the end marks below them.
        art::drawLegend (g,
                         knobLegends[i],
                         art::Fonts::bold (24.0f),
                         c::ink,
                         { 60.0f, centre.y - 15.0f, 232.0f, 30.0f },
                         juce::Justification::centredRight,
                         0.35f);
    }

    // Spring tank: black plate carrying the lever and the decay slider.
    const Rectangle<float> plate (700.0f, 150.0f, 560.0f, 470.0f);
    juce::Path platePath;
    platePath.addRoundedRectangle (plate, 20.0f);
    art::drawSoftShadow (g, platePath, { 0.0f, 5.0f }, 6.0f, 0.35f);
    g.setColour (c::panelBlack);
    g.fillPath (platePath);
    // The texture is clipped to the plate inset by 10 units and converted to whole pixels. It
    // takes values from the shared generator after the screws, so its pattern depends on
    // everything drawn before it.
    art::drawSheetTexture (g, plate.reduced (10.0f).toNearestInt(), random, 0.03f, false);
    g.setColour (c::chromeMid);
    g.drawRoundedRectangle (plate.reduced (10.0f), 14.0f, 2.0f);
    groupTitle ({ 800.0f, 70.0f, 360.0f, 56.0f }, "SPRING TANK");

    // The pivot comes from the tank layout plus the lever painter's pivot offset, so the mount and
    // name rows follow the lever if either changes.
    const Point<float> pivot ((float) AdvancedLayout::tank.x + LeverPainter::pivotX,
                              (float) AdvancedLayout::tank.y + LeverPainter::pivotY);
    const Rectangle<float> mount (96.0f, 150.0f);
    g.setGradientFill (juce::ColourGradient (c::chromeLight,
                                             mount.withCentre (pivot).getTopLeft(),
                                             c::chromeDark,
                                             mount.withCentre (pivot).getBottomRight(),
                                             false));
    g.fillRoundedRectangle (mount.withCentre (pivot), 10.0f);
    // Two small screws 58 units above and below the pivot. Their angles are derived from dy and
    // take nothing from the generator.
    for (auto dy : { -58.0f, 58.0f })
        art::drawScrew (g, pivot.translated (0.0f, dy), 8.0f, 0.6f + dy * 0.01f);

    const juce::String tankNames[] = { "COILVOX", "BELTON", "ACCUTRONICS" };
    for (int i = 0; i < 3; ++i)
    {
        // Three rows, 82 units apart and centred on the pivot: i = 0 is above, 1 level with it, 2
        // below.
        const auto y = pivot.y + (float) (i - 1) * 82.0f;
        art::drawLegend (g,
                         tankNames[i],
                         art::Fonts::bold (24.0f),
                         c::legend,
                         { 730.0f, y - 15.0f, 250.0f, 30.0f },
                         juce::Justification::centredRight,
                         0.22f);
        g.setColour (c::legend);
        // Short marks at x = 990 to 1018 point from each name towards the lever.
        g.fillRect (Rectangle<float> (990.0f, y - 1.5f, 28.0f, 3.0f));
    }

    // Decay: one cap sliding over 21 whole steps.
    const auto decayY = (float) AdvancedLayout::decay.y + FaderStripPainter::decayCapY;
    // Unlike the faders, the decay scale is spaced linearly over a 244-unit run, with no capTravel
    // rounding.
    const auto decayX0 = (float) AdvancedLayout::decay.x + FaderStripPainter::decayCapX;
    // The slot covers the 244-unit run plus 14 units at each end.
    paintSlot (g, { decayX0 - 14.0f, decayY - 6.0f, 244.0f + 28.0f, 12.0f });
    for (int s = 0; s <= 20; ++s)
    {
        // Twenty-one even steps of 12.2 units; for example, s = 5 lands at x0 + 61.
        const auto x = decayX0 + 244.0f * (float) s / 20.0f;
        // Steps 0, 5, 10, 15 and 20 get the longer 16-unit tick.
        const auto length = s % 5 == 0 ? 16.0f : 9.0f;
        g.setColour (c::legend);
        g.fillRect (Rectangle<float> (x - 1.0f, decayY + 34.0f, 2.0f, length));
    }
    // Labels sit only at steps 0, 10 and 20, the two ends and the centre, 66 units below the slot.
    // The adjacent string literals join into one escaped sign followed by the digits.
    for (auto [s, text] : { std::pair<int, const char*>{ 0,
                                                         "\xe2\x88\x92"
                                                         "10" },
                            { 10, "0" },
                            { 20, "+10" } })
        art::drawLegend (
            g,
            juce::String::fromUTF8 (text),
            art::Fonts::bold (20.0f),
            c::legend,
            Rectangle<float> (70.0f, 24.0f).withCentre ({ decayX0 + 244.0f * (float) s / 20.0f, decayY + 66.0f }),
            juce::Justification::centred,
            0.0f);
    art::drawLegend (g,
                     "DECAY",
                     art::Fonts::bold (26.0f),
                     c::legend,
                     { decayX0 - 20.0f, decayY + 84.0f, 284.0f, 34.0f },
                     juce::Justification::centred,
                     0.4f);

    // Tone and mix faders.
    struct Fader
    {
        // x is the fader's layout column, and capX is the cap-centre offset within it.
        float x, capX;
        const char* title;
        const char* left;
        const char* right;
        // When set, the scale is labelled around a centre of zero instead of 0 to 10.
        bool centred;
    };
    const Fader faders[] = {
        { (float) AdvancedLayout::tone.x, FaderStripPainter::toneCapX, "TONE", "DARK", "BRIGHT", true },
        { (float) AdvancedLayout::mix.x, FaderStripPainter::mixCapX, "MIX", "DRY", "WET", false }
    };

    for (const auto& f : faders)
    {
        const auto x0 = f.x + f.capX;
        // The row height comes from the tone layout entry for both faders.
        const auto y = (float) AdvancedLayout::tone.y + FaderStripPainter::toneCapY;
        // The slot and scale follow the same pattern as the reverb faders. The scale is anchored
        // at a fixed tick bottom of y = 256.
        paintSlot (g, { x0 - 24.0f, y - 8.0f, capTravel (1.0f) + 48.0f, 16.0f });
        paintHorizontalScale (g,
                              x0,
                              256.0f,
                              10,
                              c::ink,
                              [centred = f.centred] (int n)
                              {
                                  // For a centred fader, n = 5 prints 0. Below that, the escaped
                                  // sign string is followed by the distance from 5, so n = 3 gives
                                  // that sign then 2. Above it, n = 7 gives +2.
                                  return centred ? (n == 5 ? juce::String ("0")
                                                           : juce::String::fromUTF8 (n < 5 ? "\xe2\x88\x92" : "+")
                                                                 + juce::String (std::abs (n - 5)))
                                                 : juce::String (n);
                              });
        art::drawLegend (g,
                         f.left,
                         art::Fonts::bold (20.0f),
                         c::ink,
                         { x0 - 60.0f, 420.0f, 120.0f, 26.0f },
                         juce::Justification::centred,
                         0.25f);
        // The left and right words are centred on the two ends of the cap travel, at x0 and x0 +
        // capTravel(1).
        art::drawLegend (g,
                         f.right,
                         art::Fonts::bold (20.0f),
                         c::ink,
                         { x0 + capTravel (1.0f) - 60.0f, 420.0f, 120.0f, 26.0f },
                         juce::Justification::centred,
                         0.25f);
        art::drawLegend (g,
                         f.title,
                         art::Fonts::bold (34.0f),
                         c::ink,
                         { x0, 450.0f, capTravel (1.0f), 44.0f },
                         juce::Justification::centred,
                         0.4f);
    }

    // Maker's plate in the lower right corner.
    const Rectangle<float> badge (2600.0f, 560.0f, 320.0f, 96.0f);
    g.setGradientFill (
        juce::ColourGradient (c::chromeLight, badge.getTopLeft(), c::chromeDark, badge.getBottomRight(), false));
    g.fillRoundedRectangle (badge, 8.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (badge, 8.0f, 1.5f);
    // The name fills the top 52 units of the badge, shifted 6 down; the serial line takes the 28
    // units after the first 54.
    art::drawLegend (g,
                     "ORVALEN",
                     art::Fonts::bold (30.0f),
                     c::ink,
                     badge.withHeight (52.0f).translated (0.0f, 6.0f),
                     juce::Justification::centred,
                     0.45f);
    art::drawLegend (g,
                     "SERIAL  CV3-0412",
                     art::Fonts::medium (17.0f),
                     c::ink.withAlpha (0.8f),
                     badge.withTrimmedTop (54.0f).withHeight (28.0f),
                     juce::Justification::centred,
                     0.3f);
    return image;
}

void PanelPainter::render (ArtSet& out)
{
    // The key strings are the names under which consumers of the ArtSet find these images.
    out.add ("simpleBackground", paintSimple());
    out.add ("advancedBackground", paintAdvanced());
}

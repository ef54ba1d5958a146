#pragma once

#include "gui/PanelRect.h"

/** Where the hidden body and its cover scene put each picture, in their own units. The bodies, the
    art generator (which draws the amplifier around these cells) and the tests read these. */
namespace SecretLayout
{
/** As tall as the simple and advanced bodies together, so switching between the advanced and the
    hidden views keeps the editor's size; the pictures are drawn at this size, one to one. */
constexpr int width = 3000, height = 2056;

constexpr PanelRect ampSwitch{ 499, 742, 126, 282 };
constexpr PanelRect cabinetSwitch{ 625, 743, 127, 274 };
constexpr PanelRect lamp{ 728, 788, 105, 131 };
constexpr PanelRect gain{ 830, 724, 194, 246 };
constexpr PanelRect master{ 1011, 724, 231, 246 };
constexpr PanelRect syncSwitch{ 1284, 718, 128, 288 };
// The speed, depth and tone knobs were placed on a design drawn at four thirds of this size.
constexpr PanelRect speed{ 1354, 710, 241, 285 };
constexpr PanelRect depth{ 1575, 782, 207, 213 };
constexpr PanelRect tremoloSwitch{ 1785, 749, 116, 246 };
constexpr PanelRect low{ 1953, 745, 150, 197 };
constexpr PanelRect mid{ 2096, 745, 147, 197 };
constexpr PanelRect top{ 2234, 745, 199, 197 };
constexpr PanelRect logoPlate{ 2264, 442, 231, 189 };

/** The note-value read-out: its top-left corner is the sync switch's bottom-right corner. */
constexpr PanelRect divisionReadout{ 1412, 1006, 150, 60 };

/** The amplifier and cabinet of the cover scene: the button that lights them up. */
constexpr PanelRect sceneAmp{ 1809, 731, 700, 779 };

/** Every strip frame is the size of its control's cell: frames turn in place. */
constexpr int knobFrames = 100, switchFrames = 2, lampFrames = 2;

constexpr FrameSize knobFrame (const PanelRect& cell) { return { cell.width, cell.height, knobFrames }; }
constexpr FrameSize switchFrame (const PanelRect& cell) { return { cell.width, cell.height, switchFrames }; }
} // namespace SecretLayout

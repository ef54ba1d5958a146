#pragma once

#include "gui/PanelRect.h"

/** Where the simple body puts each control, in its own units, and the frames of its strips. The body,
    the art generator and the tests read these; nothing else writes the numbers. */
namespace SimpleLayout
{
constexpr int width = 3000, height = 1337;

// The channel faders were placed on a design drawn at four thirds of this size; these are the
// rounded-down results, 700 tall for their travel.
constexpr PanelRect faderA{ 531, 274, 270, 700 };
constexpr PanelRect faderB{ 1365, 274, 270, 700 };
constexpr PanelRect faderC{ 2199, 274, 270, 700 };
constexpr PanelRect faders[] = { faderA, faderB, faderC };

constexpr PanelRect lampA{ 281, 274, 175, 154 };
constexpr PanelRect lampB{ 1115, 274, 175, 154 };
constexpr PanelRect lampC{ 1948, 274, 175, 154 };
constexpr PanelRect lamps[] = { lampA, lampB, lampC };

constexpr PanelRect inputTrim{ 275, 23, 131, 55 };
constexpr PanelRect outputTrim{ 2594, 23, 131, 55 };

/** The trim read-outs sit 1.3 wheel widths right of their wheel's left edge. */
constexpr PanelRect inputReadout{ 445, 23, 150, 60 };
constexpr PanelRect outputReadout{ 2764, 23, 150, 60 };

constexpr PanelRect reverbAmount{ 1135, 1058, 750, 150 };
constexpr PanelRect reverbDrive{ 1970, 1058, 750, 150 };

constexpr PanelRect meter{ 116, 25, 116, 53 };

constexpr FrameSize channelFaderFrame{ 270, 243, 100 };
constexpr FrameSize lampFrame{ 175, 154, 1 };
constexpr FrameSize trimFrame{ 131, 55, 100 };
constexpr FrameSize reverbFaderFrame{ 303, 150, 100 };
/** Frame 0 is the full glow at the loudest level, the last one the dark lamp. */
constexpr FrameSize meterFrame{ 116, 53, 21 };
} // namespace SimpleLayout

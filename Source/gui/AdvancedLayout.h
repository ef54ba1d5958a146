#pragma once

#include "gui/PanelRect.h"

/** Where the advanced body puts each control, in its own units, and the frames of its strips. The
    body, the art generator and the tests read these; nothing else writes the numbers. */
namespace AdvancedLayout
{
constexpr int width = 3000, height = 719;

// The decay slider and the tank lever were placed on a design drawn at four thirds of this size;
// these are the rounded-down results.
constexpr PanelRect decay{ 795, 418, 300, 94 };
constexpr PanelRect tank{ 937, 195, 290, 204 };
constexpr PanelRect tone{ 1276, 259, 750, 165 };
constexpr PanelRect mix{ 2000, 259, 750, 165 };
constexpr PanelRect preDelay{ 351, 187, 110, 100 };
constexpr PanelRect widthKnob{ 351, 379, 110, 100 };

/** Right of the pre-delay knob with a small gap, raised so it clears the knob's pointer. */
constexpr PanelRect preDelayReadout{ 467, 169, 150, 60 };

/** The decay cap is one picture, smaller than its frame, that slides continuously. */
constexpr FrameSize decayFrame{ 122, 94, 1 };
constexpr FrameSize tankFrame{ 290, 204, 3 };
constexpr FrameSize toneFrame{ 272, 165, 100 };
constexpr FrameSize mixFrame{ 270, 165, 100 };
constexpr FrameSize knobFrame{ 110, 100, 100 };
} // namespace AdvancedLayout

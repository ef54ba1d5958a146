#pragma once

#include "gui/hidden/SecretLayout.h"

#include <juce_graphics/juce_graphics.h>

/** The hidden section's cells from the editor's own layout table, as rectangles for the painters:
    they draw the amplifier around these cells, the preview and the check read them back. */
namespace secret
{
using Cell = juce::Rectangle<int>;

constexpr int bodyWidth = SecretLayout::width, bodyHeight = SecretLayout::height;

const Cell ampSwitch = SecretLayout::ampSwitch.to<Cell>();
const Cell cabSwitch = SecretLayout::cabinetSwitch.to<Cell>();
const Cell lamp = SecretLayout::lamp.to<Cell>();
const Cell gain = SecretLayout::gain.to<Cell>();
const Cell master = SecretLayout::master.to<Cell>();
const Cell syncSwitch = SecretLayout::syncSwitch.to<Cell>();
const Cell speed = SecretLayout::speed.to<Cell>();
const Cell depth = SecretLayout::depth.to<Cell>();
const Cell tremoloSwitch = SecretLayout::tremoloSwitch.to<Cell>();
const Cell low = SecretLayout::low.to<Cell>();
const Cell mid = SecretLayout::mid.to<Cell>();
const Cell top = SecretLayout::top.to<Cell>();
const Cell logoPlate = SecretLayout::logoPlate.to<Cell>();

/** The note-value read-out that appears beside the sync switch while the synced speed is dragged:
    the panel stays plain there. */
const Cell divisionLabel = SecretLayout::divisionReadout.to<Cell>();

/** The amplifier and cabinet of the cover scene: the button that lights them up. */
const Cell sceneAmp = SecretLayout::sceneAmp.to<Cell>();

/** One knob or switch of the body: its cell, picture role, printed name, and the x of its centre
    (knobs) or pivot (switches), placed so that neighbouring dials keep clear of each other. */
struct Control
{
    Cell cell;
    const char* role;
    const char* legend;
    bool isSwitch;
    float centreX;
};

/** Every strip-drawn control, left to right. */
inline const std::vector<Control>& controls()
{
    static const std::vector<Control> all{
        { ampSwitch, "secretAmpSwitchStrip", "AMP", true, 562.0f },
        { cabSwitch, "secretCabSwitchStrip", "CAB", true, 688.5f },
        { gain, "secretGainStrip", "GAIN", false, 927.0f },
        { master, "secretMasterStrip", "MASTER", false, 1126.5f },
        { syncSwitch, "secretSyncSwitchStrip", "SYNC", true, 1348.0f },
        { speed, "secretSpeedStrip", "SPEED", false, 1484.0f },
        { depth, "secretDepthStrip", "DEPTH", false, 1688.0f },
        { tremoloSwitch, "secretTremoloSwitchStrip", "TREMOLO", true, 1843.0f },
        { low, "secretLowStrip", "LOW", false, 2028.0f },
        { mid, "secretMidStrip", "MID", false, 2169.5f },
        { top, "secretTopStrip", "TOP", false, 2333.5f },
    };
    return all;
}

/** All knobs turn about one row, so the panel reads as one level line of controls. */
constexpr float knobRowY = 860.0f;
constexpr float largeKnobRadius = 60.0f, smallKnobRadius = 46.0f;
constexpr float switchPivotY = 872.0f;

inline bool isToneKnob (const Control& c) { return c.cell == low || c.cell == mid || c.cell == top; }

inline float knobRadius (const Control& c) { return isToneKnob (c) ? smallKnobRadius : largeKnobRadius; }

/** The knob's centre or the switch's pivot in body units. */
inline juce::Point<float> pivotOf (const Control& c) { return { c.centreX, c.isSwitch ? switchPivotY : knobRowY }; }
} // namespace secret

#pragma once

#include "gui/labelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The value bubble beside a control: hidden until the control is dragged and its value moves, then
    showing the value's text, and hidden and emptied again when the drag ends. Message thread. */
class DragReadout : public juce::Label
{
public:
    DragReadout (juce::uint32 backgroundArgb, juce::uint32 textArgb);
    ~DragReadout() override;

    /** Takes over the slider's drag callbacks: the pointer hides while dragging, as for every
        filmstrip slider. A text function that returns nothing keeps the previous text. */
    void follow (juce::Slider& slider, std::function<juce::String (double)> textForValue);

private:
    labelLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragReadout)
};

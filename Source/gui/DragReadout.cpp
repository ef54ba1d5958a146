#include "gui/DragReadout.h"

#include "gui/BoldFont.h"
#include "gui/Palette.h"

namespace
{
constexpr float textHeight = 35.0f;
}

DragReadout::DragReadout (juce::uint32 backgroundArgb, juce::uint32 textArgb)
{
    lookAndFeel.setColour (juce::Label::backgroundColourId, juce::Colour (backgroundArgb));
    lookAndFeel.setColour (juce::Label::textColourId, juce::Colour (textArgb));
    lookAndFeel.setColour (juce::Label::outlineColourId, juce::Colour (Palette::transparent));
    setLookAndFeel (&lookAndFeel);
    setFont (makeBoldFont (textHeight));
    setJustificationType (juce::Justification::centred);
    setVisible (false);
}

DragReadout::~DragReadout() { setLookAndFeel (nullptr); }

void DragReadout::follow (juce::Slider& slider, std::function<juce::String (double)> textForValue)
{
    // Shown on the first value change, not on the press: a click without a move shows nothing.
    slider.onDragStart = [this, &slider, textForValue]
    {
        slider.setMouseCursor (juce::MouseCursor::NoCursor);
        slider.onValueChange = [this, &slider, textForValue]
        {
            const auto text = textForValue (slider.getValue());

            if (text.isNotEmpty())
                setText (text, juce::dontSendNotification);

            setVisible (true);
        };
    };

    slider.onDragEnd = [this, &slider]
    {
        setVisible (false);
        setText ({}, juce::dontSendNotification);
        slider.setMouseCursor (juce::MouseCursor::ParentCursor);
        slider.onValueChange = [] {};
    };
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace OV
{
/** The preset bar's drop-down menu in the editor's colours and its Inter typeface. The menu window
    takes the header's scale from the preset bar it opens from, so every size here is in header units:
    the text is as high as the header menu's, and so reads the same on screen at every editor size.
    Sub-menus use their parent's look. Message thread. */
class PresetMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetMenuLookAndFeel();

    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override { return borderSize; }
    void drawPopupMenuItem (juce::Graphics& g,
                            const juce::Rectangle<int>& area,
                            bool isSeparator,
                            bool isActive,
                            bool isHighlighted,
                            bool isTicked,
                            bool hasSubMenu,
                            const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** Header units. */
    static constexpr float fontHeight = 60.0f;
    static constexpr int itemHeight = 100;
    static constexpr int borderSize = 16;
    static constexpr float separatorThickness = 3.0f;
};
} // namespace OV

#include "gui/Palette.h"
#include "gui/PresetMenuLookAndFeel.h"

#include "gui/BoldFont.h"
#include "gui/HeaderPopupMenu.h"

namespace OV
{
static_assert (PresetMenuLookAndFeel::fontHeight == (float) HeaderPopupMenu::fontHeight,
               "the two header menus read at one size");

PresetMenuLookAndFeel::PresetMenuLookAndFeel()
{
    // The header menu's colours: dark panel, cream text, a lighter panel under the pointer.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (Palette::band));
    setColour (juce::PopupMenu::textColourId, juce::Colour (Palette::presetMenuText));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (Palette::presetMenuText));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (Palette::presetMenuHighlight));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (Palette::menuCream));
}

juce::Font PresetMenuLookAndFeel::getPopupMenuFont()
{
    if (auto typeface = embeddedTypeface ("InterMedium_otf"))
        return juce::Font (typeface).withHeight (fontHeight);

    return juce::Font (fontHeight);
}

void PresetMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g,
                                               const juce::Rectangle<int>& area,
                                               bool isSeparator,
                                               bool isActive,
                                               bool isHighlighted,
                                               bool isTicked,
                                               bool hasSubMenu,
                                               const juce::String& text,
                                               const juce::String& shortcutKeyText,
                                               const juce::Drawable* icon,
                                               const juce::Colour* textColour)
{
    // The framework's separator is one unit thick, which vanishes at the header's scale.
    if (isSeparator)
    {
        const auto line = area.toFloat().reduced ((float) borderSize, 0.0f);
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (line.withSizeKeepingCentre (line.getWidth(), separatorThickness));
        return;
    }

    juce::LookAndFeel_V4::drawPopupMenuItem (g,
                                             area,
                                             false,
                                             isActive,
                                             isHighlighted,
                                             isTicked,
                                             hasSubMenu,
                                             text,
                                             shortcutKeyText,
                                             icon,
                                             textColour);
}
} // namespace OV

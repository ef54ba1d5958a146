#pragma once

#include <cstdint>

/** The editor's colours, as ARGB words so that the art generator can share them without the GUI
    modules. Wrap them in juce::Colour where drawn. */
namespace Palette
{
/** The header, footer and dark panel bands. */
constexpr std::uint32_t band = 0xff222222;
/** The cream of the panels' enamel, used for text on the dark bands. */
constexpr std::uint32_t cream = 0xfffaf3e3;
constexpr std::uint32_t transparent = 0x00000000;
/** See-through band and cream: drag read-outs, menus and the footer's box text. */
constexpr std::uint32_t bandTranslucent = 0xcc222222;
constexpr std::uint32_t creamTranslucent = 0xccfaf3e3;
constexpr std::uint32_t white = 0xffffffff;

/** Menus: the plain menus' text and highlight, the preset menu's warmer text and highlight, the
    header menu's entry cream, and the footer box's highlight. */
constexpr std::uint32_t menuText = 0xffbcbcbc;
constexpr std::uint32_t menuHighlight = 0xff111111;
constexpr std::uint32_t presetMenuText = 0xffd8d2c6;
constexpr std::uint32_t presetMenuHighlight = 0xff3a3a3a;
constexpr std::uint32_t menuCream = 0xfffaf2e3;
constexpr std::uint32_t boxHighlight = 0xcc363636;

/** Dialogs: their shadow and the dimmed editor behind them; the hidden section's dialog greys. */
constexpr std::uint32_t dialogShadow = 0x90000000;
constexpr std::uint32_t backdrop = 0x66000000;
constexpr std::uint32_t dialogGrey = 0xff9b9b9b;
constexpr std::uint32_t dialogHoverGrey = 0x4c9b9b9b;
constexpr std::uint32_t dialogErrorRed = 0xff8c0f09;
constexpr std::uint32_t dialogIcon = 0x80ffffff;
} // namespace Palette

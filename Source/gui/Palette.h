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
} // namespace Palette

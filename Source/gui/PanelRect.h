#pragma once

/** A rectangle in a panel's own units, as plain constant data: the editor, the art generator and the
    tests all read the same tables, and the generator builds without the GUI modules. */
struct PanelRect
{
    int x = 0, y = 0, width = 0, height = 0;

    constexpr int getRight() const { return x + width; }
    constexpr int getBottom() const { return y + height; }

    constexpr bool operator== (const PanelRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }

    constexpr bool operator!= (const PanelRect& other) const { return ! operator== (other); }

    /** As any rectangle type built from (x, y, width, height), e.g. juce::Rectangle<int>. */
    template <typename Rectangle>
    Rectangle to() const
    {
        return Rectangle (x, y, width, height);
    }
};

/** One picture of a filmstrip and how many of them are stacked in its image. */
struct FrameSize
{
    int width = 0, height = 0, count = 1;

    /** The whole strip's image height. */
    constexpr int stripHeight() const { return height * count; }
};

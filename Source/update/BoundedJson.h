#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace OV
{
/** JSON reading for the files in the settings folder and the update server's answer, with a bound on
    nesting: the framework's parser calls itself once per array or object level, so a file of a few
    megabytes of brackets would exhaust the stack and take the host down. Numbers of any length are
    read: the parser gathers an integer's digits in 64 bits and an exponent's in 32, so a number
    those would overflow is handed to it in an equal, shorter spelling (large integers become
    doubles, as other JSON readers make them). Any thread. */
class BoundedJson
{
public:
    /** Far beyond what our files hold (one level), far below what any stack survives. */
    static constexpr int maximumDepth = 32;

    /** The parsed value, or a void var for text that is not JSON or nests deeper than maximumDepth. */
    static juce::var parse (const juce::String& text);

    /** The deepest nesting of arrays and objects, counted outside strings as the parser reads them,
        and given up on (returning maximumDepth + 1) as soon as the bound is passed. */
    static int nestingDepth (const juce::String& text);

    /** The text with every number the parser cannot take as written respelt in a form it can; nothing
        when a number in it is not valid JSON (the text is refused then). */
    static std::optional<juce::String> withReadableNumbers (const juce::String& text);

    /** A valid JSON number spelt so that the parser reads it exactly and without overflow: an integer
        of up to 18 digits as it is, any other number as its nearest double in scientific notation
        (1e999 past the largest double, 0.0 below the smallest). Nothing when it is not a JSON number. */
    static std::optional<std::string> readableNumber (const std::string& token);
};
} // namespace OV

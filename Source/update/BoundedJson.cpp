#include "update/BoundedJson.h"

#include <charconv>
#include <cmath>

namespace OV
{
namespace
{
    // What the parser's 64-bit integer and 32-bit exponent take without overflow.
    constexpr size_t safeIntegerDigits = 18;
    constexpr size_t safeExponentDigits = 9;

    bool isNumberCharacter (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isDigit (c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    }

    bool isWordCharacter (juce::juce_wchar c) noexcept
    {
        return isNumberCharacter (c) || juce::CharacterFunctions::isLetter (c) || c == '_';
    }

    /** Steps through strings as the parser reads them: either quote, and a backslash before any
        character (read as it reads it: a step over malformed UTF-8 could otherwise pass the end of the
        text). True when the character belongs to a string, its quotes included. */
    bool isInString (juce::juce_wchar c, juce::String::CharPointerType& p, juce::juce_wchar& quote) noexcept
    {
        if (quote != 0)
        {
            if (c == '\\' && ! p.isEmpty())
                p.getAndAdvance();
            else if (c == quote)
                quote = 0;

            return true;
        }

        if (c == '"' || c == '\'')
        {
            quote = c;
            return true;
        }

        return false;
    }

    size_t digitsFrom (const std::string& s, size_t& at) noexcept
    {
        const size_t start = at;

        while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            ++at;

        return at - start;
    }
} // namespace

juce::var BoundedJson::parse (const juce::String& text)
{
    if (nestingDepth (text) > maximumDepth)
        return {};

    const auto readable = withReadableNumbers (text);
    return readable.has_value() ? juce::JSON::parse (*readable) : juce::var();
}

std::optional<std::string> BoundedJson::readableNumber (const std::string& token)
{
    // -?digits(.digits)?([eE][+-]?digits)?, leading zeros allowed as the parser allows them
    size_t at = token.size() > 0 && token[0] == '-' ? 1 : 0;
    const size_t integerStart = at;
    const size_t integerDigits = digitsFrom (token, at);
    size_t fractionDigits = 0, exponentDigits = 0, exponentStart = token.size();

    if (integerDigits == 0)
        return std::nullopt;

    if (at < token.size() && token[at] == '.')
    {
        ++at;

        if ((fractionDigits = digitsFrom (token, at)) == 0)
            return std::nullopt;
    }

    if (at < token.size() && (token[at] == 'e' || token[at] == 'E'))
    {
        ++at;

        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;

        exponentStart = at;

        if ((exponentDigits = digitsFrom (token, at)) == 0)
            return std::nullopt;
    }

    if (at != token.size())
        return std::nullopt;

    // Leading zeros of the exponent add nothing to the parser's accumulator.
    size_t significantExponentDigits = exponentDigits;

    for (size_t i = exponentStart; i < token.size() && token[i] == '0' && significantExponentDigits > 0; ++i)
        --significantExponentDigits;

    // The parser's own reading of fractions loses leading zeros past its seventeen digits, so only
    // plain integers go to it as written; every other number is spelt by the standard library.
    if (integerDigits <= safeIntegerDigits && fractionDigits == 0 && exponentDigits == 0)
        return token;

    const bool negative = token[0] == '-';
    double value = 0.0;
    const auto [end, error] = std::from_chars (token.data(), token.data() + token.size(), value);
    juce::ignoreUnused (end);

    if (error == std::errc::result_out_of_range)
    {
        // Which way it left the range: the position of the first significant digit, in decades.
        long long decade = 0;
        size_t i = integerStart;

        while (i < token.size() && (token[i] == '0' || token[i] == '.'))
            ++i;

        if (i < token.size() && token[i] >= '1' && token[i] <= '9')
        {
            const size_t point = token.find ('.');
            const size_t integerEnd = point == std::string::npos ? integerStart + integerDigits : point;
            decade = i < integerEnd ? (long long) (integerEnd - i) : -(long long) (i - integerEnd);
        }

        const bool exponentNegative =
            exponentStart > 0 && exponentStart < token.size() && token[exponentStart - 1] == '-';
        const long long exponentMagnitude = significantExponentDigits > safeExponentDigits ? 1000000000LL : 0;
        long long exponent = exponentMagnitude;

        if (exponentMagnitude == 0 && exponentDigits > 0)
            std::from_chars (token.data() + exponentStart, token.data() + token.size(), exponent);

        decade += exponentNegative ? -exponent : exponent;
        return std::string (negative ? "-" : "") + (decade > 0 ? "1e999" : "0.0");
    }

    if (error != std::errc())
        return std::nullopt;

    char buffer[64];
    const auto written = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::scientific);
    return std::string (buffer, written.ptr);
}

std::optional<juce::String> BoundedJson::withReadableNumbers (const juce::String& text)
{
    juce::String result;
    auto copiedUpTo = text.getCharPointer();
    bool changed = false;
    juce::juce_wchar quote = 0, previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto tokenStart = p;
        const auto c = p.getAndAdvance();

        if (isInString (c, p, quote))
        {
            previous = 0;
            continue;
        }

        const bool startsNumber = (juce::CharacterFunctions::isDigit (c) || c == '-') && ! isWordCharacter (previous);
        previous = c;

        if (! startsNumber)
            continue;

        while (! p.isEmpty() && isNumberCharacter (*p))
            p.getAndAdvance();

        const auto token = juce::String (tokenStart, p).toStdString();
        const auto readable = readableNumber (token);

        // In JSON a number is followed by a space, a comma or a bracket, never by more of these
        // characters: such text is not JSON, and the parser could overflow on a number inside it.
        if (! readable.has_value())
            return std::nullopt;

        if (*readable != token)
        {
            result += juce::String (copiedUpTo, tokenStart) + juce::String (*readable);
            copiedUpTo = p;
            changed = true;
        }

        previous = '0';
    }

    if (! changed)
        return text;

    return result + juce::String (copiedUpTo);
}

int BoundedJson::nestingDepth (const juce::String& text)
{
    int deepest = 0, depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isInString (c, p, quote))
            continue;

        if (c == '[' || c == '{')
        {
            deepest = juce::jmax (deepest, ++depth);

            // Counting further would only take time: the text is refused either way.
            if (deepest > maximumDepth)
                return deepest;
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            --depth;
        }
    }

    return deepest;
}
} // namespace OV

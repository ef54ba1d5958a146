/*
 * Reads the processor's state chunk without letting its XML nest deep enough to exhaust the stack.
 * parse checks the header, the length and the UTF-8, then runs elementDepth, a flat forward scan
 * built on Cursor, skipMisc and readStartTag, and only hands the text to the framework's recursive
 * reader once that scan accepts it; the result then has its repeated attributes cut back to their
 * first value. hasRoot and switchesOn are queries over parse's result. numberOf, wholeNumberOf,
 * flagOf and isOnValue read stored values leniently, each without overflow.
 */
#include "plugin/StateChunk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The framework's chunk header: "VC2!" as a little-endian number, then the text's length.
constexpr juce::uint32 chunkMagic = 0x21324356;
// Four bytes of magic, then a four-byte little-endian length; the UTF-8 text starts right after.
constexpr size_t headerBytes = 8;

/** A forward reader over the document's characters; every step stops at the end of the text. */
class Cursor
{
public:
    explicit Cursor (const juce::String& text)
        : p (text.getCharPointer())
    {
    }

    bool atEnd() const { return p.isEmpty(); }
    juce::juce_wchar peek (int offset = 0) const { return p[offset]; }
    void skip (int count) { p += count; }

    bool startsWith (const char* prefix) const
    {
        // compareUpTo stops at the text's terminating zero, so a prefix longer than what remains
        // compares unequal instead of reading beyond the end.
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) strlen (prefix)) == 0;
    }

    void skipWhitespace() { p.incrementToEndOfWhitespace(); }

    /** Moves past the next occurrence of the marker; false when there is none. */
    bool skipPast (const char* marker)
    {
        const auto found = p.indexOf (juce::CharPointer_ASCII (marker));

        if (found < 0)
            return false;

        // The index is counted from the current position: "-->" found 5 characters ahead moves the
        // cursor 8, to the character after the marker.
        p += found + (int) strlen (marker);
        return true;
    }

    /** Element and attribute names: ASCII letters, digits, '_', '-', ':' and '.'. */
    bool skipName()
    {
        int length = 0;

        for (;; ++length, ++p)
        {
            const auto c = *p;

            // The ASCII bound keeps isLetterOrDigit from taking other scripts' letters; the
            // terminating zero fails the test too, so the loop never steps past the end.
            if (! (juce::isPositiveAndBelow (c, (juce::juce_wchar) 128)
                   && (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.')))
                break;
        }

        return length > 0;
    }

private:
    juce::String::CharPointerType p;
};

/** Comments and processing instructions between the header and the root. */
bool skipMisc (Cursor& in)
{
    // Repeats until neither a comment nor an instruction starts here; one without its closing
    // marker refuses the text.
    for (;;)
    {
        in.skipWhitespace();

        if (in.startsWith ("<!--"))
        {
            if (! in.skipPast ("-->"))
                return false;
        }
        else if (in.startsWith ("<?"))
        {
            if (! in.skipPast ("?>"))
                return false;
        }
        else
        {
            return true;
        }
    }
}

/** Reads a start tag from its '<'; sets opens when it is not self-closing. */
bool readStartTag (Cursor& in, bool& opens)
{
    // Callers only arrive with the cursor on '<'.
    in.skip (1);

    if (! in.skipName())
        return false;

    for (;;)
    {
        in.skipWhitespace();

        if (in.peek() == '/' && in.peek (1) == '>')
        {
            in.skip (2);
            opens = false;
            return true;
        }

        if (in.peek() == '>')
        {
            in.skip (1);
            opens = true;
            return true;
        }

        if (! in.skipName())
            return false;

        in.skipWhitespace();

        // Every attribute needs '=' and a quoted value; unquoted values are refused.
        if (in.peek() != '=')
            return false;

        in.skip (1);
        in.skipWhitespace();
        const auto quote = in.peek();

        if (quote != '"' && quote != '\'')
            return false;

        in.skip (1);

        // Only the opening quote's kind ends the value, so '>' or the other quote inside it ends
        // nothing.
        while (! in.atEnd() && in.peek() != quote)
            in.skip (1);

        if (in.atEnd())
            return false;

        in.skip (1);
    }
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> StateChunk::parse (const void* data, size_t sizeInBytes)
{
    // Exactly eight bytes carry no text; sizes above int's range are refused because every length
    // below is an int.
    if (data == nullptr || sizeInBytes <= headerBytes || sizeInBytes > (size_t) std::numeric_limits<int>::max()
        || juce::ByteOrder::littleEndianInt (data) != chunkMagic)
        return {};

    // A stored length beyond the data is cut to the data, as the framework does.
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    // A zero length has no text, and a stored length too large for int reads as negative and is
    // refused too.
    if (storedLength <= 0)
        return {};

    const auto* utf8 = static_cast<const char*> (data) + headerBytes;
    // With 20 bytes of data and a stored length of 100, 12 bytes of text are read.
    const auto length = juce::jmin ((int) (sizeInBytes - headerBytes), storedLength);

    // The string keeps malformed UTF-8 as it is, and the reader's character steps then run past the
    // end of the text: the chunk is written as valid UTF-8, so anything else is refused.
    if (! juce::CharPointer_UTF8::isValidString (utf8, length))
        return {};

    const auto text = juce::String::fromUTF8 (utf8, length);

    // Must come before parseXML: the recursive reader must only ever see text whose nesting is
    // already bounded.
    if (elementDepth (text) < 0)
        return {};

    auto xml = juce::parseXML (text);

    // This recursion is bounded too, since elementDepth has already accepted the text.
    if (xml != nullptr)
        keepFirstAttributes (*xml);

    return xml;
}

void StateChunk::keepFirstAttributes (juce::XmlElement& element)
{
    // Keys compare with letter case, as order.contains does, so "a" and "A" stay two attributes.
    juce::StringPairArray firsts (false);
    juce::StringArray order;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (! order.contains (element.getAttributeName (i)))
        {
            order.add (element.getAttributeName (i));
            firsts.set (element.getAttributeName (i), element.getAttributeValue (i));
        }
    }

    // Rebuilt only when a name repeated: a="1" b="2" a="3" gives order {a, b}, 2 against 3
    // attributes, and becomes a="1" b="2".
    if (order.size() != element.getNumAttributes())
    {
        element.removeAllAttributes();

        for (const auto& name : order)
            element.setAttribute (name, firsts[name]);
    }

    for (auto* child : element.getChildIterator())
        keepFirstAttributes (*child);
}

double StateChunk::numberOf (const juce::var& value)
{
    // Non-string values convert as the framework converts them.
    if (! value.isString())
        return (double) value;

    const auto text = value.toString().trimStart().toStdString();
    const char* begin = text.c_str();
    const char* const end = begin + text.size();

    // from_chars takes no '+', so one is skipped, but not before '-': "+-5" would otherwise read
    // as -5 instead of 0.
    if (begin != end && *begin == '+' && (begin + 1 == end || begin[1] != '-'))
        ++begin;

    double number = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, number);

    // No number at all reads as 0.
    if (error == std::errc::invalid_argument)
        return 0.0;

    // The sign and the exponent decide: "1e-400" reads as 0, "-1e400" and a 400-digit run as
    // -infinity and infinity.
    if (error == std::errc::result_out_of_range)
    {
        const bool negative = *begin == '-';
        const auto* exponent = std::find_if (begin, stop, [] (char c) { return c == 'e' || c == 'E'; });
        const bool tiny = exponent != stop && exponent + 1 != stop && exponent[1] == '-';
        return std::copysign (tiny ? 0.0 : std::numeric_limits<double>::infinity(), negative ? -1.0 : 1.0);
    }

    // from_chars also accepts "nan" and "inf", so a NaN can come back; callers test for it.
    return number;
}

int StateChunk::wholeNumberOf (const juce::var& value)
{
    const auto number = numberOf (value);

    // NaN has no int value; 0 is used instead.
    if (std::isnan (number))
        return 0;

    // Truncates, then clamps: -2.7 gives -2, and 3e10 gives the int maximum.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                               (double) std::numeric_limits<int>::max(),
                               std::trunc (number));
}

bool StateChunk::flagOf (const juce::var& value)
{
    if (! value.isString())
        return (bool) value;

    // "0.5" truncates to 0, so it is off unless the text is "true" in any case.
    return wholeNumberOf (value) != 0 || value.toString().trim().equalsIgnoreCase ("true");
}

bool StateChunk::isOnValue (const juce::String& value)
{
    // An empty or all-blank value yields the terminating zero here, which reads as off.
    const auto first = value.trimStart()[0];
    return first != 0 && juce::String ("1tyTY").containsChar (first);
}

int StateChunk::elementDepth (const juce::String& text)
{
    Cursor in (text);

    // The root must be the first thing after any comments and instructions.
    if (! skipMisc (in) || in.peek() != '<')
        return -1;

    int depth = 0, deepest = 0;

    for (;;)
    {
        // here: at the '<' of an element, or inside an element's content
        if (in.peek() == '<' && in.peek (1) != '/' && in.peek (1) != '!' && in.peek (1) != '?')
        {
            bool opens = false;

            if (! readStartTag (in, opens))
                return -1;

            if (opens)
            {
                // With maximumDepth at 32, the 33rd nested open tag refuses the text.
                deepest = juce::jmax (deepest, ++depth);

                if (deepest > maximumDepth)
                    return -1;
            }
            else if (depth == 0)
            {
                // A self-closing root is a whole document of depth 0.
                return 0;
            }

            continue;
        }

        if (in.startsWith ("</"))
        {
            in.skip (2);

            if (! in.skipName())
                return -1;

            in.skipWhitespace();

            if (in.peek() != '>')
                return -1;

            in.skip (1);

            // Closing the root ends the scan with the deepest level reached.
            if (--depth == 0)
                return deepest;

            continue;
        }

        if (in.startsWith ("<!--"))
        {
            if (! in.skipPast ("-->"))
                return -1;

            continue;
        }

        if (in.startsWith ("<![CDATA["))
        {
            if (! in.skipPast ("]]>"))
                return -1;

            continue;
        }

        // Anything else starting with '<' (a declaration, an instruction inside the root) is refused.
        if (in.peek() == '<' || in.atEnd() || depth == 0)
            return -1;

        // One character of text content; text outside the root, or the input running out, was
        // refused just above.
        in.skip (1);
    }
}

bool StateChunk::hasRoot (const juce::MemoryBlock& data, const juce::String& rootTag)
{
    // A chunk parse refuses has no root at all.
    const auto xml = parse (data.getData(), data.getSize());
    return xml != nullptr && xml->getTagName().equalsIgnoreCase (rootTag);
}

bool StateChunk::switchesOn (const juce::MemoryBlock& data, const char* parameterId)
{
    const auto xml = parse (data.getData(), data.getSize());

    if (xml == nullptr)
        return false;

    bool on = false;

    for (const auto* child : xml->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("PARAM") && child->getStringAttribute ("id") == parameterId)
            on = isOnValue (child->getStringAttribute ("value"));

    // Each matching element overwrites the last result, so the last one decides; no match reads as
    // off.
    return on;
}

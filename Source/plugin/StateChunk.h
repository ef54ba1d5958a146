#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The processor's state chunk as the framework writes it (a magic number, the text's length and the
    XML text), read with a bound on element nesting: the framework's XML reader calls itself once per
    level, so a crafted project or preset of nested tags would exhaust the stack and take the host
    down. Any thread but the audio thread. */
class StateChunk
{
public:
    /** The root's type (the parameter tree's own), and the names the chunk gives what is not a
        parameter: the editor's view as an attribute of the root, and the preset the preset bar names as a child element
       with its path and changed mark. Saved projects and preset files carry them, so they never change. */
    static constexpr const char* rootType = "params";
    static constexpr const char* viewKey = "GUI_STATE";
    static constexpr const char* presetInfoType = "previousPresetInfo";
    static constexpr const char* presetFilePathKey = "PRES_FILE_PATH";
    static constexpr const char* presetChangedKey = "PRES_CHANGED";

    /** Far beyond what our chunks hold (two levels), far below what any stack survives. */
    static constexpr int maximumDepth = 32;

    /** The chunk's XML, or nullptr when the data lacks the chunk header, or its text is not valid
        UTF-8, not a well-formed document of elements (a document type declaration included) or nests
        deeper than maximumDepth. An attribute given twice in one element keeps its first value. */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t sizeInBytes);

    /** The element depth of a well-formed document, or -1 for text this check does not accept:
        anything but elements, quoted attributes, text, comments and CDATA after an optional header,
        and anything deeper than maximumDepth. Reads without recursion. */
    static int elementDepth (const juce::String& text);

    /** True when the data is a chunk whose root has the given tag (letter case ignored), as parse reads it. */
    static bool hasRoot (const juce::MemoryBlock& data, const juce::String& rootTag);

    /** True when the chunk switches the parameter on: the last "PARAM" element with that id decides,
        read as isOnValue reads it. */
    static bool switchesOn (const juce::MemoryBlock& data, const char* parameterId);

    /** How a switch's stored value reads: on when its first non-blank character is 1, t, y, T or Y.
        The preset check and the restore both read switches so, so that they never disagree. */
    static bool isOnValue (const juce::String& value);

    /** A stored value as a number, read as the framework's text conversion reads it (leading blanks
        and sign, then the longest number; no number: 0) but without its arithmetic, which overflows
        on absurd exponents or digit runs: too large reads as an infinity, too small as zero. */
    static double numberOf (const juce::var& value);

    /** numberOf as a whole number (towards zero, clamped to int), as the framework reads an int. */
    static int wholeNumberOf (const juce::var& value);

    /** A stored flag as the framework reads one: a non-zero whole number or the text "true". */
    static bool flagOf (const juce::var& value);

private:
    /** The reader keeps a repeated attribute twice; the value tree then answers with the first while
        writing the chunk back leaves the last, so a restored value changed on the next restore.
        The first is what counts, as for every other query. */
    static void keepFirstAttributes (juce::XmlElement& element);
};

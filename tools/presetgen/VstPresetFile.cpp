#include "VstPresetFile.h"

namespace
{
// The format's sizes: four-character chunk IDs, a 32-digit class ID and 64-bit offsets.
constexpr int classIdLength = 32;
constexpr juce::int64 headerSize = 4 + 4 + classIdLength + 8;
constexpr int formatVersion = 1;
} // namespace

juce::String VstPresetFile::componentClassId (juce::uint32 manufacturerCode, juce::uint32 pluginCode)
{
    // The component's ID is declared as ABCDEF01 9182FAEB <maker> <plug-in>; the format writes it as
    // the bytes of the ID in order, which on Linux are the four words each in big-endian order.
    const juce::uint32 words[] = { 0xABCDEF01u, 0x9182FAEBu, manufacturerCode, pluginCode };
    juce::String id;

    for (const auto word : words)
        id << juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8).toUpperCase();

    return id;
}

juce::MemoryBlock VstPresetFile::build (const juce::String& classId, const juce::MemoryBlock& componentState)
{
    jassert (classId.length() == classIdLength);

    juce::MemoryOutputStream out;
    const auto size = (juce::int64) componentState.getSize();

    // header
    out.write ("VST3", 4);
    out.writeInt (formatVersion);
    out.write (classId.toRawUTF8(), classIdLength);
    out.writeInt64 (headerSize + size);

    // the component's state
    out.write (componentState.getData(), componentState.getSize());

    // the chunk list: one entry, the component state
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 (size);

    return out.getMemoryBlock();
}

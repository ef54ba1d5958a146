// coilvox-imagepack <in.png> <out.packed>: decodes a picture with the framework's own PNG reader, the
// one the editor used, and writes its pixels as a PackedImage for the build to embed.
#include "gui/PackedImage.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: coilvox-imagepack <in.png> <out.packed>\n";
        return 2;
    }

    const juce::File input (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const auto image = juce::ImageFileFormat::loadFrom (input);

    if (! image.isValid())
    {
        std::cerr << "coilvox-imagepack: cannot read " << input.getFullPathName() << "\n";
        return 1;
    }

    const auto packed = PackedImage::pack (image);

    // The unpacked pixels must be the decoded ones, or the editor would show other pictures.
    const PackedImage check (packed.getData(), packed.getSize());
    const auto unpacked = check.unpack();
    const juce::Image::BitmapData expected (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData actual (unpacked, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) expected.width * (size_t) expected.pixelStride;
    bool same = unpacked.isValid() && actual.pixelFormat == expected.pixelFormat && actual.width == expected.width
                && actual.height == expected.height;

    for (int row = 0; same && row < expected.height; ++row)
        same = memcmp (expected.getLinePointer (row), actual.getLinePointer (row), rowBytes) == 0;

    if (! same)
    {
        std::cerr << "coilvox-imagepack: " << input.getFullPathName() << " does not unpack to its own pixels\n";
        return 1;
    }

    output.getParentDirectory().createDirectory();

    if (! output.replaceWithData (packed.getData(), packed.getSize()))
    {
        std::cerr << "coilvox-imagepack: cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}

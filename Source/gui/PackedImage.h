#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A picture kept as its pixels exactly as they sit in memory once decoded (same format, alpha
    premultiplied), in independent bands of rows. Unpacking inflates straight into the image, several
    times faster than decoding a PNG; a row equal to an earlier one of its band is copied instead
    (most rows of a strip's frame repeat the frame before), and different bands may be unpacked on
    different threads at once.

    Layout, little-endian 32-bit words: magic, pixel format, width, height, rows per band, number of
    bands, then each band's packed size; then the bands. A band is raw deflate data of one word per
    row (0: the row is kept; n: the row equals the one n rows above) followed by the kept rows end to
    end, without the image's row padding. */
class PackedImage
{
public:
    /** Packs a picture; bands hold about bandBytes of pixels each. Any thread. */
    static juce::MemoryBlock pack (const juce::Image& image, size_t bandBytes = defaultBandBytes);

    /** Reads the header of packed data, which must outlive this object. Not valid when the data is not
        a whole packed picture. */
    PackedImage (const void* data, size_t sizeInBytes);

    bool isValid() const { return numBands > 0; }
    int getNumBands() const { return numBands; }

    /** An image of the packed size and format whose pixels are not yet set, for the bands to fill. */
    juce::Image createBlankImage() const;

    /** Unpacks one band into its rows of the image made by createBlankImage(). False when the data is
        damaged. Bands touch disjoint rows, so any threads may unpack different bands at once. */
    bool unpackBand (int band, const juce::Image::BitmapData& pixels) const;

    /** The whole picture unpacked on the calling thread, or a null image if the data is damaged. */
    juce::Image unpack() const;

    /** The largest strip (26 MB) splits into thirteen bands to share between threads, and each band
        spans several frames, whose repeated rows it copies. */
    static constexpr size_t defaultBandBytes = 2 * 1024 * 1024;

private:
    const juce::uint8* bytes = nullptr;
    juce::Image::PixelFormat format = juce::Image::UnknownFormat;
    int width = 0, height = 0, rowsPerBand = 0, numBands = 0;
    std::vector<size_t> bandOffsets, bandSizes;
};

#include "gui/PackedImage.h"

#include <zlib.h>

#include <map>
#include <string>

#if JUCE_LINUX
    #include <sys/mman.h>
    #include <unistd.h>
#endif

namespace
{
constexpr juce::uint32 magic = 0x4b505643; // "CVPK"
constexpr int headerWords = 6;
// Far above any picture of ours; bounds the arithmetic on sizes read from the data.
constexpr juce::uint32 maxSide = 1 << 16;
constexpr juce::uint64 maxBandBytes = 1 << 30;
// Raw deflate: the data is compiled in, so the zlib wrapper's checksum would only cost time.
constexpr int rawDeflateWindowBits = -MAX_WBITS;

int pixelStrideOf (juce::Image::PixelFormat format)
{
    // As the framework's software images store them.
    switch (format)
    {
        case juce::Image::RGB:
            return 3;
        case juce::Image::ARGB:
            return 4;
        case juce::Image::SingleChannel:
            return 1;
        case juce::Image::UnknownFormat:
        default:
            return 0;
    }
}

/** The pixels of a large picture, laid out as the framework's software images lay them, in memory of
    their own that the kernel may back with 2 MB pages. Writing fresh memory costs one page fault per
    page, and these faults, not the unpacking, were most of the time: 26 MB took 70 ms to touch in
    4 kB pages and 2 ms in 2 MB ones on our build machines. */
class LargePixelData : public juce::ImagePixelData
{
public:
    LargePixelData (juce::Image::PixelFormat formatToUse, int w, int h)
        : ImagePixelData (formatToUse, w, h)
        , pixelStride (pixelStrideOf (formatToUse))
        , lineStride ((pixelStride * w + 3) & ~3)
        , bytes ((size_t) lineStride * (size_t) h)
    {
#if JUCE_LINUX
        // Mapped one huge page larger, then trimmed to start on a huge-page boundary: only whole,
        // aligned 2 MB stretches get huge pages; the tail takes ordinary ones, so nothing is wasted.
        auto* raw = static_cast<juce::uint8*> (
            mmap (nullptr, bytes + hugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

        if (raw != MAP_FAILED)
        {
            const auto head = (hugePageBytes - (size_t) (juce::pointer_sized_uint) raw % hugePageBytes) % hugePageBytes;
            mapped = raw + head;
            const auto mappedEnd = (size_t) (juce::pointer_sized_uint) (mapped + bytes);
            const auto pageBytes = (size_t) juce::jmax (1L, sysconf (_SC_PAGESIZE));
            const auto keptEnd = (mappedEnd + pageBytes - 1) / pageBytes * pageBytes;
            const auto rawEnd = (size_t) (juce::pointer_sized_uint) (raw + bytes + hugePageBytes);

            if (head > 0)
                munmap (raw, head);

            if (rawEnd > keptEnd)
                munmap (reinterpret_cast<void*> (keptEnd), rawEnd - keptEnd);

            mappedBytes = keptEnd - (size_t) (juce::pointer_sized_uint) mapped;
            madvise (mapped, mappedBytes, MADV_HUGEPAGE);
            return;
        }
#endif
        heap.allocate (bytes, false);
    }

    ~LargePixelData() override
    {
#if JUCE_LINUX
        if (mapped != nullptr)
            munmap (mapped, mappedBytes);
#endif
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap,
                               int x,
                               int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels() + offset;
        bitmap.size = bytes - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new LargePixelData (pixelFormat, width, height);
        memcpy (copy->pixels(), pixels(), bytes);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    static constexpr size_t hugePageBytes = 2 * 1024 * 1024;

private:
    juce::uint8* pixels() { return mapped != nullptr ? mapped : heap.get(); }

    const int pixelStride, lineStride;
    const size_t bytes;
    juce::uint8* mapped = nullptr;
    size_t mappedBytes = 0;
    juce::HeapBlock<juce::uint8> heap;
};

juce::uint32 readWord (const juce::uint8* at) { return juce::ByteOrder::littleEndianInt (at); }

void appendWord (juce::OutputStream& out, juce::uint32 word) { out.writeInt ((int) word); }
} // namespace

juce::MemoryBlock PackedImage::pack (const juce::Image& image, size_t bandBytes)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) pixels.width * (size_t) pixels.pixelStride;
    const auto rowsPerBand = (int) juce::jlimit ((size_t) 1, (size_t) pixels.height, bandBytes / rowBytes);
    const auto bandCount = (pixels.height + rowsPerBand - 1) / rowsPerBand;

    std::vector<juce::MemoryBlock> bands;

    for (int band = 0; band < bandCount; ++band)
    {
        const auto first = band * rowsPerBand;
        const auto count = juce::jmin (rowsPerBand, pixels.height - first);

        // Each row refers back to an equal row earlier in the band, or is kept whole.
        juce::MemoryOutputStream references, literals;
        std::map<std::string, int> firstRowWith;

        for (int row = 0; row < count; ++row)
        {
            const auto* line = reinterpret_cast<const char*> (pixels.getLinePointer (first + row));
            const auto [found, isNew] = firstRowWith.emplace (std::string (line, rowBytes), row);
            appendWord (references, isNew ? 0u : (juce::uint32) (row - found->second));

            if (isNew)
                literals.write (line, rowBytes);
        }

        references << literals;

        z_stream stream{};
        deflateInit2 (&stream, Z_BEST_COMPRESSION, Z_DEFLATED, rawDeflateWindowBits, 9, Z_DEFAULT_STRATEGY);
        juce::MemoryBlock packed (deflateBound (&stream, (uLong) references.getDataSize()));
        stream.next_in = static_cast<Bytef*> (const_cast<void*> (references.getData()));
        stream.avail_in = (uInt) references.getDataSize();
        stream.next_out = static_cast<Bytef*> (packed.getData());
        stream.avail_out = (uInt) packed.getSize();
        const auto result = deflate (&stream, Z_FINISH);
        jassertquiet (result == Z_STREAM_END);
        packed.setSize (stream.total_out);
        deflateEnd (&stream);
        bands.push_back (std::move (packed));
    }

    juce::MemoryOutputStream out;
    appendWord (out, magic);
    appendWord (out, (juce::uint32) pixels.pixelFormat);
    appendWord (out, (juce::uint32) pixels.width);
    appendWord (out, (juce::uint32) pixels.height);
    appendWord (out, (juce::uint32) rowsPerBand);
    appendWord (out, (juce::uint32) bandCount);

    for (const auto& band : bands)
        appendWord (out, (juce::uint32) band.getSize());

    for (const auto& band : bands)
        out.write (band.getData(), band.getSize());

    return out.getMemoryBlock();
}

PackedImage::PackedImage (const void* data, size_t sizeInBytes)
{
    const auto* at = static_cast<const juce::uint8*> (data);
    const auto wordsAvailable = sizeInBytes / 4;

    if (at == nullptr || wordsAvailable < headerWords || readWord (at) != magic)
        return;

    const auto readFormat = (juce::Image::PixelFormat) readWord (at + 4);
    const auto readWidth = readWord (at + 8), readHeight = readWord (at + 12);
    const auto readRows = readWord (at + 16), readBands = readWord (at + 20);

    if (pixelStrideOf (readFormat) == 0 || readWidth == 0 || readWidth > maxSide || readHeight == 0
        || readHeight > maxSide || readRows == 0 || readRows > readHeight
        || (juce::uint64) readRows * readWidth * (juce::uint64) pixelStrideOf (readFormat) > maxBandBytes
        || readBands != (readHeight + readRows - 1) / readRows || wordsAvailable < headerWords + readBands)
        return;

    auto offset = (size_t) (headerWords + readBands) * 4;

    for (juce::uint32 band = 0; band < readBands; ++band)
    {
        const auto size = (size_t) readWord (at + (headerWords + band) * 4);

        if (size > sizeInBytes - offset)
        {
            bandOffsets.clear();
            bandSizes.clear();
            return;
        }

        bandOffsets.push_back (offset);
        bandSizes.push_back (size);
        offset += size;
    }

    bytes = at;
    format = readFormat;
    width = (int) readWidth;
    height = (int) readHeight;
    rowsPerBand = (int) readRows;
    numBands = (int) readBands;
}

juce::Image PackedImage::createBlankImage() const
{
    if (! isValid())
        return {};

    // Below one huge page the framework's own image is as quick. Every pixel is written by the bands,
    // so neither clears its memory first.
    if ((size_t) width * (size_t) pixelStrideOf (format) * (size_t) height < LargePixelData::hugePageBytes)
        return juce::Image (format, width, height, false);

    return juce::Image (new LargePixelData (format, width, height));
}

bool PackedImage::unpackBand (int band, const juce::Image::BitmapData& pixels) const
{
    if (! juce::isPositiveAndBelow (band, numBands) || pixels.width != width || pixels.height != height
        || pixels.pixelFormat != format || pixels.pixelStride != pixelStrideOf (format))
        return false;

    const auto first = band * rowsPerBand;
    const auto count = juce::jmin (rowsPerBand, height - first);
    const auto rowBytes = (size_t) width * (size_t) pixels.pixelStride;
    // Rows without padding lie end to end in the image too, so a run of kept rows is one inflate.
    const auto contiguous = (size_t) pixels.lineStride == rowBytes;

    z_stream stream{};

    if (inflateInit2 (&stream, rawDeflateWindowBits) != Z_OK)
        return false;

    stream.next_in = const_cast<Bytef*> (bytes + bandOffsets[(size_t) band]);
    stream.avail_in = (uInt) bandSizes[(size_t) band];

    const auto fill = [&stream] (void* destination, size_t size)
    {
        stream.next_out = static_cast<Bytef*> (destination);
        stream.avail_out = (uInt) size;

        while (stream.avail_out > 0)
            if (const auto result = inflate (&stream, Z_NO_FLUSH); result != Z_OK)
                break;

        return stream.avail_out == 0;
    };

    const auto fillRows = [&] (int from, int to)
    {
        if (contiguous)
            return fill (pixels.getLinePointer (first + from), rowBytes * (size_t) (to - from));

        for (int row = from; row < to; ++row)
            if (! fill (pixels.getLinePointer (first + row), rowBytes))
                return false;

        return true;
    };

    juce::HeapBlock<juce::uint8> references ((size_t) count * 4);
    auto complete = fill (references, (size_t) count * 4);

    for (int row = 0; row < count && complete;)
    {
        if (const auto back = (int) readWord (references + (size_t) row * 4); back != 0)
        {
            if (back > row)
                complete = false;
            else
                memcpy (pixels.getLinePointer (first + row), pixels.getLinePointer (first + row - back), rowBytes);

            ++row;
            continue;
        }

        auto end = row + 1;

        while (end < count && readWord (references + (size_t) end * 4) == 0)
            ++end;

        complete = fillRows (row, end);
        row = end;
    }

    inflateEnd (&stream);
    return complete;
}

juce::Image PackedImage::unpack() const
{
    auto image = createBlankImage();

    if (! image.isValid())
        return {};

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int band = 0; band < numBands; ++band)
        if (! unpackBand (band, pixels))
            return {};

    return image;
}

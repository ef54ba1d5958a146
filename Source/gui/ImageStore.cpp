#include "gui/ImageStore.h"

#include "gui/PackedImage.h"

#include "CoilvoxBinaryData.h"
#include "CoilvoxImageData.h"

#include <atomic>
#include <map>
#include <memory>

namespace
{
/** One picture being unpacked band by band, by whichever thread reaches a band first. */
class Unpacking : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Unpacking>;

    explicit Unpacking (const PackedImage& source)
        : packed (source)
        , image (packed.createBlankImage())
        , pixels (image, juce::Image::BitmapData::writeOnly)
        , taken (new std::atomic<bool>[(size_t) packed.getNumBands()] {})
        , bandsLeft (packed.getNumBands())
    {
    }

    int getNumBands() const { return packed.getNumBands(); }

    /** Unpacks the band unless another thread has taken it. Any thread; does not wait. */
    void unpackBand (int band)
    {
        if (taken[(size_t) band].exchange (true))
            return;

        if (! packed.unpackBand (band, pixels))
            damaged = true;

        if (--bandsLeft == 0)
            done.signal();
    }

    /** Unpacks every band nobody has started, waits for the others, and returns the whole picture (null
        if the data was damaged). Any thread; blocks until the last band is in. */
    juce::Image finish()
    {
        for (int band = 0; band < getNumBands(); ++band)
            unpackBand (band);

        done.wait();
        return damaged ? juce::Image() : image;
    }

private:
    const PackedImage packed;
    juce::Image image;
    // Taken once here: the bands then write through it without touching the image's own bookkeeping.
    const juce::Image::BitmapData pixels;
    std::unique_ptr<std::atomic<bool>[]> taken;
    std::atomic<int> bandsLeft;
    std::atomic<bool> damaged{ false };
    juce::WaitableEvent done{ true };
};

/** The threads that unpack pictures, and the pictures under way. One per process; the framework
    deletes it at shutdown, which waits for the bands in hand and drops the rest. */
class Unpacker : private juce::DeletedAtShutdown
{
public:
    Unpacker() = default;
    ~Unpacker() override { clearSingletonInstance(); }

    /** The picture's unpacking, taken from those under way or started now. Message thread. */
    Unpacking::Ptr take (const PackedImage& packed, const void* key)
    {
        if (const auto found = underWay.find (key); found != underWay.end())
        {
            auto unpacking = found->second;
            underWay.erase (found);
            return unpacking;
        }

        // A one-band picture is quicker to unpack here than to hand over.
        return start (packed, packed.getNumBands() > 1);
    }

    /** Starts the picture's bands on the pool unless it is under way already. Message thread. */
    void prefetch (const PackedImage& packed, const void* key)
    {
        if (underWay.count (key) == 0)
            underWay.emplace (key, start (packed, true));
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (Unpacker, false)

private:
    Unpacking::Ptr start (const PackedImage& packed, bool onPool)
    {
        Unpacking::Ptr unpacking (new Unpacking (packed));

        if (onPool)
            for (int band = 0; band < unpacking->getNumBands(); ++band)
                pool.addJob ([unpacking, band] { unpacking->unpackBand (band); });

        return unpacking;
    }

    // The caller works on the bands too, so one thread per core keeps every core busy while it waits.
    juce::ThreadPool pool{ juce::jlimit (1, 4, juce::SystemStats::getNumCpus()) };
    std::map<const void*, Unpacking::Ptr> underWay;
};

JUCE_IMPLEMENT_SINGLETON (Unpacker)

const void* packedDataFor (const juce::String& role, int& sizeInBytes)
{
    sizeInBytes = 0;
    return CoilvoxImageData::getNamedResource ((role + "_packed").toRawUTF8(), sizeInBytes);
}

// Keyed by the embedded data's address, as the framework's cache keys pictures read from memory.
juce::int64 cacheKeyFor (const void* data) { return (juce::int64) (juce::pointer_sized_int) data; }
} // namespace

juce::Image ImageStore::get (const juce::String& role)
{
    int size = 0;
    const auto* data = packedDataFor (role, size);

    if (data == nullptr)
        return {};

    if (auto cached = juce::ImageCache::getFromHashCode (cacheKeyFor (data)); cached.isValid())
        return cached;

    const PackedImage packed (data, (size_t) size);

    if (! packed.isValid())
        return {};

    auto image = Unpacker::getInstance()->take (packed, data)->finish();
    juce::ImageCache::addImageToCache (image, cacheKeyFor (data));
    return image;
}

void ImageStore::prefetch (std::initializer_list<const char*> roles)
{
    for (const auto* role : roles)
    {
        int size = 0;
        const auto* data = packedDataFor (role, size);

        if (data == nullptr || juce::ImageCache::getFromHashCode (cacheKeyFor (data)).isValid())
            continue;

        if (const PackedImage packed (data, (size_t) size); packed.isValid())
            Unpacker::getInstance()->prefetch (packed, data);
    }
}

const void* ImageStore::getData (const juce::String& resourceName, int& sizeInBytes)
{
    sizeInBytes = 0;
    return CoilvoxBinaryData::getNamedResource (resourceName.toRawUTF8(), sizeInBytes);
}

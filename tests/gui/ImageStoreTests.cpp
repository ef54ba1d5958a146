#include "gui/ImageStore.h"
#include "gui/PackedImage.h"

#include <gtest/gtest.h>

namespace
{
juce::File pictureFolder()
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("COILVOX_SOURCE_DIR", {});
    auto folder =
        root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    while (! folder.getChildFile ("Resources/images").isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();

    return folder.getChildFile ("Resources/images");
}

/** The picture as the editor decoded it before it was embedded packed: the framework's PNG reader. */
juce::Image decodedPng (const juce::String& role)
{
    return juce::ImageFileFormat::loadFrom (pictureFolder().getChildFile (role + ".png"));
}

/** Same format, size and pixels; the padding at the end of a row holds nothing and is not compared. */
testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected)
{
    if (! actual.isValid() || ! expected.isValid())
        return testing::AssertionFailure() << "a null image";

    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);

    if (a.pixelFormat != e.pixelFormat || a.width != e.width || a.height != e.height)
        return testing::AssertionFailure()
               << a.width << "x" << a.height << " format " << (int) a.pixelFormat << ", expected " << e.width << "x"
               << e.height << " format " << (int) e.pixelFormat;

    for (int row = 0; row < e.height; ++row)
        if (memcmp (a.getLinePointer (row), e.getLinePointer (row), (size_t) (e.width * e.pixelStride)) != 0)
            return testing::AssertionFailure() << "row " << row << " differs";

    return testing::AssertionSuccess();
}

/** Frames of a strip, one frame repeating another's rows at a distance, some rows unlike any other,
    half-transparent pixels: what the packer copies, keeps and must not round. */
juce::Image patterned (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, true);
    juce::Random random (width * 7919 + height);

    for (int y = 0; y < height; ++y)
    {
        const auto repeats = y % 7 < 4;

        for (int x = 0; x < width; ++x)
            image.setPixelAt (
                x,
                y,
                repeats ? juce::Colour ((juce::uint8) (x * 9), (juce::uint8) (y % 7 * 40), 90, (juce::uint8) (x * 31))
                        : juce::Colour (random.nextInt()).withAlpha ((juce::uint8) random.nextInt (256)));
    }

    return image;
}
} // namespace

TEST (ImageStore, EveryPictureUnpacksToThePixelsItsPngDecodedTo)
{
    const auto pictures = pictureFolder().findChildFiles (juce::File::findFiles, false, "*.png");
    ASSERT_GT (pictures.size(), 40) << pictureFolder().getFullPathName();

    for (const auto& picture : pictures)
    {
        const auto role = picture.getFileNameWithoutExtension();
        EXPECT_TRUE (samePixels (ImageStore::get (role), decodedPng (role))) << role;
    }
}

TEST (ImageStore, ConcurrentUnpackingHandsOverWholePictures)
{
    // Nothing else holds these, so the cache forgets them and they are unpacked anew.
    juce::ImageCache::releaseUnusedImages();
    ImageStore::prefetch ({ "channelFaderStrip", "reverbFaderStrip", "simpleBackground", "noSuchPicture" });

    for (const auto* role : { "channelFaderStrip", "reverbFaderStrip", "simpleBackground" })
    {
        const auto image = ImageStore::get (role);
        EXPECT_TRUE (samePixels (image, decodedPng (role))) << role;
        // Every later editor shares the one copy.
        EXPECT_EQ (ImageStore::get (role).getPixelData(), image.getPixelData()) << role;
    }

    EXPECT_FALSE (ImageStore::get ("noSuchPicture").isValid());
}

TEST (PackedImage, UnpacksExactlyWhatWasPacked)
{
    const struct
    {
        juce::Image::PixelFormat format;
        int width, height;
        size_t bandBytes;
    } cases[] = {
        { juce::Image::ARGB, 37, 101, PackedImage::defaultBandBytes }, // one band
        { juce::Image::ARGB, 37, 101, 37 * 4 * 10 },                   // ten rows a band, a short last band
        { juce::Image::RGB, 13, 50, 13 * 3 * 9 },                      // rows padded in memory (39 bytes, stride 40)
        { juce::Image::RGB, 16, 3, 1 },                                // one row a band: nothing to copy
        { juce::Image::SingleChannel, 5, 64, 5 * 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (int) c.format << " " << c.width << "x" << c.height << " bands of "
                                         << c.bandBytes << " bytes");
        const auto original = patterned (c.format, c.width, c.height);
        const auto packed = PackedImage::pack (original, c.bandBytes);
        const PackedImage reader (packed.getData(), packed.getSize());
        ASSERT_TRUE (reader.isValid());
        EXPECT_TRUE (samePixels (reader.unpack(), original));
    }
}

TEST (PackedImage, RefusesDamagedData)
{
    const auto packed = PackedImage::pack (patterned (juce::Image::ARGB, 20, 40), 20 * 4 * 8);
    const PackedImage whole (packed.getData(), packed.getSize());
    ASSERT_EQ (whole.getNumBands(), 5);

    // Shorter than its bands say.
    EXPECT_FALSE (PackedImage (packed.getData(), packed.getSize() - 1).isValid());
    // Not packed at all.
    juce::MemoryBlock wrongMagic (packed);
    wrongMagic[0] = 'P';
    EXPECT_FALSE (PackedImage (wrongMagic.getData(), wrongMagic.getSize()).isValid());
    EXPECT_FALSE (PackedImage (nullptr, 0).isValid());

    // Bands that do not inflate: the image is refused rather than shown half unpacked.
    juce::MemoryBlock zeroedBands (packed);
    const auto header = (size_t) (6 + whole.getNumBands()) * 4;
    zeroedBands.fillWith (0);
    zeroedBands.copyFrom (packed.getData(), 0, header);
    const PackedImage damaged (zeroedBands.getData(), zeroedBands.getSize());
    ASSERT_TRUE (damaged.isValid());
    EXPECT_FALSE (damaged.unpack().isValid());
}

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

/** Every embedded picture, by its role name (e.g. "channelFaderStrip"). The picture behind a role is
    Resources/images/<role>.png, embedded as its decoded pixels (see PackedImage) by the build. Each is
    unpacked once per process, its bands shared among background threads and the caller, and kept in
    the image cache, so every editor of the process shares it. */
class ImageStore
{
public:
    /** The image for the role, always complete, or a null image when no such picture is embedded. A
        picture still being unpacked in the background is finished first, by this thread too.
        Message thread; blocks until the picture is whole. */
    static juce::Image get (const juce::String& role);

    /** Starts unpacking the roles' pictures on background threads, so that get() later finds them done
        or partly done. Roles already unpacked, under way or not embedded are skipped.
        Message thread; does not block. */
    static void prefetch (std::initializer_list<const char*> roles);

    /** The raw embedded bytes of any resource file ("name_ext"), or nullptr. Any thread. */
    static const void* getData (const juce::String& resourceName, int& sizeInBytes);
};

#pragma once

#include "gui/AdvancedLayout.h"
#include "gui/DragReadout.h"
#include "gui/Filmstrip.h"
#include "gui/FilmstripPanel.h"
#include "gui/InvertedFilmstrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VantorraCoilvoxAudioProcessor;

/** The panel the ADVANCED button unfolds: pre-delay and width knobs, the spring-tank lever with the
    decay slider, and the tone and mix faders. Message thread. */
class PluginBodyAdvanced : public FilmstripPanel
{
public:
    explicit PluginBodyAdvanced (VantorraCoilvoxAudioProcessor& processor);
    ~PluginBodyAdvanced() override;

    void parentHierarchyChanged() override;

    /** Decodes the panel's pictures; done when the panel is first shown, since most sessions stay in
        the simple view and the strips take tens of megabytes decoded. */
    void loadImages();
    bool areImagesLoaded() const { return imagesLoaded; }

    /** Starts unpacking the panel's large pictures in the background, for an editor about to show it. */
    static void prefetchImages();

    /** The pre-delay read-out: the value in plain decimal form followed by "ms". */
    static juce::String preDelayReadoutText (double valueMs);

    static constexpr double width = AdvancedLayout::width;
    static constexpr double height = AdvancedLayout::height;

    DragReadout preDelayReadout;

    Filmstrip decayLookAndFeel, mixLookAndFeel, preDelayLookAndFeel;
    InvertedFilmstrip tankLookAndFeel;
    Filmstrip toneLookAndFeel, widthLookAndFeel;

    juce::Slider decaySlider, preDelayKnob, widthKnob, toneFader, tankSelector, mixFader;

private:
    bool isMono() const;

    VantorraCoilvoxAudioProcessor& processor;
    bool imagesLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginBodyAdvanced)
};

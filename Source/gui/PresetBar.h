#pragma once

#include "gui/FadeImageButton.h"
#include "gui/PresetMenuLookAndFeel.h"
#include "presets/PresetModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VantorraCoilvoxAudioProcessor;

namespace OV
{
/** The preset bar in the editor's header, a view of the processor's PresetModel: the current preset's
    name with a mark when it has been changed, a favourite star, previous and next arrows, and a
    drop-down menu of the preset tree with load and save entries. Shows the model's problems in
    message boxes and asks for files with file choosers. Message thread. */
class PresetBar : public juce::Component, private PresetModel::Listener
{
public:
    /** Points the model at the settings folder (tests use a temporary one) and rescans it. */
    PresetBar (VantorraCoilvoxAudioProcessor& processor, const juce::File& settingsFolder);
    ~PresetBar() override;

    PresetModel& getModel() noexcept { return model; }

    //==============================================================================
    void showLoadPresetFromFileChooser (std::function<void (const juce::FileChooser&)> onComplete = {});
    void showSavePresetAsFileChooser (std::function<void (const juce::FileChooser&)> onComplete = {});

    /** The drop-down menu as it is shown when the bar is clicked (creates missing preset folders). */
    juce::PopupMenu createDropDownMenu();

    /** The preset tree and the favourites as the drop-down menu holds them. */
    juce::PopupMenu createPresetsMenu() const;
    juce::PopupMenu createFavouritesMenu() const;

    /** Opens the drop-down menu under the bar, as a click on the name does. */
    void showDropDownMenu();

    /** Acts on the ID chosen in the drop-down menu (0: dismissed). */
    void handleMenuResult (int itemId);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    //==============================================================================
    static constexpr int favouriteIdBase = 1073741823;
    static constexpr int loadFromFileId = -1;
    static constexpr int saveId = -2;
    static constexpr int saveAsId = -3;
    static constexpr const char* noPresetText = "No Preset Loaded";

    juce::String getLabelText() const { return nameLabel.getText(); }
    bool isPreviousEnabled() const { return previousButton.button.isEnabled(); }
    bool isNextEnabled() const { return nextButton.button.isEnabled(); }

    //==============================================================================
    FadeImageButton favouriteButton, previousButton, nextButton;
    juce::Label nameLabel;

    juce::Point<int> presetCentre;
    int presetRowHeight = 0;

    /** Runs when the model refuses a preset that needs the locked hidden section. */
    std::function<void()> onHiddenSectionRefused;

    /** Shows a failure or warning to the user; an asynchronous box with one "OK" button by default.
        Replaceable so that headless tests can see the texts. */
    std::function<void (const juce::String& title, const juce::String& message)> showMessage;

private:
    void presetModelChanged() override;
    void presetRefusedForHiddenSection() override;
    void presetProblem (const juce::String& title, const juce::String& message) override;

    void favouriteClicked();
    void releaseFileChooserLater();

    PresetModel& model;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Font normalFont, changedFont;
    PresetMenuLookAndFeel menuLookAndFeel;
    bool menuOpen = false;
    juce::Image backgroundImage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace OV

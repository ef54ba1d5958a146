#include "gui/Palette.h"
#include "gui/PresetBar.h"

#include "gui/ImageStore.h"
#include "plugin/VantorraCoilvoxAudioProcessor.h"

namespace OV
{
namespace
{
    constexpr float labelFontHeight = 64.0f;
    constexpr int arrowAreaWidth = 140;

    juce::Font italicFont()
    {
        // The embedded light italic; the default typeface slanted when it is not there.
        for (const auto* name : { "InterLightItalic_otf", "Inter_LightItalic_otf", "Inter-LightItalic_otf" })
        {
            int size = 0;

            if (const auto* data = ImageStore::getData (name, size))
                return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
                    .withHeight (labelFontHeight);
        }

        return juce::Font (labelFontHeight, juce::Font::italic);
    }

    void showAlert (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
    }

    void addEntries (juce::PopupMenu& menu, const std::vector<PresetModel::TreeEntry>& entries)
    {
        for (const auto& entry : entries)
        {
            if (entry.isFolder())
            {
                juce::PopupMenu subMenu;
                addEntries (subMenu, entry.children);
                menu.addSubMenu (entry.name, subMenu);
            }
            else
            {
                menu.addItem (entry.fileIndex + 1, entry.name);
            }
        }
    }
} // namespace

//==============================================================================
PresetBar::PresetBar (VantorraCoilvoxAudioProcessor& processor, const juce::File& settingsFolder)
    : model (processor.getPresetModel())
    , normalFont (labelFontHeight)
    , changedFont (italicFont())
    , backgroundImage (ImageStore::get ("presetBarBackground"))
{
    showMessage = showAlert;

    const auto favouriteOff = ImageStore::get ("favouriteOffImage");
    const auto favouriteOn = ImageStore::get ("favouriteOnImage");
    favouriteButton.setFadeImages (favouriteOff, favouriteOff, favouriteOn, 1.0f, 1.0f, 1.0f);
    favouriteButton.button.onClick = [this] { favouriteClicked(); };
    addAndMakeVisible (favouriteButton);

    nameLabel.setColour (juce::Label::textColourId, juce::Colour (Palette::menuText));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setMinimumHorizontalScale (1.0f);
    nameLabel.setFont (normalFont);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    const auto arrowUp = ImageStore::get ("presetArrowUp");
    const auto arrowDown = ImageStore::get ("presetArrowDown");
    previousButton.setFadeImages (arrowUp, arrowUp, arrowUp, 1.0f, 1.0f, 1.0f);
    nextButton.setFadeImages (arrowDown, arrowDown, arrowDown, 1.0f, 1.0f, 1.0f);
    previousButton.button.onClick = [this] { model.stepPrevious(); };
    nextButton.button.onClick = [this] { model.stepNext(); };
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);

    model.addListener (this);
    model.setSettingsFolder (settingsFolder);
    presetModelChanged();
}

PresetBar::~PresetBar()
{
    // An open menu draws with this bar's look, which goes with it.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    model.removeListener (this);
}

//==============================================================================
void PresetBar::presetModelChanged()
{
    const bool hasPreset = model.hasPreset();

    // The framework counts a button that toggles on click as toggleable, so both are switched together.
    auto& star = favouriteButton.button;
    star.setToggleable (hasPreset);
    star.setClickingTogglesState (hasPreset);
    star.setEnabled (hasPreset);
    star.setToggleState (model.isCurrentFavourite(), juce::dontSendNotification);

    previousButton.button.setEnabled (model.canStepPrevious());
    nextButton.button.setEnabled (model.canStepNext());

    const auto name = hasPreset ? model.getPresetName() : juce::String (noPresetText);

    if (model.isChanged())
    {
        nameLabel.setFont (changedFont);
        nameLabel.setText (name + " *", juce::dontSendNotification);
    }
    else
    {
        nameLabel.setFont (normalFont);
        nameLabel.setText (name, juce::dontSendNotification);
    }
}

void PresetBar::presetRefusedForHiddenSection()
{
    if (onHiddenSectionRefused)
        onHiddenSectionRefused();
}

void PresetBar::presetProblem (const juce::String& title, const juce::String& message)
{
    if (showMessage)
        showMessage (title, message);
}

void PresetBar::favouriteClicked()
{
    if (! favouriteButton.button.isToggleable())
        return;

    model.setCurrentFavourite (favouriteButton.button.getToggleState());
}

//==============================================================================
void PresetBar::releaseFileChooserLater()
{
    // The chooser is still on the stack of its own callback; let it return first.
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PresetBar> (this)]
        {
            if (safe != nullptr)
                safe->fileChooser.reset();
        });
}

void PresetBar::showLoadPresetFromFileChooser (std::function<void (const juce::FileChooser&)> onComplete)
{
    fileChooser =
        std::make_unique<juce::FileChooser> ("Load preset from file...", model.getPresetsFolder(), "*.preset");
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this, onComplete] (const juce::FileChooser& chooser)
                              {
                                  const auto result = chooser.getResult();

                                  if (result == juce::File())
                                      return;

                                  model.setFavouritesMode (false);
                                  model.loadPreset (result);

                                  if (onComplete)
                                      onComplete (chooser);

                                  releaseFileChooserLater();
                              });
}

void PresetBar::showSavePresetAsFileChooser (std::function<void (const juce::FileChooser&)> onComplete)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Save preset to file...",
                                                       model.getPresetsFolder().getChildFile ("User"),
                                                       "*.preset");
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this, onComplete] (const juce::FileChooser& chooser)
                              {
                                  auto result = chooser.getResult();

                                  if (result == juce::File())
                                      return;

                                  // A name typed without extension still gets the preset extension.
                                  if (result.getFileExtension().isEmpty())
                                      result = result.withFileExtension ("preset");

                                  model.setFavouritesMode (false);
                                  model.savePreset (result);

                                  if (onComplete)
                                      onComplete (chooser);

                                  releaseFileChooserLater();
                              });
}

//==============================================================================
juce::PopupMenu PresetBar::createPresetsMenu() const
{
    juce::PopupMenu menu;
    addEntries (menu, model.getTree());
    return menu;
}

juce::PopupMenu PresetBar::createFavouritesMenu() const
{
    juce::PopupMenu menu;
    const auto& favourites = model.getFavourites();

    for (int i = 0; i < favourites.size(); ++i)
        menu.addItem (favouriteIdBase + i,
                      model.getPresetsFolder().getChildFile (favourites[i]).getFileNameWithoutExtension());

    return menu;
}

juce::PopupMenu PresetBar::createDropDownMenu()
{
    model.createFolders();

    auto menu = createPresetsMenu();
    menu.setLookAndFeel (&menuLookAndFeel);

    if (! model.getFavourites().isEmpty())
    {
        menu.addSeparator();
        menu.addSubMenu ("Favourites", createFavouritesMenu());
    }

    menu.addSeparator();
    menu.addItem (loadFromFileId, "Load Preset From...");
    menu.addItem (saveId, "Save Preset", ! model.isReadOnly());
    menu.addItem (saveAsId, "Save Preset As...");
    return menu;
}

void PresetBar::handleMenuResult (int itemId)
{
    if (itemId >= favouriteIdBase)
    {
        model.setFavouritesMode (true);
        model.loadFavourite (itemId - favouriteIdBase);
    }
    else if (itemId >= 1)
    {
        model.setFavouritesMode (false);
        model.loadPresetAt (itemId - 1);
    }
    else if (itemId == loadFromFileId)
    {
        showLoadPresetFromFileChooser();
    }
    else if (itemId == saveId)
    {
        if (const juce::File current (model.getPresetFilePath()); model.hasPreset() && current.existsAsFile())
            model.savePreset (current);
        else
            showSavePresetAsFileChooser();
    }
    else if (itemId == saveAsId)
    {
        showSavePresetAsFileChooser();
    }
}

void PresetBar::mouseDown (const juce::MouseEvent& event)
{
    if (event.x > getWidth() - arrowAreaWidth)
    {
        auto& arrow = event.y < getHeight() / 2 ? previousButton : nextButton;

        if (arrow.button.isEnabled())
            arrow.button.onClick();

        return;
    }

    showDropDownMenu();
}

void PresetBar::showDropDownMenu()
{
    // Opened from the bar, the menu window takes the header's scale; its look is sized for that.
    menuOpen = true;
    createDropDownMenu().showMenuAsync (juce::PopupMenu::Options()
                                            .withTargetComponent (this)
                                            .withMinimumWidth (getWidth())
                                            .withStandardItemHeight (PresetMenuLookAndFeel::itemHeight),
                                        [safe = juce::WeakReference<PresetBar> (this)] (int result)
                                        {
                                            if (safe == nullptr)
                                                return;

                                            safe->menuOpen = false;
                                            safe->handleMenuResult (result);
                                        });
}

//==============================================================================
void PresetBar::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat());
}

void PresetBar::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int a = juce::jmin (width, arrowAreaWidth);
    const int b = juce::jmin (width - a, arrowAreaWidth);
    const int r = (juce::jmax (height, 42) - 42) / 2;
    const auto clamped = [] (int x, int y, int w, int h)
    { return juce::Rectangle<int> (juce::jmax (0, x), juce::jmax (0, y), juce::jmax (0, w), juce::jmax (0, h)); };

    favouriteButton.setBounds (clamped (24, 24, a - 48, height - 48));
    previousButton.setBounds (clamped (width - b + 32, 20, b - 64, r - 6));
    nextButton.setBounds (clamped (width - b + 32, r + 26, b - 64, juce::jmax (height, 42) - r - 48));
    nameLabel.setBounds (clamped (a + 24, 0, width - a - b - 48, height));
}
} // namespace OV

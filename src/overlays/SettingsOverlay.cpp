/*
 * Builds the settings dialog: navigation entries down the left, and a content area that holds one
 * view at a time. The constructor fills each view through small helpers that set a control's
 * style, listener and visibility. reset loads the current values without notifications, and the
 * getters read the user's choices back. Clicks and slider moves become action messages, opened
 * addresses, stored flags or local-data operations. Alerts go through the editor when there is
 * one. A static remembers the last view shown, so the next dialog opens on it.
 */
#include "overlays/SettingsOverlay.h"

#include "BinaryData.h"
#include "editor/BuildInfo.h"
#include "editor/FontAwesomeIcons.h"
#include "editor/FontManager.h"
#include "editor/VersionLookup.h"
#include "params/UberParamManager.h"
#include "processor/QuillonAudioProcessor.h"

namespace
{
// The two shapes in the framework's path format: a computer mouse (outline, button split and
// wheel) and the maker's round logo with its tail.
const unsigned char mousePathData[] = {
    0x6e, 0x6d, 0x00, 0x00, 0xf0, 0x41, 0x00, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0xf0, 0x41, 0x00, 0x00, 0x00, 0x00,
    0x62, 0xa8, 0x46, 0x3a, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x42, 0x60, 0xe5, 0x56, 0x41, 0x00, 0x00,
    0x70, 0x42, 0x00, 0x00, 0xf0, 0x41, 0x6c, 0x00, 0x00, 0x70, 0x42, 0x00, 0x00, 0x94, 0x42, 0x62, 0x00, 0x00, 0x70,
    0x42, 0x38, 0xb8, 0xb0, 0x42, 0x6f, 0x70, 0x41, 0x42, 0x00, 0x00, 0xc8, 0x42, 0x00, 0x00, 0x08, 0x42, 0x00, 0x00,
    0xc8, 0x42, 0x6c, 0x00, 0x00, 0xd0, 0x41, 0x00, 0x00, 0xc8, 0x42, 0x62, 0x42, 0x3e, 0x3a, 0x41, 0x00, 0x00, 0xc8,
    0x42, 0x00, 0x00, 0x00, 0x00, 0x38, 0xb8, 0xb0, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x94, 0x42, 0x6c, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x41, 0x62, 0x00, 0x00, 0x00, 0x00, 0x60, 0xe5, 0x56, 0x41, 0x60, 0xe5, 0x56,
    0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x41, 0x00, 0x00, 0x00, 0x00, 0x63, 0x6d, 0x00, 0x00, 0xf0, 0x41,
    0x00, 0x00, 0xa0, 0x40, 0x62, 0x3d, 0x8a, 0x81, 0x41, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0xa0, 0x40, 0x3d, 0x8a,
    0x81, 0x41, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0xf0, 0x41, 0x6c, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0x94, 0x42,
    0x62, 0x00, 0x00, 0xa0, 0x40, 0x54, 0x32, 0xab, 0x42, 0x5d, 0x6d, 0x66, 0x41, 0x00, 0x00, 0xbe, 0x42, 0x00, 0x00,
    0xd0, 0x41, 0x00, 0x00, 0xbe, 0x42, 0x6c, 0x00, 0x00, 0x08, 0x42, 0x00, 0x00, 0xbe, 0x42, 0x62, 0xa9, 0x64, 0x36,
    0x42, 0x00, 0x00, 0xbe, 0x42, 0x00, 0x00, 0x5c, 0x42, 0x54, 0x32, 0xab, 0x42, 0x00, 0x00, 0x5c, 0x42, 0x00, 0x00,
    0x94, 0x42, 0x6c, 0x00, 0x00, 0x5c, 0x42, 0x00, 0x00, 0xf0, 0x41, 0x62, 0x00, 0x00, 0x5c, 0x42, 0x3d, 0x8a, 0x81,
    0x41, 0xe1, 0x3a, 0x2f, 0x42, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0xf0, 0x41, 0x00, 0x00, 0xa0, 0x40, 0x63, 0x6d,
    0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0x18, 0x42, 0x6c, 0x00, 0x00, 0x5c, 0x42, 0x00, 0x00, 0x18, 0x42, 0x6c, 0x00,
    0x00, 0x5c, 0x42, 0x00, 0x00, 0x28, 0x42, 0x6c, 0x00, 0x00, 0xa0, 0x40, 0x00, 0x00, 0x28, 0x42, 0x63, 0x6d, 0x00,
    0x00, 0xe0, 0x41, 0x00, 0x00, 0xa0, 0x40, 0x6c, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0xa0, 0x40, 0x6c, 0x00, 0x00,
    0x00, 0x42, 0x00, 0x00, 0x50, 0x41, 0x6c, 0x00, 0x00, 0xe0, 0x41, 0x00, 0x00, 0x50, 0x41, 0x63, 0x6d, 0x00, 0x00,
    0xf0, 0x41, 0x00, 0x00, 0x50, 0x41, 0x6c, 0x00, 0x00, 0xf0, 0x41, 0x00, 0x00, 0x50, 0x41, 0x62, 0xc7, 0x0b, 0x03,
    0x42, 0x00, 0x00, 0x50, 0x41, 0x00, 0x00, 0x0c, 0x42, 0xe5, 0xd0, 0x73, 0x41, 0x00, 0x00, 0x0c, 0x42, 0x00, 0x00,
    0x90, 0x41, 0x6c, 0x00, 0x00, 0x0c, 0x42, 0x00, 0x00, 0xe0, 0x41, 0x62, 0x00, 0x00, 0x0c, 0x42, 0x8d, 0x17, 0xf6,
    0x41, 0xc7, 0x0b, 0x03, 0x42, 0x00, 0x00, 0x04, 0x42, 0x00, 0x00, 0xf0, 0x41, 0x00, 0x00, 0x04, 0x42, 0x6c, 0x00,
    0x00, 0xf0, 0x41, 0x00, 0x00, 0x04, 0x42, 0x62, 0x73, 0xe8, 0xd9, 0x41, 0x00, 0x00, 0x04, 0x42, 0x00, 0x00, 0xc8,
    0x41, 0x8d, 0x17, 0xf6, 0x41, 0x00, 0x00, 0xc8, 0x41, 0x00, 0x00, 0xe0, 0x41, 0x6c, 0x00, 0x00, 0xc8, 0x41, 0x00,
    0x00, 0x90, 0x41, 0x62, 0x00, 0x00, 0xc8, 0x41, 0xe5, 0xd0, 0x73, 0x41, 0x73, 0xe8, 0xd9, 0x41, 0x00, 0x00, 0x50,
    0x41, 0x00, 0x00, 0xf0, 0x41, 0x00, 0x00, 0x50, 0x41, 0x63, 0x6d, 0x00, 0x00, 0xe0, 0x41, 0x00, 0x00, 0x04, 0x42,
    0x6c, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x04, 0x42, 0x6c, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x18, 0x42, 0x6c,
    0x00, 0x00, 0xe0, 0x41, 0x00, 0x00, 0x18, 0x42, 0x63, 0x65,
};
const unsigned char logoPathData[] = {
    0x6e, 0x6d, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x00, 0x00,
    0x62, 0x53, 0x05, 0x95, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x41, 0xb3, 0xea, 0xab, 0x40, 0x00, 0x00,
    0xc0, 0x41, 0x00, 0x00, 0x40, 0x41, 0x6c, 0x00, 0x00, 0xc0, 0x41, 0x00, 0x00, 0x40, 0x41, 0x62, 0x00, 0x00, 0xc0,
    0x41, 0x53, 0x05, 0x95, 0x41, 0x53, 0x05, 0x95, 0x41, 0x00, 0x00, 0xc0, 0x41, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00,
    0xc0, 0x41, 0x6c, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0xc0, 0x41, 0x62, 0xb3, 0xea, 0xab, 0x40, 0x00, 0x00, 0xc0,
    0x41, 0x00, 0x00, 0x00, 0x00, 0x53, 0x05, 0x95, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x41, 0x6c, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x41, 0x62, 0x00, 0x00, 0x00, 0x00, 0xb3, 0xea, 0xab, 0x40, 0xb3, 0xea, 0xab,
    0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x00, 0x00, 0x63, 0x6d, 0x00, 0x00, 0x40, 0x41,
    0x00, 0x00, 0x90, 0x40, 0x62, 0xb0, 0x72, 0xfb, 0x40, 0x00, 0x00, 0x90, 0x40, 0x00, 0x00, 0x90, 0x40, 0xb0, 0x72,
    0xfb, 0x40, 0x00, 0x00, 0x90, 0x40, 0x00, 0x00, 0x40, 0x41, 0x6c, 0x00, 0x00, 0x90, 0x40, 0x00, 0x00, 0x40, 0x41,
    0x62, 0x00, 0x00, 0x90, 0x40, 0x54, 0x23, 0x81, 0x41, 0xb0, 0x72, 0xfb, 0x40, 0x00, 0x00, 0x9c, 0x41, 0x00, 0x00,
    0x40, 0x41, 0x00, 0x00, 0x9c, 0x41, 0x6c, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x9c, 0x41, 0x62, 0x54, 0x23, 0x81,
    0x41, 0x00, 0x00, 0x9c, 0x41, 0x00, 0x00, 0x9c, 0x41, 0x54, 0x23, 0x81, 0x41, 0x00, 0x00, 0x9c, 0x41, 0x00, 0x00,
    0x40, 0x41, 0x6c, 0x00, 0x00, 0x9c, 0x41, 0x00, 0x00, 0x40, 0x41, 0x62, 0x00, 0x00, 0x9c, 0x41, 0xb0, 0x72, 0xfb,
    0x40, 0x54, 0x23, 0x81, 0x41, 0x00, 0x00, 0x90, 0x40, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x90, 0x40, 0x63, 0x6d,
    0x00, 0x00, 0x50, 0x41, 0x00, 0x00, 0x80, 0x41, 0x6c, 0x00, 0x00, 0x88, 0x41, 0x00, 0x00, 0x50, 0x41, 0x6c, 0x00,
    0x00, 0xc8, 0x41, 0x00, 0x00, 0xb8, 0x41, 0x6c, 0x00, 0x00, 0xa8, 0x41, 0x00, 0x00, 0xd0, 0x41, 0x63, 0x65,
};

// Wording for the flag confirmation messages.
juce::String onOff (bool on)
{
    return on ? "active" : "inactive";
}

// Turns an icon code point into a one-character string; the buttons that use it draw their text in
// the icon style.
juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}

const juce::String productName (QuillonAudioProcessor::productName);

/** The About view's credits, used when the build embeds no credits file. */
constexpr const char* builtInCredits = "Designed and built by the Quillon team.\n"
                                       "Thanks to everyone in the Quillon beta group for their reports.";

// Uses the embedded credits resource when it exists and is not empty, decoding exactly size bytes
// as UTF-8; otherwise uses the built-in text.
juce::String credits()
{
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource ("authors_txt", size); data != nullptr && size > 0)
        return juce::String::fromUTF8 (data, size);
    return builtInCredits;
}
} // namespace

// Indexed by the view constants, in the order the navigation entries are built and laid out.
const juce::String SettingsOverlay::navLabels[SettingsOverlay::numViews] = {
    "Sliders", "Graphics", "Processing", "AAX Config", "Local Data", "Updates", "Help", "About"};
// Static, so every dialog opens on the view the previous one showed; the first dialog opens on the
// first view.
int SettingsOverlay::lastSelectedView = 0;

//==============================================================================
MouseToggleButton::MouseToggleButton()
{
    // The path is parsed once here; paintButton only scales it.
    mouse.loadPathFromData (mousePathData, sizeof (mousePathData));
    setRepaintsOnMouseActivity (true);
}

void MouseToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();
    // The text is a quarter of the button's height, for example 14 for a height of 56.
    g.setFont (FontManager::getRegularFont ((float) (h / 4), false));

    const bool on = getToggleState();
    // The words trade sides with the toggle: on puts "Continuous" on the left, off puts "Stepped"
    // there.
    const juce::String left = on ? "Continuous" : "Stepped";
    const juce::String right = on ? "Stepped" : "Continuous";
    // The left word ends at 30% of the width and the right word starts at 70%; at a width of 200
    // those are 60 and 140.
    const int leftEnd = (int) ((float) w * 0.3f), rightStart = (int) ((float) w * 0.7f);
    // Embossed: a white copy one pixel higher, then the text in black.
    const std::pair<juce::Colour, int> passes[] = {{juce::Colour (0xffffffff), h / 3 - 1},
                                                   {juce::Colour (0xff000000), h / 3}};
    for (const auto& [colour, baseline] : passes)
    {
        g.setColour (colour);
        g.drawSingleLineText (left, leftEnd, baseline, juce::Justification::right);
        g.drawSingleLineText (right, rightStart, baseline, juce::Justification::left);
    }

    g.setColour (juce::Colour (0xff202020));
    // The mouse is fitted, proportions kept and centred, into a box covering the middle 60% of the
    // width at full height; at a width of 200 that box runs from 40 to 160.
    const auto box = juce::Rectangle<float> ((float) juce::roundToInt ((float) w * 0.2f), 0.0f,
                                             (float) juce::roundToInt ((float) w * 0.6f), (float) h);
    g.fillPath (mouse, mouse.getTransformToScaleToFit (box, true, juce::Justification::centred));
}

void MenuMarker::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff0084f2));
    // A filled circle fills the marker's bounds, and a white icon of full height is drawn on top.
    g.fillEllipse (area);
    g.setColour (juce::Colours::white);
    FontAwesomeIcons::drawIcon (g, 0xf12a, area.getHeight(), area);
}

//==============================================================================
SettingsOverlay::SettingsOverlay (const juce::String& title, juce::AudioProcessor::WrapperType wrapperTypeToUse,
                                  UberParamManager* managerToUse, SettingsOverlayEditor* editorToUse)
    : WindowOverlay (title), wrapperType (wrapperTypeToUse)
{
    // Sliders
    auto& sliders = views[slidersView];
    addLabel (sliders, continuousDragLabel, "Continuous Drag");
    // Radio group 1 makes velocity and linear exclusive; buttonClicked ignores the click of the
    // one being switched off.
    addToggle (sliders, velocityButton, overlayLookAndFeel, 1);
    velocityButton.setTooltip ("Velocity: Control movement depends on mouse speed.");
    addToggle (sliders, linearButton, overlayLookAndFeel, 1);
    linearButton.setTooltip ("Linear: Control movement proportional to mouse movement.");
    addLabel (sliders, dragSensitivityLabel, "Drag Sensitivity");
    // Sensitivity runs from 1 to 200 percent; a reset returns it to 100.
    addBar (sliders, dragSensitivitySlider, 200.0, 100.0, "%");
    dragSensitivitySlider.setTooltip ("Linear mode mouse sensivity.");
    // A failed save of the sensitivity comes back through this callback and is shown as a "not
    // saved" alert.
    sensitivitySaves.attach (dragSensitivitySlider, [this] (const juce::Result& failure)
                             { showAlert (ProductAlert::settingNotSaved (failure, this)); });
    addLabel (sliders, mouseConfigurationLabel, "Mouse Configuration");
    addToggle (sliders, invertButtonsBox, checkboxLookAndFeel, 0);
    // Group 0 leaves these two ungrouped; buttonClicked keeps them opposite by hand.
    addToggle (sliders, mouseToggle, overlayLookAndFeel, 0);

    // Graphics
    auto& graphics = views[graphicsView];
    addLabel (graphics, scaleLabel, "User Interface Scale");
    for (auto* b : {&scale100Button, &scale125Button, &scale150Button, &scale200Button})
        addToggle (graphics, *b, overlayLookAndFeel, 22);
    addLabel (graphics, framerateLabel, "Framerate");
    addBar (graphics, framerateSlider, 100.0, 25.0, " FPS");
    // Fixed at 100 and disabled, so it cannot be changed here.
    framerateSlider.setValue (100.0, juce::dontSendNotification);
    framerateSlider.setEnabled (false);

    // Processing
    auto& processing = views[processingView];
    addLabel (processing, processingLabel, "Processing");
    // Empty until updateInfoText fills it with the latency and the sample rate.
    addTextField (processing, infoText, {}, true);
    addToggle (processing, highestQualityBox, checkboxLookAndFeel, 0);

    // AAX Config
    auto& aax = views[aaxView];
    addLabel (aax, aaxLabel, "AAX Configuration");
    addTextField (aax, aaxIntroText,
                  "These settings are meant to troubleshoot AAX specific issues. Use only if advised to do so.", true);
    addTextField (aax, aaxStepModeText,
                  "Enable compatibility with automations created by early AAX versions of this plugin.", true);
    addToggle (aax, aaxStepModeBox, checkboxLookAndFeel, 0);
    addTextField (aax, aaxPluginIdText,
                  "Fix an AAX Plugin ID issue preventing Protools from identifying " + productName + " on recall.",
                  true);
    addToggle (aax, aaxPluginIdBox, checkboxLookAndFeel, 0);

    // Local Data
    auto& localData = views[localDataView];
    addLabel (localData, localDataLabel, "Local Data Management");
    addTextButton (localData, deleteButton, iconLookAndFeel);
    // The delete, folder, website and social buttons show a single icon glyph as their text.
    deleteButton.setButtonText (glyph (0xf1f8));
    deleteButton.setTooltip ("Delete local data for all Quillon plugins. This includes all your preferences and user "
                             "presets. Everything!");
    addTextButton (localData, openFolderButton, iconLookAndFeel);
    openFolderButton.setButtonText (glyph (0xf07c));
    openFolderButton.setTooltip ("View the local data directory in Finder/Explorer.");
    addTextField (localData, localDataText,
                  "Your preferences and presets are saved on this machine in the form of configuration files. "
                  "The local data manager allows browsing, exporting and importing this data.\n\n"
                  "Important: These operations affect *all* QLN plugins, not just " +
                      productName,
                  false);
    addLabel (localData, exportLabel, "Local Data Export");
    addTextField (localData, exportText,
                  "Creates a zip file containing your Quillon specific local data: preferences and presets.", false);
    addTextButton (localData, exportButton, checkboxLookAndFeel);
    addLabel (localData, importLabel, "Local Data Import");
    addTextField (localData, importText,
                  "Imports a zipped local data package. This operation overwrites any previously present local data.",
                  false);
    addTextButton (localData, importButton, checkboxLookAndFeel);

    // Updates
    auto& updates = views[updatesView];
    addLabel (updates, productUpdatesLabel, "Product Updates");
    addTextField (updates, updateText, {}, false);
    addTextButton (updates, checkUpdatesButton, checkboxLookAndFeel);
    addTextButton (updates, downloadButton, checkboxLookAndFeel);
    addLabel (updates, automaticLookupsLabel, "Automatic Lookups");
    addToggle (updates, checkForUpdateBox, checkboxLookAndFeel, 0);

    // Help
    auto& help = views[helpView];
    addLabel (help, documentationLabel, "Documentation and Support");
    for (auto* b : {&manualButton, &videoButton, &bugReportButton, &supportButton})
        addTextButton (help, *b, checkboxLookAndFeel);
    videoButton.setEnabled (true);

    // About
    auto& about = views[aboutView];
    // The view's title is the product name, drawn in its own style.
    addLabel (about, aboutTitle, productName);
    aboutTitle.setLookAndFeel (&titleLookAndFeel);
    juce::Path logoShape;
    logoShape.loadPathFromData (logoPathData, sizeof (logoPathData));
    logo.setShape (logoShape, true, true, false);
    about.addAndMakeVisible (logo);
    addTextButton (about, websiteButton, iconLookAndFeel);
    websiteButton.setButtonText (glyph (0xf0ac));
    websiteButton.setTooltip ("Quillon website");
    addTextButton (about, socialButton, iconLookAndFeel);
    socialButton.setButtonText (glyph (0xf09a));
    socialButton.setTooltip ("Quillon Facebook page");
    // Empty until updateInfoText writes the version, build and credits text.
    addTextField (about, aboutText, {}, true);
    aboutText.setIndents (4, 4);
    aboutText.setBorder (juce::BorderSize<int> (2));

    // Either may be null: readConfig, storeAaxFlag, refreshProductUpdateText, refreshMenuMarkers
    // and showAlert all check for that.
    manager = managerToUse;
    editor = editorToUse;

    // Each entry switches to its view through buttonClicked; its toggle state marks the selected
    // view.
    for (int i = 0; i < numViews; ++i)
    {
        auto& entry = navigationEntries[(size_t) i];
        entry.setLookAndFeel (&buttonLookAndFeel);
        entry.setButtonText (navLabels[i]);
        entry.setRepaintsOnMouseActivity (true);
        entry.addListener (this);
        addAndMakeVisible (entry);
    }

    // Hidden until refreshMenuMarkers learns that an update is available.
    addChildComponent (updateMarker);
    refreshMenuMarkers();

    addAndMakeVisible (contentArea);
    // A 500 ms timer; the destructor stops it first.
    startTimer (500);
    // Design size 460.5 by 360.5, scaled; the resize runs resized, which lays out every view.
    setSize (scaled (460.5f), scaled (360.5f));

    // Opens on the view the previous dialog showed.
    showView (lastSelectedView);
    checkWriteAccess();
}

SettingsOverlay::~SettingsOverlay()
{
    stopTimer();
    // The styles are members of this dialog and its bases: detach them before anything goes.
    const std::function<void (juce::Component&)> release = [&release] (juce::Component& c)
    {
        c.setLookAndFeel (nullptr);
        for (auto* child : c.getChildren())
            release (*child);
    };
    for (auto& view : views)
        release (view);
    // The entries are children of the dialog, not of a view, so they are released separately.
    for (auto& entry : navigationEntries)
        entry.setLookAndFeel (nullptr);
}

void SettingsOverlay::addLabel (juce::Component& view, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    // No border, so the text lines up with the view's left edge.
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setLookAndFeel (&buttonLookAndFeel);
    view.addAndMakeVisible (label);
}

void SettingsOverlay::addBar (juce::Component& view, juce::Slider& bar, double maximum, double resetValue,
                              const juce::String& suffix)
{
    bar.setLookAndFeel (&overlayLookAndFeel);
    bar.setSliderStyle (juce::Slider::LinearBarVertical);
    // Whole steps from 1 to maximum, so 1 to 200 for sensitivity and 1 to 100 for the framerate.
    bar.setRange (1.0, maximum, 1.0);
    // A double-click or an Alt-click returns it to resetValue.
    bar.setDoubleClickReturnValue (true, resetValue);
    bar.setTextValueSuffix (suffix);
    bar.setColour (juce::Label::outlineColourId, juce::Colour (0xff444444));
    // Moves reach sliderValueChanged.
    bar.addListener (this);
    view.addAndMakeVisible (bar);
}

void SettingsOverlay::addTextField (juce::Component& view, juce::TextEditor& field, const juce::String& text,
                                    bool scrollBars)
{
    field.setLookAndFeel (&textFieldLookAndFeel);
    // Read-only wrapped text without a caret or focus selection, used as a paragraph rather than
    // an input.
    field.setMultiLine (true, true);
    field.setReadOnly (true);
    field.setSelectAllWhenFocused (false);
    field.setBorder (juce::BorderSize<int> (0));
    field.setCaretVisible (false);
    field.setIndents (0, 0);
    field.setScrollbarsShown (scrollBars);
    // false: filling the field sends no change notification.
    field.setText (text, false);
    view.addAndMakeVisible (field);
}

void SettingsOverlay::addToggle (juce::Component& view, juce::ToggleButton& toggle, juce::LookAndFeel& style,
                                 int radioGroup)
{
    toggle.setLookAndFeel (&style);
    // A group of 0 means no group, so the call is skipped.
    if (radioGroup != 0)
        toggle.setRadioGroupId (radioGroup);
    toggle.addListener (this);
    view.addAndMakeVisible (toggle);
}

void SettingsOverlay::addTextButton (juce::Component& view, juce::TextButton& button, juce::LookAndFeel& style)
{
    button.setLookAndFeel (&style);
    button.addListener (this);
    view.addAndMakeVisible (button);
}

//==============================================================================
void SettingsOverlay::reset (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdate, bool,
                             float uiScale, int latency, double rate, bool highestQuality)
{
    const auto quiet = juce::dontSendNotification;
    // Any other slider mode leaves both toggles as they were.
    if (sliderMode == 0 || sliderMode == 1)
    {
        velocityButton.setToggleState (sliderMode == 0, quiet);
        linearButton.setToggleState (sliderMode == 1, quiet);
    }

    const std::pair<juce::ToggleButton*, float> scales[] = {
        {&scale100Button, 1.0f}, {&scale125Button, 1.25f}, {&scale150Button, 1.5f}, {&scale200Button, 2.0f}};
    for (const auto& [button, value] : scales)
        button->setToggleState (uiScale == value, quiet);

    // Increment mode 0 ticks the mouse toggle and unticks the box; any other value does the
    // opposite.
    mouseToggle.setToggleState (incrementMode == 0, quiet);
    invertButtonsBox.setToggleState (incrementMode != 0, quiet);
    dragSensitivitySlider.setValue ((double) mouseSensitivity, quiet);
    // One box stands for the lookup and its notification: the receiver writes both from it.
    checkForUpdateBox.setToggleState (checkForUpdate, quiet);
    highestQualityBox.setToggleState (highestQuality, quiet);

    // Stored before updateInfoText runs below, because it reads them.
    latencySamples = latency;
    sampleRate = rate;

    // The format flags come from the settings file's on_load section, where "1" means on; without
    // a manager both read as off.
    aaxStepModeBox.setToggleState (readConfig ("on_load", "AAX_stepped_force_old_behavior", "0") == "1", quiet);
    aaxPluginIdBox.setToggleState (readConfig ("on_load", "AAX_useLegacyPluginID", "0") == "1", quiet);

    updateInfoText();
    refreshProductUpdateText ({});
    refreshMenuMarkers();
}

void SettingsOverlay::reset (int sliderMode, int mouseSensitivity, bool checkForUpdate, bool updateNotification,
                             float uiScale, int latency, double rate, bool highestQuality)
{
    // Same as the full reset with increment mode 0, which ticks the mouse toggle on.
    reset (sliderMode, mouseSensitivity, 0, checkForUpdate, updateNotification, uiScale, latency, rate, highestQuality);
}

int SettingsOverlay::getSelectedSliderMode() const
{
    // Velocity reports 0 even when neither toggle is ticked.
    return linearButton.getToggleState() ? 1 : 0;
}

int SettingsOverlay::getSelectedSliderIncrementMode() const
{
    return mouseToggle.getToggleState() ? 1 : 0;
}

float SettingsOverlay::getSelectedScale() const
{
    // The first ticked of 1.25, 1.5 and 2.0 wins; with none ticked the result is 1.0.
    if (scale125Button.getToggleState())
        return 1.25f;
    if (scale150Button.getToggleState())
        return 1.5f;
    if (scale200Button.getToggleState())
        return 2.0f;
    return 1.0f;
}

int SettingsOverlay::getSelectedMouseSensitivity() const
{
    // Truncates the slider value; its step of 1 keeps it whole anyway.
    return (int) dragSensitivitySlider.getValue();
}

juce::String SettingsOverlay::readConfig (const char* section, const char* key, const juce::String& fallback) const
{
    // Starts as the fallback and stays so without a manager; otherwise getConfigValue is given the
    // variable to fill.
    juce::String value = fallback;
    if (manager != nullptr)
        manager->getConfigValue (section, key, value);
    return value;
}

//==============================================================================
void SettingsOverlay::refreshProductUpdateText (const juce::String& errorText)
{
    juce::String text;
    // An error takes precedence over the stored state and enables both buttons, so the user can
    // search again or go to the download page.
    if (errorText.isNotEmpty())
    {
        text = "Can't check update, " + errorText + "\n";
        checkUpdatesButton.setEnabled (true);
        downloadButton.setEnabled (true);
    }
    else
    {
        const auto version = readConfig ("last_update_check", "version", {});
        const auto time = readConfig ("last_update_check", "time", {});
        // With no stored version the text is left empty and both buttons keep their state.
        if (version.isEmpty())
        {
            // Nothing known yet: the buttons stay as they are.
        }
        else if (time.isEmpty())
        {
            text = "Haven't searched for updates yet";
            checkUpdatesButton.setEnabled (true);
            downloadButton.setEnabled (false);
        }
        else if (editor != nullptr && editor->isUpdateAvailable())
        {
            // The stored version is named in the message.
            text = "A product update is available!\nPlease download version " + version;
            checkUpdatesButton.setEnabled (true);
            downloadButton.setEnabled (true);
        }
        else
        {
            // The stored time is read as an integer, and VersionLookup turns it, with the current
            // clock, into how long ago the last search ran.
            text = "Product is up to date.\n" + VersionLookup::searchedAgoText (clock(), time.getLargeIntValue(), true);
            checkUpdatesButton.setEnabled (true);
            downloadButton.setEnabled (false);
        }
    }
    updateText.setText (text, false);
}

void SettingsOverlay::showUpdateSearchFailed()
{
    // Both buttons stay usable after a failed search.
    updateText.setText (VersionLookup::SEARCH_FAILED_TEXT, false);
    checkUpdatesButton.setEnabled (true);
    downloadButton.setEnabled (true);
}

void SettingsOverlay::updateInfoText()
{
    // Rebuilt on each reset, so the format name follows the wrapper type given to the constructor.
    aboutText.setText (juce::String ("** Beta 1 **\n\n") + "Version: " + QuillonAudioProcessor::productVersion + "\n" +
                           "Build date: " + BuildInfo::buildDate() + "\n" + "Format: " +
                           BuildInfo::formatName (wrapperType) + " 64bit (Intel)" + "\n\n" + credits() + "\n\n" + "\n",
                       false);

    // No rate yet (a host that never prepared) gives no time rather than an infinite one.
    const double ms = latencySamples >= 1 && sampleRate > 0.0 ? 1000.0 / sampleRate * latencySamples : 0.0;
    // The milliseconds are shown with three decimals.
    infoText.setText ("Plugin Latency: " + juce::String (latencySamples) + " samples (" + juce::String (ms, 3) +
                          " ms)\n\n" + "I/O Sample-Rate: " + juce::String (sampleRate) + " Hz",
                      false);
}

void SettingsOverlay::refreshMenuMarkers()
{
    if (editor == nullptr)
        return;
    // The editor refreshes its local update information before the marker asks whether an update
    // is available.
    editor->refreshLocalProductUpdateInfo();
    updateMarker.setVisible (editor->isUpdateAvailable());
}

void SettingsOverlay::asyncUrlResult (AsyncUrl*, const juce::String&)
{
    // Success and failure alike only refresh the marker.
    refreshMenuMarkers();
}

void SettingsOverlay::asyncUrlFault (AsyncUrl*, const juce::String&)
{
    refreshMenuMarkers();
}

//==============================================================================
void SettingsOverlay::showView (int index)
{
    // An index such as -1 or numViews is ignored, leaving the current view.
    if (index < 0 || index >= numViews)
        return;
    for (int j = 0; j < numViews; ++j)
        navigationEntries[(size_t) j].setToggleState (j == index, juce::dontSendNotification);
    // Every view is taken out and only the chosen one is put back, so the content area holds
    // exactly one view.
    for (auto& view : views)
        contentArea.removeChildComponent (&view);
    contentArea.addAndMakeVisible (views[(size_t) index]);
    currentView = index;
    // Stored in the static so the next dialog reopens here.
    lastSelectedView = index;
}

void SettingsOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    // Each button style draws at the new scale.
    checkboxLookAndFeel.scale = newScale;
    iconLookAndFeel.scale = newScale;
    titleLookAndFeel.scale = newScale;
    overlayLookAndFeel.scale = newScale;
    // The resize runs resized, which lays every view out again.
    setSize (scaled (460.5f), scaled (360.5f));
}

void SettingsOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
}

void SettingsOverlay::resized()
{
    WindowOverlay::resized();
    // The sensitivity value box sits below its bar at a scaled size.
    dragSensitivitySlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (50.5f), scaled (18.5f));

    int y = scaled (15.5f);
    for (int i = 0; i < numViews; ++i)
    {
        auto& entry = navigationEntries[(size_t) i];
        // Outside that format the entry gets empty bounds, which hides it, and the entries below
        // it move up one row.
        if (i == aaxView && ! isAax())
        {
            entry.setBounds ({});
            continue;
        }
        entry.setBounds (scaled (15.5f), y, scaled (100.5f), scaled (22.5f));
        if (i == updatesView)
            updateMarker.setBounds (scaled (66.5f), y + scaled (6.5f), scaled (10.5f), scaled (10.5f));
        // Rows advance by 23.5 for entries 22.5 high, leaving a one-unit gap.
        y += scaled (23.5f);
    }

    // The content fills the dialog to the right of the navigation column, less the margins.
    contentArea.setBounds (scaled (120.5f), scaled (15.5f), getWidth() - scaled (135.5f), getHeight() - scaled (20.5f));
    const int W = contentArea.getWidth(), H = contentArea.getHeight();
    layoutViews (W, H);
    // Every view, shown or not, gets the full content size, so switching views needs no new
    // layout.
    for (auto& view : views)
        view.setBounds (0, 0, W, H);
}

void SettingsOverlay::setFieldFont (juce::TextEditor& field)
{
    const auto font = FontManager::getRegularFont (14.0f * scale, false);
    field.setFont (font);
    // setFont affects only text added later; applyFontToAllText restyles the text already in the
    // field.
    field.applyFontToAllText (font);
}

void SettingsOverlay::layoutViews (int W, int H)
{
    // e is the step between sections, F the smaller step between a text and its control, and row
    // the height of a control; all positions are relative to the view.
    const int e = scaled (34.5f), F = scaled (24.5f), row = scaled (22.5f);

    // Sliders
    continuousDragLabel.setBounds (0, 0, W, row);
    velocityButton.setBounds (0, e, scaled (110.5f), row);
    linearButton.setBounds (velocityButton.getRight(), e, scaled (64.5f), row);
    dragSensitivityLabel.setBounds (0, 2 * e, W, row);
    dragSensitivitySlider.setBounds (0, 3 * e, scaled (60.5f), scaled (18.5f));
    mouseConfigurationLabel.setBounds (0, 4 * e, W, row);
    invertButtonsBox.setBounds (0, 5 * e, W, row);
    // The mouse toggle gets a taller box than the other rows, since it draws the mouse picture
    // with its labels.
    mouseToggle.setBounds (0, 6 * e, W / 2 + scaled (30.5f), scaled (56.5f));

    // Graphics
    scaleLabel.setBounds (0, 0, W, row);
    // The four scale choices are 28.5 apart; the framerate section starts one section step plus
    // 10.5 below the last.
    const int y1 = e + scaled (28.5f), y2 = y1 + scaled (28.5f), y3 = y2 + scaled (28.5f);
    const int y4 = y3 + e + scaled (10.5f);
    scale100Button.setBounds (0, e, W, row);
    scale125Button.setBounds (0, y1, W, row);
    scale150Button.setBounds (0, y2, W, row);
    scale200Button.setBounds (0, y3, W, row);
    framerateLabel.setBounds (0, y4, W, row);
    framerateSlider.setBounds (0, y4 + e, scaled (60.5f), row);

    // Processing
    processingLabel.setBounds (0, 0, W, row);
    infoText.setBounds (0, e, W, scaled (45.5f));
    highestQualityBox.setBounds (0, e + scaled (55.5f), W, row);

    // AAX Config: laid out only where the view is reachable.
    if (isAax())
    {
        aaxLabel.setBounds (0, 0, W, row);
        aaxIntroText.setBounds (0, e, W, scaled (35.5f));
        aaxStepModeText.setBounds (0, 2 * e + F, W, scaled (35.5f));
        aaxStepModeBox.setBounds (0, 3 * e + F, W, row);
        aaxPluginIdText.setBounds (0, 4 * e + F, W, scaled (35.5f));
        aaxPluginIdBox.setBounds (0, 5 * e + F, W, row);
        for (auto* field : {&aaxIntroText, &aaxStepModeText, &aaxPluginIdText})
            setFieldFont (*field);
    }

    // Local Data
    localDataLabel.setBounds (0, 0, W, row);
    // The delete and folder icons sit side by side at the right end of the title row.
    deleteButton.setBounds (W - scaled (56.5f), 0, scaled (26.5f), row);
    openFolderButton.setBounds (W - scaled (28.5f), 0, scaled (26.5f), row);
    localDataText.setBounds (0, e, W, scaled (85.5f));
    // X is the top of the export section, below the 85.5-high description; Y is the top of the
    // export button.
    const int X = e + scaled (98.5f);
    exportLabel.setBounds (0, X, scaled (240.5f), row);
    exportText.setBounds (0, X + F, W, scaled (30.5f));
    const int Y = X + F + scaled (35.5f);
    exportButton.setBounds (0, Y, W - scaled (100.5f), row);
    importLabel.setBounds (0, Y + e, W, row);
    importText.setBounds (0, Y + e + F, W, scaled (30.5f));
    importButton.setBounds (0, Y + e + F + scaled (35.5f), W, row);

    // Updates
    const int afterText = e + scaled (45.5f);
    productUpdatesLabel.setBounds (0, 0, W, row);
    updateText.setBounds (0, e, W, scaled (35.5f));
    checkUpdatesButton.setBounds (0, afterText, W, row);
    downloadButton.setBounds (0, afterText + F, W, row);
    automaticLookupsLabel.setBounds (0, e + afterText + F, W, row);
    checkForUpdateBox.setBounds (0, e + afterText + 2 * F, W, row);

    // Help
    documentationLabel.setBounds (0, 0, W, row);
    manualButton.setBounds (0, e, W, row);
    videoButton.setBounds (0, e + F, W, row);
    bugReportButton.setBounds (0, 2 * e + F, W, row);
    supportButton.setBounds (0, 2 * e + 2 * F, W, row);

    // About
    aboutTitle.setBounds (scaled (32.5f), 1, W - scaled (84.5f), row);
    // The logo sits at the top left, with the title starting just to its right.
    logo.setBounds (0, 0, scaled (26.5f), scaled (25.5f));
    websiteButton.setBounds (W - scaled (56.5f), 0, scaled (26.5f), row);
    socialButton.setBounds (W - scaled (28.5f), 0, scaled (26.5f), row);
    const int aboutTop = F + scaled (10.5f);
    // The about text runs from below the title row to 5 units past the view's bottom edge.
    aboutText.setBounds (0, aboutTop, W, H - aboutTop + 5);
    aboutText.setScrollBarThickness (scaled (8.5f));

    // Fonts are set on every layout because their size follows the scale.
    for (auto* field : {&infoText, &localDataText, &exportText, &importText, &updateText, &aboutText})
        setFieldFont (*field);
}

//==============================================================================
void SettingsOverlay::buttonClicked (juce::Button* button)
{
    // The base class handles its own buttons first.
    WindowOverlay::buttonClicked (button);

    // A navigation click only switches the view.
    for (int i = 0; i < numViews; ++i)
        if (button == &navigationEntries[(size_t) i])
        {
            showView (i);
            return;
        }

    // Turning one radio toggle on turns the other off with a click message of its own; the
    // choice is reported once, for the toggle that came on.
    if (button->getRadioGroupId() != 0 && ! button->getToggleState())
        return;

    if (button == &velocityButton || button == &linearButton)
    {
        // The message names the change only; the new value stays in the controls for the receiver
        // to read back.
        sendActionMessage ("changeSettings_sliderMode");
        repaint();
    }
    else if (button == &mouseToggle || button == &invertButtonsBox)
    {
        // The two always show opposite states: the tick box swaps what the mouse icon shows.
        if (button == &mouseToggle)
            invertButtonsBox.setToggleState (! mouseToggle.getToggleState(), juce::dontSendNotification);
        else
            mouseToggle.setToggleState (! invertButtonsBox.getToggleState(), juce::dontSendNotification);
        sendActionMessage ("changeSettings_sliderIncrementMode");
        repaint();
    }
    else if (button == &scale100Button || button == &scale125Button || button == &scale150Button ||
             button == &scale200Button)
        sendActionMessage ("changeSettings_scale");
    else if (button == &highestQualityBox)
        sendActionMessage ("changeSettings_useHighestQualityRendering");
    else if (button == &checkForUpdateBox)
    {
        sendActionMessage ("changeSettings_checkForUpdate");
        repaint();
    }
    else if (button == &checkUpdatesButton)
    {
        // Shown until refreshProductUpdateText or showUpdateSearchFailed replaces it with the
        // result.
        updateText.setText ("Searching...", false);
        sendActionMessage ("infoOverlay_checkForUpdate");
    }
    else if (button == &aaxStepModeBox)
    {
        const bool on = aaxStepModeBox.getToggleState();
        // The flag is stored first; the user then gets either the confirmation or a "not saved"
        // alert.
        confirmFlag (storeAaxFlag ("AAX_stepped_force_old_behavior", on),
                     "Old step mode is now " + onOff (on) + ". Please reload the affected session.");
    }
    else if (button == &aaxPluginIdBox)
    {
        const bool on = aaxPluginIdBox.getToggleState();
        // The flag is stored before the cache file is removed, and the removal happens whether or
        // not the storing succeeded.
        const auto stored = storeAaxFlag ("AAX_useLegacyPluginID", on);
        // The host's cache of installed plug-ins still holds the old ID; it rebuilds it on start.
        const auto cache = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                               .getChildFile ("Avid")
                               .getChildFile ("Pro Tools")
                               .getChildFile ("InstalledAAXPlugIns");
        // Only an existing file is deleted.
        if (cache.existsAsFile())
            cache.deleteFile();
        confirmFlag (stored, "Legacy Plugin ID support is now " + onOff (on) +
                                 ". Please restart Pro Tools and reload the affected session.");
    }
    else if (button == &manualButton || button == &websiteButton)
    {
        // Only these two addresses are checked for being well formed before they are opened.
        const juce::URL url (button == &manualButton ? manualAddress : productAddress);
        if (url.isWellFormed())
            launch (url);
    }
    else if (button == &socialButton)
        launch (juce::URL (socialAddress));
    else if (button == &bugReportButton)
        launch (juce::URL (bugReportAddress));
    else if (button == &downloadButton)
        launch (juce::URL (productAddress));
    else if (button == &videoButton)
        launch (juce::URL (videoAddress));
    else if (button == &supportButton)
        launch (juce::URL::createWithoutParsing (juce::String ("mailto:") + supportMailAddress +
                                                 "?subject=Technical%20support%20for%20" +
                                                 juce::URL::addEscapeChars (productName, true, true)));
    else if (button == &exportButton)
        exportLocalData();
    else if (button == &importButton)
        importLocalData();
    else if (button == &deleteButton)
        deleteLocalData();
    else if (button == &openFolderButton)
        openLocalDataFolder();
}

void SettingsOverlay::sliderValueChanged (juce::Slider* slider)
{
    // Sent on every value change, including each step while dragging.
    if (slider == &dragSensitivitySlider)
        sendActionMessage ("changeSettings_mouseSensitivity");
}

void SettingsOverlay::launch (const juce::URL& url) const
{
    // launchUrl is an optional hook; without one, nothing opens.
    if (launchUrl)
        launchUrl (url);
}

juce::Result SettingsOverlay::storeAaxFlag (const char* key, bool on)
{
    // Without a manager the failure carries a message that the "not saved" alert can show.
    if (manager == nullptr)
        return juce::Result::fail ("There is no settings file to store it in");
    return manager->setConfigValue ("on_load", key, on ? "1" : "0");
}

void SettingsOverlay::confirmFlag (const juce::Result& stored, const juce::String& message)
{
    if (stored.failed())
        showAlert (ProductAlert::settingNotSaved (stored, this));
    else // owned by no component: it outlives the dialog
        showAlert ({"Flag updated", message, "Ok", nullptr});
}

void SettingsOverlay::showAlert (const ProductAlert& alert)
{
    // Goes through the editor when there is one, otherwise into this dialog's own message boxes.
    if (editor != nullptr)
        editor->showAlert (alert);
    else
        alert.showIn (boxes);
}

#pragma once

#include "editor/AsyncUrl.h"
#include "editor/ProductAddresses.h"
#include "editor/SliderSave.h"
#include "lookandfeel/LfTextEditor.h"
#include "lookandfeel/LookAndFeelOverlayCheckbox.h"
#include "lookandfeel/LookAndFeelOverlaySymbol.h"
#include "overlays/LocalDataActions.h"
#include "overlays/SettingsOverlayEditor.h"
#include "overlays/WindowOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

class UberParamManager;

/** A toggle drawn as a computer mouse between the words "Continuous" and "Stepped": on puts
    "Continuous" on the left (the left button drags continuously), off swaps the two. */
class MouseToggleButton : public juce::ToggleButton
{
public:
    MouseToggleButton();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override {}

private:
    juce::Path mouse;
};

/** A small blue disc with an exclamation mark, shown beside a navigation entry that needs the
    user's attention. */
class MenuMarker : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
    void resized() override {}
};

/** The editor base's older settings dialog: a column of navigation entries on the left and one of
    eight views beside it (Sliders, Graphics, Processing, AAX Config, Local Data, Updates, Help,
    About).

    Mouse, scale, rendering and lookup choices are not applied here: each is reported to the editor
    as an action string, and the editor reads the chosen values back through the getters. Links,
    the local data folder, the two AAX flags and the update text are handled by the dialog itself.
    Questions, file choosers and alerts are asynchronous. Message thread only. */
class SettingsOverlay : public WindowOverlay,
                        public juce::Slider::Listener,
                        public juce::TextEditor::Listener,
                        public juce::ComboBox::Listener,
                        public juce::Timer,
                        public AsyncUrl::Listener
{
public:
    /** The view numbers, in the order of the navigation column. */
    enum View
    {
        slidersView = 0,
        graphicsView,
        processingView,
        aaxView,
        localDataView,
        updatesView,
        helpView,
        aboutView,
        numViews
    };

    /** The navigation entries' texts, by view number. */
    static const juce::String navLabels[numViews];
    /** The view last shown by any dialog of the process; a new dialog opens on it. */
    static int lastSelectedView;

    /** Builds every view, opens on `lastSelectedView` and finally checks that the settings folder
        can be written. editor and manager are not owned and must outlive the dialog. */
    SettingsOverlay (const juce::String& title, juce::AudioProcessor::WrapperType wrapperType,
                     UberParamManager* manager, SettingsOverlayEditor* editor);
    ~SettingsOverlay() override;

    /** Loads the current settings into the controls without sending any action string:
        sliderMode 0 velocity, 1 linear (others keep the radio state); incrementMode 0 shows
        continuous dragging on the left button; a uiScale other than 1, 1.25, 1.5 or 2 leaves
        every scale toggle off. Rewrites the info, About and update texts and the update marker. */
    void reset (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdate, bool updateNotification,
                float uiScale, int latencySamples, double sampleRate, bool highestQuality);
    /** The same with incrementMode 0. */
    void reset (int sliderMode, int mouseSensitivity, bool checkForUpdate, bool updateNotification, float uiScale,
                int latencySamples, double sampleRate, bool highestQuality);

    /** 1 when "Linear" is on, else 0. */
    int getSelectedSliderMode() const;
    /** 1 when the mouse toggle is on (continuous dragging on the left button), else 0. */
    int getSelectedSliderIncrementMode() const;
    /** 1.25, 1.5 or 2 for those toggles, else 1. */
    float getSelectedScale() const;
    /** The drag-sensitivity slider's value, truncated. */
    int getSelectedMouseSensitivity() const;

    /** Rewrites the update status from the stored lookup reply and the clock, or shows errorText
        when it is not empty; enables or disables the two update buttons to match. */
    void refreshProductUpdateText (const juce::String& errorText);
    /** Ends a search whose reply was no version: says so and enables the two update buttons, as
        an error does. */
    void showUpdateSearchFailed();
    /** Rewrites the Processing info (latency and rate) and the About text (version, build, format). */
    void updateInfoText();
    /** Shows view index (0 to 7) and marks its navigation entry; every dialog opens on it next. */
    void showView (int index);
    /** Asks the editor to compare the stored version again and shows the update marker when it
        names a newer one. */
    void refreshMenuMarkers();

    void setScale (float newScale) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void timerCallback() override {}
    void asyncUrlResult (AsyncUrl*, const juce::String&) override;
    void asyncUrlFault (AsyncUrl*, const juce::String&) override;

    /** Runs the editor's save of the drag sensitivity now, or once when the drag of the bar
        ends; a failure is told once. */
    void saveSensitivity (SliderSave::Save save) { sensitivitySaves.changed (std::move (save)); }

    int getCurrentView() const noexcept { return currentView; }
    juce::ToggleButton& getNavigationEntry (int index) { return navigationEntries[(size_t) index]; }
    juce::Component& getView (int index) { return views[(size_t) index]; }
    juce::Viewport& getContentArea() noexcept { return contentArea; }
    MenuMarker& getUpdateMarker() noexcept { return updateMarker; }
    /** The Local Data view's operations, with their replaceable questions, choosers and alerts. */
    LocalDataActions& getLocalDataActions() noexcept { return localData; }

    //==============================================================================
    // Replaceable for tests: the wall clock (milliseconds since 1970) and the browser launch.

    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };
    std::function<void (const juce::URL&)> launchUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    /** Addresses the links open. */
    static constexpr const char* manualAddress = ProductAddresses::manual;
    static constexpr const char* productAddress = ProductAddresses::productPage;
    static constexpr const char* bugReportAddress = ProductAddresses::bugReport;
    static constexpr const char* socialAddress = ProductAddresses::socialPage;
    static constexpr const char* videoAddress = "https://quillon.example/kx-orvel-video-tutorial/";
    static constexpr const char* supportMailAddress = "support@quillon.example";

    //==============================================================================
    // Look-and-feels of the dialog's own controls.

    LfTextEditor textFieldLookAndFeel;
    LookAndFeelOverlayCheckbox checkboxLookAndFeel;
    LookAndFeelOverlaySymbol iconLookAndFeel;

    //==============================================================================
    // The controls of the eight views.

    // Sliders
    juce::Label continuousDragLabel, dragSensitivityLabel, mouseConfigurationLabel;
    juce::ToggleButton velocityButton{"Velocity"}, linearButton{"Linear"};
    juce::Slider dragSensitivitySlider;
    juce::ToggleButton invertButtonsBox{"Invert Left/Right Buttons"};
    MouseToggleButton mouseToggle;

    // Graphics
    juce::Label scaleLabel, framerateLabel;
    juce::ToggleButton scale100Button{"100%"}, scale125Button{"125%"}, scale150Button{"150%"}, scale200Button{"200%"};
    juce::Slider framerateSlider;

    // Processing
    juce::Label processingLabel;
    juce::TextEditor infoText;
    juce::ToggleButton highestQualityBox{"Highest quality rendering"};

    // AAX Config
    juce::Label aaxLabel;
    juce::TextEditor aaxIntroText, aaxStepModeText, aaxPluginIdText;
    juce::ToggleButton aaxStepModeBox{"Force old step mode"};
    juce::ToggleButton aaxPluginIdBox{"Force legacy plugin ID compatibility"};

    // Local Data
    juce::Label localDataLabel, exportLabel, importLabel;
    juce::TextButton deleteButton, openFolderButton;
    juce::TextEditor localDataText, exportText, importText;
    juce::TextButton exportButton{"Export Zip"}, importButton{"Import Zip"};

    // Updates
    juce::Label productUpdatesLabel, automaticLookupsLabel;
    juce::TextEditor updateText;
    juce::TextButton checkUpdatesButton{"Check for updates"}, downloadButton{"Download latest version"};
    juce::ToggleButton checkForUpdateBox{"Check for updates (once per day)"};

    // Help
    juce::Label documentationLabel;
    juce::TextButton manualButton{"User manual"}, videoButton{"Official video tutorial"};
    juce::TextButton bugReportButton{"Report a bug"}, supportButton{"Support"};

    // About
    juce::Label aboutTitle;
    juce::ShapeButton logo{{}, juce::Colours::black, juce::Colours::black, juce::Colours::black};
    juce::TextButton websiteButton, socialButton;
    juce::TextEditor aboutText;

protected:
    juce::Point<float> getDesignSize() const override { return {460.5f, 360.5f}; }

private:
    void addLabel (juce::Component& view, juce::Label& label, const juce::String& text);
    /** A value bar from 1 to maximum in whole steps, with a text suffix. */
    void addBar (juce::Component& view, juce::Slider& bar, double maximum, double resetValue,
                 const juce::String& suffix);
    void addTextField (juce::Component& view, juce::TextEditor& field, const juce::String& text, bool scrollBars);
    void addToggle (juce::Component& view, juce::ToggleButton& toggle, juce::LookAndFeel& style, int radioGroup);
    void addTextButton (juce::Component& view, juce::TextButton& button, juce::LookAndFeel& style);
    void layoutViews (int W, int H);
    void setFieldFont (juce::TextEditor& field);
    void launch (const juce::URL& url) const;
    juce::Result storeAaxFlag (const char* key, bool on);
    /** A flag's confirmation once it was stored, or why it could not be. */
    void confirmFlag (const juce::Result& stored, const juce::String& message);
    /** Through the editor when there is one. */
    void showAlert (const ProductAlert& alert);
    juce::String readConfig (const char* section, const char* key, const juce::String& fallback) const;
    bool isAax() const noexcept { return wrapperType == juce::AudioProcessor::wrapperType_AAX; }

    // The local data folder's operations (SettingsOverlay_LocalData.cpp).
    void exportLocalData();
    void importLocalData();
    void deleteLocalData();
    void openLocalDataFolder();
    /** The constructor's last step: makes sure the settings folder can be written. */
    void checkWriteAccess();

    SettingsOverlayEditor* editor = nullptr;
    int latencySamples = 0;
    double sampleRate = 44100.0;
    juce::AudioProcessor::WrapperType wrapperType;
    UberParamManager* manager = nullptr;
    SliderSave sensitivitySaves;

    juce::Viewport contentArea;
    std::array<juce::Component, numViews> views;
    std::array<juce::ToggleButton, numViews> navigationEntries;
    MenuMarker updateMarker;
    int currentView = 0;
    LocalDataActions localData{*this};
    /** The alerts of a dialog shown without an editor; they close with it. */
    OwnedMessageBoxes boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};

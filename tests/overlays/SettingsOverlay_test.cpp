// The older settings dialog on its own: layout at the four scales, the navigation column with and
// without the AAX view, loading settings with reset, the getters, the update, info and About texts
// against a stored lookup and an injected clock, the links and the AAX flags.

#include "overlays/SettingsOverlay.h"

#include "editor/BuildInfo.h"

#include "../processor/ProcessorFixture.h"
#include "FileSizeLimit.h"
#include "OverlayTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** The editor's side of the update marker: whether the stored reply names a newer version. */
struct UpdateState : SettingsOverlayEditor
{
    // Counts the dialog's requests to compare versions again; tests check that the count grows.
    void refreshLocalProductUpdateInfo() override { ++refreshes; }
    bool isUpdateAvailable() const override { return available; }
    // Each alert is recorded and also shown through `boxes`, so tests can check both the data and
    // the window.
    void showAlert (const ProductAlert& alert) override
    {
        alerts.push_back (alert);
        alert.showIn (boxes);
    }

    std::vector<ProductAlert> alerts;
    OwnedMessageBoxes boxes;

    bool available = false;
    int refreshes = 0;
};

// Returns the first alert window on the desktop, or nullptr.
juce::AlertWindow* findAlert()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* a = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            return a;
    return nullptr;
}

// At most 20 rounds, so a window that will not close cannot hang the teardown.
void dismissAlerts()
{
    for (int i = 0; i < 20 && findAlert() != nullptr; ++i)
    {
        findAlert()->exitModalState (0);
        pump (10);
    }
}

// Returns the first Viewport child's scroll bar thickness, or -1 when the field has none, so the
// comparison fails visibly.
int scrollBarThickness (juce::TextEditor& field)
{
    for (auto* child : field.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport->getScrollBarThickness();
    return -1;
}

/** A real processor's configuration store over a temporary settings folder, and the dialog under
    test with a log of what it sends. */
struct OldSettings : SettingsFolderTest
{
    // Starts each test on the first view, since a dialog opens on the view the last one showed.
    OldSettings() { SettingsOverlay::lastSelectedView = 0; }
    // The dialog is destroyed before leftover alerts are dismissed.
    ~OldSettings() override
    {
        dialog.reset();
        dismissAlerts();
    }

    // Assigning the new dialog destroys the previous one only after the new one is built.
    SettingsOverlay& make (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
    {
        dialog = std::make_unique<SettingsOverlay> ("SETTINGS", type, &store(), &updates);
        dialog->addActionListener (&log);
        // The same log listens to action strings and change broadcasts alike.
        dialog->addChangeListener (&log);
        // Links are recorded as text rather than opened.
        dialog->launchUrl = [this] (const juce::URL& url) { launched.add (url.toString (true)); };
        return *dialog;
    }

    /** Loads typical settings: velocity, 100 %, continuous on the left button, 64 samples at 48 kHz. */
    void resetTypical (float uiScale = 1.0f) { dialog->reset (0, 100, 0, false, false, uiScale, 64, 48000.0, false); }

    UberParamManager& store() { return processor.getUberParamManager(); }
    // Writes the stored lookup's version and time into the "last_update_check" section.
    void storeLookup (const juce::String& version, const juce::String& time)
    {
        store().setConfigValue ("last_update_check", "version", version);
        store().setConfigValue ("last_update_check", "time", time);
    }
    // Returns an empty String when the key is missing, which tests rely on for flags that were
    // never stored.
    juce::String config (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        store().getConfigValue (section, key, value);
        return value;
    }

    // The processor is declared before the dialog, so it outlives it.
    OrvelProcessor processor;
    UpdateState updates;
    MessageLog log;
    juce::StringArray launched;
    std::unique_ptr<SettingsOverlay> dialog;
};

constexpr juce::int64 now = 1780000000000; // a fixed wall clock, milliseconds since 1970
} // namespace

//==============================================================================
TEST_F (OldSettings, LayoutFollowsTheScale)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> size, updatesEntry, marker, content, mouseToggle, importButton, aboutText, framerate;
    };
    // e = S(34.5) and F = S(24.5): 34 and 24 at 1, 43 and 30 at 1.25, 51 and 36 at 1.5, 69 and 49 at 2.
    const Case cases[] = {
        {1.0f,
         {0, 0, 460, 360},
         {15, 107, 100, 22},
         {66, 113, 10, 10},
         {120, 15, 325, 340},
         {0, 204, 192, 56},
         {0, 284, 325, 22},
         {0, 34, 325, 311},
         {0, 196, 60, 22}},
        {1.25f,
         {0, 0, 575, 450},
         {19, 135, 125, 28},
         {83, 143, 13, 13},
         {150, 19, 406, 425},
         {0, 258, 241, 70},
         {0, 357, 406, 28},
         {0, 43, 406, 387},
         {0, 247, 75, 28}},
        {1.5f,
         {0, 0, 690, 540},
         {23, 163, 150, 33},
         {99, 172, 15, 15},
         {180, 23, 487, 510},
         {0, 306, 288, 84},
         {0, 427, 487, 33},
         {0, 51, 487, 464},
         {0, 294, 90, 33}},
        {2.0f,
         {0, 0, 921, 721},
         {31, 219, 201, 45},
         {133, 232, 21, 21},
         {241, 31, 650, 680},
         {0, 414, 386, 113},
         {0, 575, 650, 45},
         {0, 70, 650, 615},
         {0, 399, 121, 45}},
    };
    // A fresh dialog is made for each scale, so no case inherits the previous one's layout.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        auto& d = make();
        d.setScale (c.scale);
        EXPECT_EQ (d.getLocalBounds(), c.size);
        EXPECT_EQ (d.getNavigationEntry (SettingsOverlay::updatesView).getBounds(), c.updatesEntry);
        EXPECT_EQ (d.getUpdateMarker().getBounds(), c.marker);
        EXPECT_EQ (d.getContentArea().getBounds(), c.content);
        // Every view fills the content area, placed at its origin.
        for (int v = 0; v < SettingsOverlay::numViews; ++v)
            EXPECT_EQ (d.getView (v).getBounds(), c.content.withZeroOrigin()) << v;
        EXPECT_EQ (d.mouseToggle.getBounds(), c.mouseToggle);
        EXPECT_EQ (d.importButton.getBounds(), c.importButton);
        EXPECT_EQ (d.aboutText.getBounds(), c.aboutText);
        EXPECT_EQ (d.framerateSlider.getBounds(), c.framerate);
        // Sizes are truncated after scaling. At 1.25, 50.5 × 1.25 = 63.125 gives 63; at 1.5, 18.5
        // × 1.5 = 27.75 gives 27.
        EXPECT_EQ (d.dragSensitivitySlider.getTextBoxWidth(), (int) (50.5f * c.scale));
        EXPECT_EQ (d.dragSensitivitySlider.getTextBoxHeight(), (int) (18.5f * c.scale));
        EXPECT_EQ (scrollBarThickness (d.aboutText), (int) (8.5f * c.scale));
        EXPECT_FLOAT_EQ (d.updateText.getFont().getHeight(), 14.0f * c.scale);
        // The checkbox and icon look-and-feels follow the scale; the text-field one stays at 1 at
        // every scale.
        EXPECT_FLOAT_EQ (d.checkboxLookAndFeel.scale, c.scale);
        EXPECT_FLOAT_EQ (d.iconLookAndFeel.scale, c.scale);
        EXPECT_FLOAT_EQ (d.textFieldLookAndFeel.scale, 1.0f);
    }
}

TEST_F (OldSettings, EveryViewPlacesEachControlByItsRowAtOneAndOneAndAQuarter)
{
    // Content 325 x 340 at 1 (e = 34, F = 24, rows 22) and 406 x 425 at 1.25 (e = 43, F = 30, rows 28).
    using R = juce::Rectangle<int>;
    // Each case pairs a control with its bounds inside its view at one scale.
    struct Case
    {
        float scale;
        std::vector<std::pair<juce::Component*, R>> controls;
    };
    // Made with the AAX wrapper type, so that view's controls are placed too.
    auto& d = make (juce::AudioProcessor::wrapperType_AAX);
    const Case cases[] = {
        {1.0f,
         {// Sliders
          {&d.continuousDragLabel, {0, 0, 325, 22}},
          {&d.velocityButton, {0, 34, 110, 22}},
          {&d.linearButton, {110, 34, 64, 22}},
          {&d.dragSensitivityLabel, {0, 68, 325, 22}},
          {&d.dragSensitivitySlider, {0, 102, 60, 18}},
          {&d.mouseConfigurationLabel, {0, 136, 325, 22}},
          {&d.invertButtonsBox, {0, 170, 325, 22}},
          {&d.mouseToggle, {0, 204, 192, 56}},
          // Graphics
          {&d.scaleLabel, {0, 0, 325, 22}},
          {&d.scale100Button, {0, 34, 325, 22}},
          {&d.scale125Button, {0, 62, 325, 22}},
          {&d.scale150Button, {0, 90, 325, 22}},
          {&d.scale200Button, {0, 118, 325, 22}},
          {&d.framerateLabel, {0, 162, 325, 22}},
          {&d.framerateSlider, {0, 196, 60, 22}},
          // Processing
          {&d.processingLabel, {0, 0, 325, 22}},
          {&d.infoText, {0, 34, 325, 45}},
          {&d.highestQualityBox, {0, 89, 325, 22}},
          // AAX Config
          {&d.aaxLabel, {0, 0, 325, 22}},
          {&d.aaxIntroText, {0, 34, 325, 35}},
          {&d.aaxStepModeText, {0, 92, 325, 35}},
          {&d.aaxStepModeBox, {0, 126, 325, 22}},
          {&d.aaxPluginIdText, {0, 160, 325, 35}},
          {&d.aaxPluginIdBox, {0, 194, 325, 22}},
          // Local Data
          {&d.localDataLabel, {0, 0, 325, 22}},
          {&d.deleteButton, {269, 0, 26, 22}},
          {&d.openFolderButton, {297, 0, 26, 22}},
          {&d.localDataText, {0, 34, 325, 85}},
          {&d.exportLabel, {0, 132, 240, 22}},
          {&d.exportText, {0, 156, 325, 30}},
          {&d.exportButton, {0, 191, 225, 22}},
          {&d.importLabel, {0, 225, 325, 22}},
          {&d.importText, {0, 249, 325, 30}},
          {&d.importButton, {0, 284, 325, 22}},
          // Updates
          {&d.productUpdatesLabel, {0, 0, 325, 22}},
          {&d.updateText, {0, 34, 325, 35}},
          {&d.checkUpdatesButton, {0, 79, 325, 22}},
          {&d.downloadButton, {0, 103, 325, 22}},
          {&d.automaticLookupsLabel, {0, 137, 325, 22}},
          {&d.checkForUpdateBox, {0, 161, 325, 22}},
          // Help
          {&d.documentationLabel, {0, 0, 325, 22}},
          {&d.manualButton, {0, 34, 325, 22}},
          {&d.videoButton, {0, 58, 325, 22}},
          {&d.bugReportButton, {0, 92, 325, 22}},
          {&d.supportButton, {0, 116, 325, 22}},
          // About
          {&d.aboutTitle, {32, 1, 241, 22}},
          {&d.logo, {0, 0, 26, 25}},
          {&d.websiteButton, {269, 0, 26, 22}},
          {&d.socialButton, {297, 0, 26, 22}},
          {&d.aboutText, {0, 34, 325, 311}}}},
        {1.25f,
         {// Sliders
          {&d.continuousDragLabel, {0, 0, 406, 28}},
          {&d.velocityButton, {0, 43, 138, 28}},
          {&d.linearButton, {138, 43, 80, 28}},
          {&d.dragSensitivityLabel, {0, 86, 406, 28}},
          {&d.dragSensitivitySlider, {0, 129, 75, 23}},
          {&d.mouseConfigurationLabel, {0, 172, 406, 28}},
          {&d.invertButtonsBox, {0, 215, 406, 28}},
          {&d.mouseToggle, {0, 258, 241, 70}},
          // Graphics
          {&d.scaleLabel, {0, 0, 406, 28}},
          {&d.scale100Button, {0, 43, 406, 28}},
          {&d.scale125Button, {0, 78, 406, 28}},
          {&d.scale150Button, {0, 113, 406, 28}},
          {&d.scale200Button, {0, 148, 406, 28}},
          {&d.framerateLabel, {0, 204, 406, 28}},
          {&d.framerateSlider, {0, 247, 75, 28}},
          // Processing
          {&d.processingLabel, {0, 0, 406, 28}},
          {&d.infoText, {0, 43, 406, 56}},
          {&d.highestQualityBox, {0, 112, 406, 28}},
          // AAX Config
          {&d.aaxLabel, {0, 0, 406, 28}},
          {&d.aaxIntroText, {0, 43, 406, 44}},
          {&d.aaxStepModeText, {0, 116, 406, 44}},
          {&d.aaxStepModeBox, {0, 159, 406, 28}},
          {&d.aaxPluginIdText, {0, 202, 406, 44}},
          {&d.aaxPluginIdBox, {0, 245, 406, 28}},
          // Local Data
          {&d.localDataLabel, {0, 0, 406, 28}},
          {&d.deleteButton, {336, 0, 33, 28}},
          {&d.openFolderButton, {371, 0, 33, 28}},
          {&d.localDataText, {0, 43, 406, 106}},
          {&d.exportLabel, {0, 166, 300, 28}},
          {&d.exportText, {0, 196, 406, 38}},
          {&d.exportButton, {0, 240, 281, 28}},
          {&d.importLabel, {0, 283, 406, 28}},
          {&d.importText, {0, 313, 406, 38}},
          {&d.importButton, {0, 357, 406, 28}},
          // Updates
          {&d.productUpdatesLabel, {0, 0, 406, 28}},
          {&d.updateText, {0, 43, 406, 44}},
          {&d.checkUpdatesButton, {0, 99, 406, 28}},
          {&d.downloadButton, {0, 129, 406, 28}},
          {&d.automaticLookupsLabel, {0, 172, 406, 28}},
          {&d.checkForUpdateBox, {0, 202, 406, 28}},
          // Help
          {&d.documentationLabel, {0, 0, 406, 28}},
          {&d.manualButton, {0, 43, 406, 28}},
          {&d.videoButton, {0, 73, 406, 28}},
          {&d.bugReportButton, {0, 116, 406, 28}},
          {&d.supportButton, {0, 146, 406, 28}},
          // About
          {&d.aboutTitle, {40, 1, 301, 28}},
          {&d.logo, {0, 0, 33, 31}},
          {&d.websiteButton, {336, 0, 33, 28}},
          {&d.socialButton, {371, 0, 33, 28}},
          {&d.aboutText, {0, 43, 406, 387}}}},
    };
    // The same dialog is re-laid out at each scale.
    for (const auto& c : cases)
    {
        d.setScale (c.scale);
        for (int v = 0; v < SettingsOverlay::numViews; ++v)
        {
            // Each view, as a click on its entry shows it, holds its controls at their rows' bounds.
            d.getNavigationEntry (v).triggerClick();
            // Lets the click's asynchronous work finish before the view is checked.
            pump (10);
            ASSERT_EQ (d.getCurrentView(), v);
            auto& view = d.getView (v);
            // The shown view is placed in the content area.
            ASSERT_EQ (view.getParentComponent(), &d.getContentArea());
            // Only the controls whose parent is this view are checked, so one table serves every
            // view.
            for (const auto& [control, bounds] : c.controls)
                if (control->getParentComponent() == &view)
                {
                    SCOPED_TRACE (juce::String (c.scale) + " " + SettingsOverlay::navLabels[v] + " " +
                                  control->getName() + "/" + control->getTitle());
                    EXPECT_EQ (control->getBounds(), bounds);
                    EXPECT_TRUE (control->isVisible());
                }
        }
        // Counts every child of every view, shown or not.
        int placed = 0;
        for (int v = 0; v < SettingsOverlay::numViews; ++v)
            placed += d.getView (v).getNumChildComponents();
        // If the count differs from the table size, a control is missing from the table or listed
        // twice.
        EXPECT_EQ (placed, (int) c.controls.size()) << "every control of every view is in the table";
    }
}

TEST_F (OldSettings, NavigationColumnLeavesNoGapWithoutTheAaxView)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        int aaxEntryY, updatesEntryY;
        bool aaxControlsPlaced;
    };
    // Without the AAX view, its entry has empty bounds and the updates entry sits at 107. With it,
    // the updates entry moves down by 23, to 130.
    const Case cases[] = {
        {juce::AudioProcessor::wrapperType_VST3, -1, 107, false},
        {juce::AudioProcessor::wrapperType_Standalone, -1, 107, false},
        {juce::AudioProcessor::wrapperType_AAX, 84, 130, true},
    };
    for (const auto& c : cases)
    {
        auto& d = make (c.type);
        auto& aax = d.getNavigationEntry (SettingsOverlay::aaxView);
        const auto expected =
            c.aaxEntryY < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (15, c.aaxEntryY, 100, 22);
        EXPECT_EQ (aax.getBounds(), expected);
        EXPECT_EQ (d.getNavigationEntry (SettingsOverlay::updatesView).getY(), c.updatesEntryY);
        // The update marker always sits 6 pixels below the top of the updates entry.
        EXPECT_EQ (d.getUpdateMarker().getY(), c.updatesEntryY + 6);
        // The AAX controls are placed only when their view exists.
        EXPECT_EQ (! d.aaxPluginIdBox.getBounds().isEmpty(), c.aaxControlsPlaced);
        if (c.aaxControlsPlaced)
        {
            EXPECT_EQ (d.aaxPluginIdBox.getBounds(), juce::Rectangle<int> (0, 194, 325, 22)); // 5e + F
        }
    }
}

TEST_F (OldSettings, ShowViewSwitchesTheContentAndTheNextDialogOpensOnIt)
{
    {
        auto& first = make();
        // A new dialog opens on the sliders view.
        EXPECT_EQ (first.getCurrentView(), SettingsOverlay::slidersView);
        first.showView (SettingsOverlay::updatesView);
        // Switching views removes the previous view from the content area.
        EXPECT_EQ (first.getContentArea().getIndexOfChildComponent (&first.getView (SettingsOverlay::slidersView)), -1);
        EXPECT_EQ (first.getView (SettingsOverlay::updatesView).getParentComponent(), &first.getContentArea());
        // The first dialog is destroyed before the next one is made.
        dialog.reset();
    }
    auto& next = make();
    // The next dialog opens on the view the last one showed.
    EXPECT_EQ (next.getCurrentView(), SettingsOverlay::updatesView);
    for (int i = 0; i < SettingsOverlay::numViews; ++i)
        EXPECT_EQ (next.getNavigationEntry (i).getToggleState(), i == SettingsOverlay::updatesView) << i;
    // The shown view is the content area's last child, so it is drawn on top.
    EXPECT_EQ (next.getContentArea().getIndexOfChildComponent (&next.getView (SettingsOverlay::updatesView)),
               next.getContentArea().getNumChildComponents() - 1);
    EXPECT_TRUE (next.getView (SettingsOverlay::updatesView).isVisible());
    pump (30);
    // Showing views sends nothing to the listeners.
    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ");
}

//==============================================================================
TEST_F (OldSettings, ResetLoadsEverySettingWithoutSendingAnything)
{
    auto& d = make();
    // Linear mode, sensitivity 57 and scale 1.25 are loaded, with most options switched on.
    d.reset (1, 57, 1, true, false, 1.25f, 0, 44100.0, true);
    EXPECT_TRUE (d.linearButton.getToggleState());
    EXPECT_FALSE (d.velocityButton.getToggleState());
    EXPECT_EQ (d.getSelectedSliderMode(), 1);
    EXPECT_EQ (d.getSelectedMouseSensitivity(), 57);
    EXPECT_FLOAT_EQ (d.getSelectedScale(), 1.25f);
    // The mouse toggle shows the opposite of the invert box.
    EXPECT_FALSE (d.mouseToggle.getToggleState());
    EXPECT_TRUE (d.invertButtonsBox.getToggleState());
    EXPECT_EQ (d.getSelectedSliderIncrementMode(), 0);
    EXPECT_TRUE (d.checkForUpdateBox.getToggleState());
    EXPECT_TRUE (d.highestQualityBox.getToggleState());

    // A slider mode other than 0 or 1 keeps the radio state; an odd scale leaves every toggle off.
    d.reset (2, 100, 0, false, true, 1.1f, 0, 44100.0, false);
    // Linear stays selected from the previous reset.
    EXPECT_TRUE (d.linearButton.getToggleState());
    for (auto* b : {&d.scale100Button, &d.scale125Button, &d.scale150Button, &d.scale200Button})
        EXPECT_FALSE (b->getToggleState()) << b->getButtonText();
    // With no scale toggle on, the selected scale is reported as 1.0.
    EXPECT_FLOAT_EQ (d.getSelectedScale(), 1.0f);
    EXPECT_TRUE (d.mouseToggle.getToggleState());
    EXPECT_FALSE (d.invertButtonsBox.getToggleState());
    EXPECT_FALSE (d.checkForUpdateBox.getToggleState()) << "the notification flag is not the lookup box";

    d.reset (0, 100, 0, false, false, 2.0f, 0, 44100.0, false);
    // A slider mode of 0 selects velocity.
    EXPECT_TRUE (d.velocityButton.getToggleState());
    EXPECT_FLOAT_EQ (d.getSelectedScale(), 2.0f);

    pump (30);
    // Loading settings sends no action or change message.
    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ");
}

TEST_F (OldSettings, ResetReadsTheAaxFlagsFromTheProductSettings)
{
    struct Case
    {
        const char* stepped;
        const char* legacy;
        bool steppedOn, legacyOn;
    };
    // The cases run in order, and the stored values persist from one case to the next. The first
    // case finds nothing stored. Only "1" turns a flag on: "yes" and "true" leave it off.
    const Case cases[] = {{nullptr, nullptr, false, false},
                          {"1", "0", true, false},
                          {"0", "1", false, true},
                          {"yes", "true", false, false}};
    for (const auto& c : cases)
    {
        // A null value writes nothing, so this case sees only what is already stored.
        if (c.stepped != nullptr)
        {
            store().setConfigValue ("on_load", "AAX_stepped_force_old_behavior", c.stepped);
            store().setConfigValue ("on_load", "AAX_useLegacyPluginID", c.legacy);
        }
        // A new AAX dialog per case reads the flags afresh when it is reset.
        auto& d = make (juce::AudioProcessor::wrapperType_AAX);
        resetTypical();
        EXPECT_EQ (d.aaxStepModeBox.getToggleState(), c.steppedOn);
        EXPECT_EQ (d.aaxPluginIdBox.getToggleState(), c.legacyOn);
    }
}

//==============================================================================
TEST_F (OldSettings, UpdateTextNamesTheTimeSinceTheLastLookup)
{
    struct Case
    {
        const char* what;
        juce::String stored;
        const char* sentence;
    };
    // Gives the stored time for a lookup made `ms` milliseconds before the fixed clock.
    const auto ago = [] (juce::int64 ms) { return juce::String (now - ms); };
    // The 90-minute case stores now − 5,400,000 and reads "1 hour(s)": whole hours are not rounded
    // up. The case of 59 minutes and 59 seconds stays under an hour and reads "59 minute(s)". Half
    // a second reads "1 second(s)", while 0.3 seconds and any future time read "just a moment".
    const Case cases[] = {
        {"30 days", ago (30LL * 86400000), "Searched for updates 30 day(s) ago."},
        {"one day", ago (86400000), "Searched for updates 1 day(s) ago."},
        {"90 minutes", ago (90LL * 60000), "Searched for updates 1 hour(s) ago."},
        {"59 minutes", ago (59LL * 60000 + 59000), "Searched for updates 59 minute(s) ago."},
        {"40 seconds", ago (40000), "Searched for updates 40 second(s) ago."},
        {"half a second rounds up", ago (500), "Searched for updates 1 second(s) ago."},
        {"0.3 seconds", ago (300), "Searched for updates just a moment ago."},
        {"in the future", ago (-3600000), "Searched for updates just a moment ago."},
        // A damaged stored time, beyond what a difference or a count of days in int can hold.
        {"far in the past", "-9223372036854775807", "Searched for updates 106752011769 day(s) ago."},
        {"far in the future", "9223372036854775807", "Searched for updates just a moment ago."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Rewritten for each case before a new dialog is made.
        storeLookup ("1.0.4", c.stored);
        auto& d = make();
        // The injected clock replaces the wall clock, so the differences are exact.
        d.clock = [] { return now; };
        // An empty error string means the text is built from the stored lookup.
        d.refreshProductUpdateText ({});
        EXPECT_EQ (d.updateText.getText(), juce::String ("Product is up to date.\n") + c.sentence);
        // When the product is up to date, only the check button is enabled.
        EXPECT_TRUE (d.checkUpdatesButton.isEnabled());
        EXPECT_FALSE (d.downloadButton.isEnabled());
    }
}

TEST_F (OldSettings, UpdateTextForEachStateOfTheStoredLookup)
{
    auto& d = make();
    d.clock = [] { return now; };

    // Nothing stored: no text, the buttons as they were.
    d.downloadButton.setEnabled (false);
    // With nothing stored, the text is empty and the buttons are left as they were.
    d.refreshProductUpdateText ({});
    EXPECT_EQ (d.updateText.getText(), "");
    EXPECT_TRUE (d.checkUpdatesButton.isEnabled());
    EXPECT_FALSE (d.downloadButton.isEnabled());

    // A version without a time counts as never having searched.
    store().setConfigValue ("last_update_check", "version", "1.0.4");
    d.downloadButton.setEnabled (true);
    d.refreshProductUpdateText ({});
    // Without a stored time, the text says that no search has been made yet.
    EXPECT_EQ (d.updateText.getText(), "Haven't searched for updates yet");
    EXPECT_FALSE (d.downloadButton.isEnabled());

    // A newer version, as the editor reports it, names that version and enables the download
    // button.
    storeLookup ("1.2.0", juce::String (now - 5000));
    updates.available = true;
    d.refreshProductUpdateText ({});
    EXPECT_EQ (d.updateText.getText(), "A product update is available!\nPlease download version 1.2.0");
    EXPECT_TRUE (d.downloadButton.isEnabled());

    // An error wins over everything stored, and offers both buttons even with nothing known.
    updates.available = false;
    // Both buttons are disabled first, to show that the error enables them.
    d.downloadButton.setEnabled (false);
    d.checkUpdatesButton.setEnabled (false);
    // The error text is appended after "Can't check update, ".
    d.refreshProductUpdateText ("http error status: 503");
    EXPECT_EQ (d.updateText.getText(), "Can't check update, http error status: 503\n");
    EXPECT_TRUE (d.checkUpdatesButton.isEnabled());
    EXPECT_TRUE (d.downloadButton.isEnabled());
}

TEST_F (OldSettings, UpdateMarkerFollowsTheEditorsComparison)
{
    updates.available = true;
    // Building the dialog already asks the editor to compare versions.
    auto& d = make();
    EXPECT_GE (updates.refreshes, 1);
    EXPECT_TRUE (d.getUpdateMarker().isVisible());

    updates.available = false;
    const int before = updates.refreshes;
    // Loading settings compares again before the marker is shown.
    resetTypical();
    EXPECT_GT (updates.refreshes, before) << "compared again before the marker is shown";
    EXPECT_FALSE (d.getUpdateMarker().isVisible());

    // A fetch's answer of either kind only compares again.
    updates.available = true;
    // An error from the fetch only compares again; the marker follows whatever the editor now
    // reports.
    d.asyncUrlFault (nullptr, "404");
    EXPECT_TRUE (d.getUpdateMarker().isVisible());
    updates.available = false;
    // A result from the fetch does the same. The returned version itself is not shown.
    d.asyncUrlResult (nullptr, "9.9.9");
    EXPECT_FALSE (d.getUpdateMarker().isVisible());
    // Neither kind of answer writes the update text.
    EXPECT_EQ (d.updateText.getText(), "");
}

//==============================================================================
TEST_F (OldSettings, InfoTextGivesLatencyInSamplesAndMillisecondsAndTheRate)
{
    struct Case
    {
        int latency;
        double rate;
        const char* text;
    };
    // Milliseconds are latency / rate × 1000 with three decimals: 64 / 48000 × 1000 = 1.333. A
    // negative latency or a zero rate shows 0.000.
    const Case cases[] = {
        {0, 44100.0, "Plugin Latency: 0 samples (0.000 ms)\n\nI/O Sample-Rate: 44100 Hz"},
        {64, 48000.0, "Plugin Latency: 64 samples (1.333 ms)\n\nI/O Sample-Rate: 48000 Hz"},
        {-5, 96000.0, "Plugin Latency: -5 samples (0.000 ms)\n\nI/O Sample-Rate: 96000 Hz"},
        {64, 0.0, "Plugin Latency: 64 samples (0.000 ms)\n\nI/O Sample-Rate: 0 Hz"},
    };
    // One dialog is reset for each case.
    auto& d = make();
    for (const auto& c : cases)
    {
        d.reset (0, 100, 0, false, false, 1.0f, c.latency, c.rate, false);
        // The latency and rate passed to reset fill the info text.
        EXPECT_EQ (d.infoText.getText(), c.text);
    }
}

TEST_F (OldSettings, AboutTextNamesVersionBuildAndFormat)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        const char* formatLine;
    };
    // The format line names VST3 or AAX; a standalone build names only the architecture.
    const Case cases[] = {
        {juce::AudioProcessor::wrapperType_VST3, "Format:  VST3 64bit (Intel)\n"},
        {juce::AudioProcessor::wrapperType_AAX, "Format:  AAX 64bit (Intel)\n"},
        {juce::AudioProcessor::wrapperType_Standalone, "Format:  64bit (Intel)\n"},
    };
    for (const auto& c : cases)
    {
        auto& d = make (c.type);
        resetTypical();
        const auto text = d.aboutText.getText();
        // The text starts with a beta banner, then the version and the build date.
        EXPECT_TRUE (text.startsWith ("** Beta 1 **\n\nVersion: 1.0.4\nBuild date: ")) << text;
        EXPECT_TRUE (text.contains (juce::String ("\n") + c.formatLine + "\n")) << text;
        // The text ends with three newlines.
        EXPECT_TRUE (text.endsWith ("\n\n\n")) << text;
        // The build date as "Mmm dd yyyy, hh:mm:ss" (or "Mmm d yyyy, ..." early in a month).
        const auto date =
            text.fromFirstOccurrenceOf ("Build date: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
        // Month, day, year and time, with the day written as one or two digits.
        EXPECT_TRUE (date.matchesWildcard ("??? * ????, ??:??:??", false)) << date;
        // A single-digit day is written without a padding space.
        EXPECT_FALSE (date.contains ("  ")) << date;
        // The date must match BuildInfo::buildDate() exactly.
        EXPECT_EQ (date, BuildInfo::buildDate()) << "the same build date as the settings dialog's About text";
    }
    // The About title is set as the dialog is made, not by reset.
    EXPECT_EQ (dialog->aboutTitle.getText(), "Orvel");
}

//==============================================================================
TEST_F (OldSettings, LinksOpenTheirAddresses)
{
    auto& d = make();
    // Two buttons open the same product address; the support button opens a mailto address with a
    // subject.
    const std::pair<juce::Button*, juce::String> cases[] = {
        {&d.manualButton, SettingsOverlay::manualAddress},
        {&d.websiteButton, SettingsOverlay::productAddress},
        {&d.socialButton, SettingsOverlay::socialAddress},
        {&d.bugReportButton, SettingsOverlay::bugReportAddress},
        {&d.downloadButton, SettingsOverlay::productAddress},
        {&d.videoButton, SettingsOverlay::videoAddress},
        {&d.supportButton, "mailto:support@quillon.example?subject=Technical%20support%20for%20Orvel"},
    };
    for (const auto& [button, address] : cases)
    {
        launched.clear();
        // Enabled first, since a disabled button would ignore the click.
        button->setEnabled (true);
        button->triggerClick();
        pump (20);
        // Each click launches its address once.
        EXPECT_EQ (launched, juce::StringArray (address)) << button->getButtonText();
    }
    // Links send no action or change message.
    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ");
}

//==============================================================================
TEST_F (OldSettings, AaxFlagsAreStoredAndConfirmed)
{
    // A file in the user's application data folder, with a neighbouring file next to it.
    const auto cache = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Avid/Pro Tools/InstalledAAXPlugIns");
    const auto neighbour = cache.getSiblingFile ("Other");
    ASSERT_TRUE (cache.create());
    ASSERT_TRUE (neighbour.create());

    // The AAX wrapper type makes the flag boxes available.
    auto& d = make (juce::AudioProcessor::wrapperType_AAX);
    resetTypical();
    struct Case
    {
        juce::ToggleButton* box;
        const char* key;
        const char* value;
        const char* message;
    };
    // Each box is clicked twice: first it switches on and stores "1", then off and stores "0".
    const Case cases[] = {
        {&d.aaxStepModeBox, "AAX_stepped_force_old_behavior", "1",
         "Old step mode is now active. Please reload the affected session."},
        {&d.aaxStepModeBox, "AAX_stepped_force_old_behavior", "0",
         "Old step mode is now inactive. Please reload the affected session."},
        {&d.aaxPluginIdBox, "AAX_useLegacyPluginID", "1",
         "Legacy Plugin ID support is now active. Please restart Pro Tools and reload the affected session."},
        {&d.aaxPluginIdBox, "AAX_useLegacyPluginID", "0",
         "Legacy Plugin ID support is now inactive. Please restart Pro Tools and reload the affected session."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        c.box->triggerClick();
        // Set inside the pump's condition, so it points to the window once one appears.
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (alert = findAlert()) != nullptr; }));
        EXPECT_EQ (alert->getName(), "Flag updated");
        // The alert describes itself as its title and its message.
        EXPECT_EQ (alert->getDescription(), juce::String ("Flag updated. ") + c.message);
        // The setting is checked only after the confirmation is closed.
        alert->triggerButtonClick ("Ok");
        ASSERT_TRUE (pumpUntil ([] { return findAlert() == nullptr; }));
        // The stored value follows the box's new state.
        EXPECT_EQ (config ("on_load", c.key), c.value);
    }
    // Switching a flag removes the cache file.
    EXPECT_FALSE (cache.exists()) << "the host's plug-in cache is removed";
    EXPECT_TRUE (neighbour.existsAsFile()) << "and nothing else in its folder";
    // Removes the folder the test created.
    juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Avid").deleteRecursively();

    // The configuration file itself holds them.
    const auto xml = juce::parseXML (settingsFile ("Orvel.conf"));
    // The flags are read back from the configuration file itself, not from the store.
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("on_load"), nullptr);
    // The last change stored "0".
    EXPECT_EQ (xml->getChildByName ("on_load")->getStringAttribute ("AAX_useLegacyPluginID"), "0");
    // Flag changes send no action or change message.
    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ");
}

// "Flag updated" says the flag is stored: where it could not be, the user is told that instead.
TEST_F (OldSettings, AnAaxFlagThatCannotBeStoredIsNotConfirmed)
{
    // Every flag change in this test fails to save.
    auto& d = make (juce::AudioProcessor::wrapperType_AAX);
    resetTypical();
    for (auto* box : {&d.aaxStepModeBox, &d.aaxPluginIdBox})
    {
        SCOPED_TRACE (box->getButtonText());
        updates.alerts.clear();
        {
            // Held during the click and its pump so the write fails, then lifted before the alert
            // is looked for.
            FileSizeLimit limit (16); // Orvel.conf is longer
            ASSERT_TRUE (limit.ok);
            box->triggerClick();
            pump (20);
        }
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (alert = findAlert()) != nullptr; }));
        // The failure goes through the editor's showAlert exactly once.
        ASSERT_EQ (updates.alerts.size(), 1u);
        EXPECT_EQ (updates.alerts[0].title, "Setting not saved");
        EXPECT_EQ (updates.alerts[0].message, "The setting could not be saved: File too large.");
        // The alert is owned by the dialog.
        EXPECT_EQ (updates.alerts[0].owner, dialog.get());
        EXPECT_EQ (alert->getName(), "Setting not saved") << "the box shown is that one, not \"Flag updated\"";
        alert->triggerButtonClick ("Ok");
        ASSERT_TRUE (pumpUntil ([] { return findAlert() == nullptr; }));
    }
    // Neither flag was stored.
    EXPECT_EQ (config ("on_load", "AAX_stepped_force_old_behavior"), "");
    EXPECT_EQ (config ("on_load", "AAX_useLegacyPluginID"), "");
}

//==============================================================================
TEST_F (OldSettings, EachControlSendsItsActionStringOnce)
{
    auto& d = make();
    resetTypical();
    struct Case
    {
        juce::Button* control;
        const char* action;
    };
    // Two controls share each of the first two actions; each control is expected to send its
    // action once per click.
    const Case cases[] = {
        {&d.linearButton, "changeSettings_sliderMode"},
        {&d.velocityButton, "changeSettings_sliderMode"},
        {&d.mouseToggle, "changeSettings_sliderIncrementMode"},
        {&d.invertButtonsBox, "changeSettings_sliderIncrementMode"},
        {&d.scale150Button, "changeSettings_scale"},
        {&d.highestQualityBox, "changeSettings_useHighestQualityRendering"},
        {&d.checkForUpdateBox, "changeSettings_checkForUpdate"},
        {&d.checkUpdatesButton, "infoOverlay_checkForUpdate"},
    };
    for (const auto& c : cases)
    {
        // Cleared before each control, so each event list holds that control's messages only.
        log.events.clear();
        c.control->triggerClick();
        pump (30);
        // Exactly one event, so a control that sent twice would fail.
        EXPECT_EQ (log.events, juce::StringArray (c.action)) << c.control->getButtonText();
    }
    // The check button leaves the update text at "Searching...".
    EXPECT_EQ (d.updateText.getText(), "Searching...");
    // scale150Button was clicked, so 1.5 is selected.
    EXPECT_FLOAT_EQ (d.getSelectedScale(), 1.5f);
    EXPECT_FALSE (d.scale100Button.getToggleState()) << "the scales are one radio group";

    // The mouse toggle and the tick box always show opposite states.
    for (auto* b : {static_cast<juce::Button*> (&d.mouseToggle), static_cast<juce::Button*> (&d.invertButtonsBox)})
        for (int i = 0; i < 2; ++i)
        {
            // Each button is clicked twice, flipping its state and back.
            b->triggerClick();
            pump (10);
            EXPECT_NE (d.mouseToggle.getToggleState(), d.invertButtonsBox.getToggleState());
            // An increment mode of 1 means the mouse toggle is on.
            EXPECT_EQ (d.getSelectedSliderIncrementMode(), d.mouseToggle.getToggleState() ? 1 : 0);
        }

    // The sensitivity slider reports every change of its value, and only changes.
    log.events.clear();
    // Going from 100 to 57 and then to 58 each change the value; the second 58 changes nothing, so
    // two messages are expected.
    for (const double v : {57.0, 58.0, 58.0})
        d.dragSensitivitySlider.setValue (v, juce::sendNotificationSync);
    pump (30);
    EXPECT_EQ (log.events, juce::StringArray ({"changeSettings_mouseSensitivity", "changeSettings_mouseSensitivity"}));
    // The sensitivity is reported as a whole number.
    EXPECT_EQ (d.getSelectedMouseSensitivity(), 58);

    // Navigation sends nothing.
    log.events.clear();
    // Switching views sends no action or change message.
    d.getNavigationEntry (SettingsOverlay::aboutView).triggerClick();
    pump (30);
    EXPECT_EQ (d.getCurrentView(), SettingsOverlay::aboutView);
    EXPECT_TRUE (log.events.isEmpty());
}

//==============================================================================
namespace
{
/** The toggle as it paints itself, on a transparent image. */
juce::Image paintToggle (MouseToggleButton& toggle, bool on)
{
    // The toggle is drawn at a fixed 200 × 56, which the pixel limits in the paint tests assume.
    toggle.setSize (200, 56);
    // The state is set without notification, so no action is sent.
    toggle.setToggleState (on, juce::dontSendNotification);
    auto image = blankImage (200, 56);
    juce::Graphics g (image);
    // paintButton is called directly, drawing neither hover nor pressed state.
    toggle.paintButton (g, false, false);
    return image;
}

// Nearly opaque and nearly black counts as label ink.
bool isLabelInk (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getBrightness() < 0.05f;
}
// Nearly opaque and within 6 of the given icon colour counts as icon ink.
bool isIconInk (juce::Colour c)
{
    return c.getAlpha() > 200 && near (c.withAlpha (1.0f), juce::Colour (0xff202020), 6);
}
} // namespace

TEST (MouseToggleButtonPaint, LabelsSwapSidesAroundTheCentredMouse)
{
    MouseToggleButton toggle;
    // Both states are drawn with the same toggle.
    for (const bool on : {true, false})
    {
        SCOPED_TRACE (on);
        const auto image = paintToggle (toggle, on);
        // Below the labels' baseline only the icon draws.
        const auto icon = inkBounds (image.getClippedImage ({0, 24, 200, 32}), isIconInk).translated (0, 24);
        // The icon must leave ink below the labels.
        ASSERT_FALSE (icon.isEmpty());
        // The icon stays between 40 and 160 and is centred on 100 within 2 pixels.
        EXPECT_GE (icon.getX(), 40);
        EXPECT_LE (icon.getRight(), 160);
        EXPECT_NEAR (icon.getCentreX(), 100, 2);
        EXPECT_EQ (icon.getBottom(), 56) << "the icon fills the height";

        // Labels end at 0.3 × width on the left and start at 0.7 × width on the right, with their
        // baseline at a third of the height.
        const auto left = inkBounds (image.getClippedImage ({0, 0, 70, 56}), isLabelInk);
        // The right-hand region starts at 130, so the bounds are moved back by 130 to give
        // whole-image coordinates.
        const auto right = inkBounds (image.getClippedImage ({130, 0, 70, 56}), isLabelInk).translated (130, 0);
        ASSERT_FALSE (left.isEmpty());
        ASSERT_FALSE (right.isEmpty());
        // Each label is allowed one pixel past its limit: 0.3 × 200 = 60 and 0.7 × 200 = 140.
        EXPECT_LE (left.getRight(), 61);
        EXPECT_GE (right.getX(), 140);
        // 56 / 3 is 18 in integer division, so the labels end no lower than 19.
        EXPECT_LE (left.getBottom(), 56 / 3 + 1);
        EXPECT_LE (right.getBottom(), 56 / 3 + 1);
        // "Continuous" is the wider word: it is on the left while the toggle is on.
        EXPECT_EQ (left.getWidth() > right.getWidth(), on);
    }
}

// The marker is drawn at 13 × 13 on a transparent image.
TEST (MenuMarkerPaint, BlueDiscWithAWhiteMark)
{
    MenuMarker marker;
    marker.setSize (13, 13);
    auto image = blankImage (13, 13);
    {
        // The Graphics object is scoped, so drawing is finished before any pixel is read.
        juce::Graphics g (image);
        marker.paint (g);
    }
    // A transparent corner shows the marker is round.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "round, not square";
    // Points left and right of centre have the disc's colour, within a tolerance of 8.
    EXPECT_TRUE (near (image.getPixelAt (2, 6), juce::Colour (0xff0084f2), 8));
    EXPECT_TRUE (near (image.getPixelAt (10, 6), juce::Colour (0xff0084f2), 8));
    // Whatever is drawn in white forms the mark.
    const auto white = inkBounds (image, isWhite);
    ASSERT_FALSE (white.isEmpty());
    // The mark is centred on the middle column, within 1 pixel.
    EXPECT_NEAR (white.getCentreX(), 6, 1);
    EXPECT_GT (white.getHeight(), white.getWidth()) << "an upright exclamation mark";
}

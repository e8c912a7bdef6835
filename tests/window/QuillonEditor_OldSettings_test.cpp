// The older settings dialog as the editor base opens it from its settings toggle: loaded with the
// real settings, driven by clicks in its window, its action strings carried out into "global.conf"
// and "Orvel.conf", ignored while another dialog is open, and the version lookup's outcome shown in
// its update text (against a version server inside the test).

#include "../editor/LoopbackHttpServer.h"
#include "EditorFixture.h"
#include "EditorTestKit.h"
#include "FileReplacements.h"
#include "SaveAlerts.h"
#include "SettingsFiles.h"
#include "overlays/SettingsOverlay.h"
#include "overlays/SharePresetOverlay.h"

using namespace orvel::test;

namespace
{
// A constant time returned by the editor's clock, so any text derived from the time does not
// change from run to run.
constexpr juce::int64 fixedNow = 1800000000000;

// The first AlertWindow among the desktop's top-level components, or null when there is none.
juce::AlertWindow* findAlert()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* a = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            return a;
    return nullptr;
}

// Fixture for the settings dialog. The version lookup goes to a loopback server that returns
// `reply`, the clock is fixed, URL launches are recorded, and the editor is placed on the desktop
// so that clicks reach real components.
struct OldSettingsDialog : public EditorTest
{
    OldSettingsDialog()
    {
        usePrivateDisplay();
        // The reopened dialog starts on the last view left open, so this shared static is reset to
        // keep one test's navigation out of the next.
        SettingsOverlay::lastSelectedView = 0;
        editor = openEditor();
        editor->getVersionLookup().setEndpoint (server.url (""));
        editor->setClock ([] { return fixedNow; });
        editor->launchUrl = [this] (const juce::URL& url) { launched.add (url.toString (true)); };
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->setTopLeftPosition (200, 200);
        editor->tick (5); // past the start-up curtain, as the user sees it
    }
    // After the editor is gone, up to 20 leftover alert windows are dismissed, pumping between
    // dismissals, so none outlives the test.
    ~OldSettingsDialog() override
    {
        editor.reset();
        for (int i = 0; i < 20 && findAlert() != nullptr; ++i)
        {
            findAlert()->exitModalState (0);
            runMessageLoopFor (10);
        }
    }

    /** Clicks the settings toggle; the dialog it opened, or null. */
    SettingsOverlay* open()
    {
        clickOn (editor->settingsButton);
        return current();
    }

    SettingsOverlay* current() { return dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay()); }

    /** Clicks a control of the dialog, after its view's navigation entry. */
    void click (SettingsOverlay& d, int view, juce::Component& control)
    {
        clickOn (d.getNavigationEntry (view));
        ASSERT_TRUE (control.isShowing());
        clickOn (control);
        runMessageLoopFor (30);
    }

    void setGlobal (int index, int value)
    {
        auto* p = processor->getGlobalParams()[index];
        // The logical value is converted to the normalized form before it is set. For example, a
        // sensitivity of 57 goes through logicalToNormalized.
        p->setNormalizedValue (p->logicalToNormalized (value), true, 0xffff);
    }

    // The server's answer. Tests change it before each lookup. Its default body matches the
    // version the about text shows, so a default lookup finds no update.
    HttpReply reply{200, "1.0.4", {}};
    // Declared after `reply`, so `reply` is constructed before the server that reads it on every
    // request, whatever the path.
    LoopbackHttpServer server{[this] (const juce::String&) { return reply; }};
    std::unique_ptr<TestEditor> editor;
    juce::StringArray launched;
};
} // namespace

// Slider, sensitivity and update settings are put in the global parameters, the increment and
// rendering choices in the config, and the dialog must show them all when it opens.
TEST_F (OldSettingsDialog, SettingsToggleOpensItLoadedWithTheCurrentSettings)
{
    setGlobal (QuillonAudioProcessor::sliderMode, 1);
    setGlobal (QuillonAudioProcessor::mouseSensitivity, 57);
    setGlobal (QuillonAudioProcessor::checkForUpdate, 1);
    store().setConfigValue ("sliderIncrement", "mode", "1");
    store().setConfigValue ("rendering", "always_highest_quality", "yes");
    // Preparing at 48000 Hz gives the processor a latency and a sample rate for the info text.
    processor->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor->isAlwaysHighestQuality());
    const int latency = processor->getLatencySamples();
    ASSERT_GT (latency, 0);

    auto* opened = open();
    ASSERT_NE (opened, nullptr);
    auto& d = *opened;
    ASSERT_NE (editor->getDialog(), nullptr);
    EXPECT_EQ (d.getTitle(), "SETTINGS");
    EXPECT_EQ (editor->getDialog()->getName(), "SETTINGS");
    EXPECT_TRUE (editor->getDialog()->isCurrentlyModal());
    EXPECT_EQ (d.getWidth(), 460);
    EXPECT_EQ (d.getHeight(), 360);
    EXPECT_EQ (editor->getDialog()->getBounds().getCentre().x, editor->getScreenBounds().getCentre().x);

    EXPECT_EQ (d.getSelectedSliderMode(), 1);
    EXPECT_EQ (d.getSelectedMouseSensitivity(), 57);
    // Increment mode "1" shows as the invert box on and the mouse toggle off.
    EXPECT_TRUE (d.invertButtonsBox.getToggleState());
    EXPECT_FALSE (d.mouseToggle.getToggleState());
    EXPECT_TRUE (d.checkForUpdateBox.getToggleState());
    EXPECT_TRUE (d.highestQualityBox.getToggleState());
    EXPECT_TRUE (d.scale100Button.getToggleState());
    // For example, a latency of 480 samples gives 1000 / 48000 × 480 = 10, shown as "10.000"
    // because of the three decimals.
    const double ms = 1000.0 / 48000.0 * latency;
    EXPECT_EQ (d.infoText.getText(), "Plugin Latency: " + juce::String (latency) + " samples (" + juce::String (ms, 3) +
                                         " ms)\n\nI/O Sample-Rate: 48000 Hz");
    EXPECT_TRUE (d.aboutText.getText().contains ("\nVersion: 1.0.4\n"));
    // The first lookup's bookkeeping stored the built-in version without a time.
    EXPECT_EQ (d.updateText.getText(), "Haven't searched for updates yet");
    EXPECT_FALSE (d.downloadButton.isEnabled());
}

// The dialog's size follows the editor's scale, and changes when a scale button inside it is
// clicked: 460 × 360 at 100% becomes 575 × 450 at 125%.
TEST_F (OldSettingsDialog, OpensAtTheEditorsScaleAndFollowsAScaleClickedInIt)
{
    editor->setScale (1.25f);
    auto* opened = open();
    ASSERT_NE (opened, nullptr);
    auto& d = *opened;
    EXPECT_EQ (d.getWidth(), 575);
    EXPECT_EQ (d.getHeight(), 450);
    EXPECT_TRUE (d.scale125Button.getToggleState());
    EXPECT_EQ (d.getNavigationEntry (SettingsOverlay::updatesView).getY(), 135);

    click (d, SettingsOverlay::graphicsView, d.scale100Button);
    EXPECT_FLOAT_EQ (editor->scale, 1.0f);
    EXPECT_EQ (productConfOnDisk ("ui_scale", "scale"), "1.00");
    ASSERT_EQ (current(), &d) << "the dialog stays open";
    EXPECT_EQ (d.getWidth(), 460);
    EXPECT_EQ (d.getHeight(), 360);
    EXPECT_EQ (d.getNavigationEntry (SettingsOverlay::updatesView).getY(), 107);

    click (d, SettingsOverlay::graphicsView, d.scale200Button);
    EXPECT_FLOAT_EQ (editor->scale, 2.0f);
    EXPECT_EQ (d.getWidth(), 921);
    EXPECT_EQ (d.getHeight(), 721);
}

// The rows run in order on one open dialog, so each row builds on the state left by the one
// before. The mouse toggle and invert box alternate, and the update box is switched on and then
// off again.
TEST_F (OldSettingsDialog, ClicksAreStoredWhereEveryInstanceReadsThem)
{
    auto* opened = open();
    ASSERT_NE (opened, nullptr);
    auto& d = *opened;
    struct Case
    {
        const char* what;
        int view;
        juce::Component* control;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Linear", SettingsOverlay::slidersView, &d.linearButton,
         [&] { EXPECT_EQ (globalConfOnDisk ("sliderMode"), "linear"); }},
        {"Velocity", SettingsOverlay::slidersView, &d.velocityButton,
         [&] { EXPECT_EQ (globalConfOnDisk ("sliderMode"), "velocity"); }},
        {"mouse toggle", SettingsOverlay::slidersView, &d.mouseToggle,
         [&]
         {
             EXPECT_FALSE (d.mouseToggle.getToggleState());
             EXPECT_TRUE (d.invertButtonsBox.getToggleState());
             EXPECT_EQ (productConfOnDisk ("sliderIncrement", "mode"), "1");
             EXPECT_TRUE (editor->sliderModeDirty);
         }},
        {"Invert Left/Right Buttons", SettingsOverlay::slidersView, &d.invertButtonsBox,
         [&]
         {
             EXPECT_TRUE (d.mouseToggle.getToggleState());
             EXPECT_FALSE (d.invertButtonsBox.getToggleState());
             EXPECT_EQ (productConfOnDisk ("sliderIncrement", "mode"), "0");
         }},
        {"Highest quality rendering", SettingsOverlay::processingView, &d.highestQualityBox,
         [&]
         {
             EXPECT_TRUE (processor->isAlwaysHighestQuality());
             EXPECT_EQ (productConfOnDisk ("rendering", "always_highest_quality"), "yes");
         }},
        {"Check for updates (once per day)", SettingsOverlay::updatesView, &d.checkForUpdateBox,
         [&]
         {
             EXPECT_EQ (globalConfOnDisk ("checkForUpdate"), "yes");
             EXPECT_EQ (globalConfOnDisk ("showUpdateNotifications"), "yes");
         }},
        {"Check for updates (once per day) again", SettingsOverlay::updatesView, &d.checkForUpdateBox,
         [&]
         {
             EXPECT_EQ (globalConfOnDisk ("checkForUpdate"), "no");
             EXPECT_EQ (globalConfOnDisk ("showUpdateNotifications"), "no");
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The flag is cleared before each click, so only the mouse-toggle row can be the one that
        // sets it.
        editor->sliderModeDirty = false;
        click (d, c.view, *c.control);
        c.check();
    }
    EXPECT_EQ (d.getCurrentView(), SettingsOverlay::updatesView);

    // A drag on the sensitivity bar writes the value it ends on, once.
    clickOn (d.getNavigationEntry (SettingsOverlay::slidersView));
    ASSERT_NE (d.dragSensitivitySlider.getPeer(), nullptr);
    // Counts the replacements of "global.conf", so the drag is seen to write once at its end
    // rather than at every step.
    FileReplacements writes (settingsFolder().getChildFile ("global.conf"));
    dragUp (d.dragSensitivitySlider);
    EXPECT_NE (d.getSelectedMouseSensitivity(), 100);
    EXPECT_EQ (writes.count(), 1);
    EXPECT_EQ (globalConfOnDisk ("mouseSensitivity"), juce::String (d.getSelectedMouseSensitivity()));
    EXPECT_EQ (processor->getGlobalParams()[QuillonAudioProcessor::mouseSensitivity]->getValueInt(),
               d.getSelectedMouseSensitivity());
}

// Every row runs with a full disk, then again with room. The alerts collected are handed to
// expectSaveAlerts with the component that should own them: the editor, or the dialog itself for
// the sensitivity drag.
TEST_F (OldSettingsDialog, AChangeThatCannotBeSavedIsToldOnceWithTheReason)
{
    auto* opened = open();
    ASSERT_NE (opened, nullptr);
    auto& d = *opened;
    std::vector<ProductAlert> alerts;
    editor->alert = [&alerts] (const ProductAlert& a) { alerts.push_back (a); };
    struct Case
    {
        const char* what;
        std::function<void()> change;
        juce::Component* owner;
    };
    auto* e = editor.get();
    const Case cases[] = {
        {"Linear", [&] { click (d, SettingsOverlay::slidersView, d.linearButton); }, e},
        {"Velocity", [&] { click (d, SettingsOverlay::slidersView, d.velocityButton); }, e},
        {"mouse toggle", [&] { click (d, SettingsOverlay::slidersView, d.mouseToggle); }, e},
        // Saved at each step; the dialog tells the failure once.
        {"sensitivity, dragged",
         [&]
         {
             clickOn (d.getNavigationEntry (SettingsOverlay::slidersView));
             dragUp (d.dragSensitivitySlider);
         },
         &d},
        {"Highest quality rendering", [&] { click (d, SettingsOverlay::processingView, d.highestQualityBox); }, e},
        {"Check for updates", [&] { click (d, SettingsOverlay::updatesView, d.checkForUpdateBox); }, e},
        {"125 %", [&] { click (d, SettingsOverlay::graphicsView, d.scale125Button); }, e},
        {"100 %", [&] { click (d, SettingsOverlay::graphicsView, d.scale100Button); }, e},
    };
    for (const bool full : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (full ? ", disk full" : ", with room"));
            // Alerts are cleared for each row, so expectSettingAlerts sees only those from that
            // change.
            alerts.clear();
            withDisk (full, c.change);
            expectSettingAlerts (full, alerts, c.owner);
        }
}

// Each row gives a server answer and the update text and download-button state expected for it.
// The error rows, an HTTP 503 and a body that is not a version, also leave download enabled.
TEST_F (OldSettingsDialog, CheckForUpdatesShowsWhatTheServerAnswered)
{
    struct Case
    {
        int status;
        const char* body;
        const char* text;
        bool download;
    };
    const Case cases[] = {
        {200, "1.0.5", "A product update is available!\nPlease download version 1.0.5", true},
        {200, "1.0.4", "Product is up to date.\nSearched for updates just a moment ago.", false},
        {503, "", "Can't check update, http error status: 503\n", true},
        {200, "<html>Service unavailable</html>", "The search for updates failed. Please try again later.", true},
    };
    auto* opened = open();
    ASSERT_NE (opened, nullptr);
    auto& d = *opened;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        reply = {c.status, c.body, {}};
        click (d, SettingsOverlay::updatesView, d.checkUpdatesButton);
        // The answer may arrive before this check, so either the searching text or the final text
        // is accepted here.
        EXPECT_TRUE (d.updateText.getText() == "Searching..." || d.updateText.getText() == c.text);
        ASSERT_TRUE (pumpUntil ([&] { return d.updateText.getText() != "Searching..."; }));
        EXPECT_EQ (d.updateText.getText(), c.text);
        EXPECT_TRUE (d.checkUpdatesButton.isEnabled());
        EXPECT_EQ (d.downloadButton.isEnabled(), c.download);
    }
    // The download button opens the product page.
    click (d, SettingsOverlay::updatesView, d.downloadButton);
    EXPECT_EQ (launched, juce::StringArray (SettingsOverlay::productAddress));
}

// Every settings string is sent first with no dialog open, then with the share dialog open.
// Neither the settings files, the scale nor the refresh rate may change.
TEST_F (OldSettingsDialog, ItsActionsAreIgnoredWhileAnotherDialogIsOpen)
{
    const char* actions[] = {"changeSettings_scale",
                             "changeSettings_sliderMode",
                             "changeSettings_sliderIncrementMode",
                             "changeSettings_mouseSensitivity",
                             "changeSettings_checkForUpdate",
                             "changeSettings_useHighestQualityRendering",
                             "changeSettings_framerate"};
    const auto refreshRate = editor->getRefreshRate();
    const auto onDisk = []
    {
        return settingsFolder().getChildFile ("global.conf").loadFileAsString() +
               settingsFolder().getChildFile ("Orvel.conf").loadFileAsString();
    };
    const auto before = onDisk();

    // No dialog at all, then the share dialog.
    for (int round = 0; round < 2; ++round)
    {
        // The second round opens the share dialog first, so the strings arrive while another
        // dialog is open.
        if (round == 1)
            QuillonEditor::contextMenuClicked (QuillonEditor::menuShareState, editor.get());
        for (const auto* action : actions)
            editor->actionListenerCallback (action);
        runMessageLoopFor (20);
        EXPECT_EQ (onDisk(), before);
        EXPECT_FLOAT_EQ (editor->scale, 1.0f);
        EXPECT_EQ (editor->getRefreshRate(), refreshRate);
    }
    // A failed lookup while the share dialog is open goes nowhere.
    reply = {500, "", {}};
    // The lookup answer is counted but must not close or replace the open share dialog.
    editor->checkProductUpdateExists (true);
    ASSERT_TRUE (pumpUntil ([&] { return editor->getLookupAnswerCount() == 1; }));
    EXPECT_NE (dynamic_cast<SharePresetOverlay*> (editor->getDialogOverlay()), nullptr);

    // With the settings dialog open, a string in another letter case is still nothing.
    editor->getDialog()->closeButtonPressed();
    auto* opened = open();
    ASSERT_NE (opened, nullptr);
    auto& d = *opened;
    // No notification is sent, so the scale can only change through the action string that
    // follows.
    d.scale150Button.setToggleState (true, juce::dontSendNotification);
    // Matching is case-sensitive: only the exact lower-case string applies the selected 150%
    // scale.
    editor->actionListenerCallback ("ChangeSettings_scale");
    EXPECT_FLOAT_EQ (editor->scale, 1.0f);
    editor->actionListenerCallback ("changeSettings_scale");
    EXPECT_FLOAT_EQ (editor->scale, 1.5f);
    // The frame-rate slider shows 100 and takes no input; its string sets that rate.
    EXPECT_FALSE (d.framerateSlider.isEnabled());
    editor->actionListenerCallback ("changeSettings_framerate");
    EXPECT_EQ (editor->getRefreshRate(), 100u);
}

// Navigation is driven by clicks on the column's entries. A second click on the current entry
// keeps it selected, and the next dialog reopens on the view the user left.
TEST_F (OldSettingsDialog, NavigationByClicksAndTheNextDialogOpensWhereTheUserLeft)
{
    auto* opened = open();
    ASSERT_NE (opened, nullptr);
    auto& first = *opened;
    EXPECT_EQ (first.getCurrentView(), SettingsOverlay::slidersView);
    clickOn (first.getNavigationEntry (SettingsOverlay::localDataView));
    EXPECT_EQ (first.getCurrentView(), SettingsOverlay::localDataView);
    EXPECT_TRUE (first.importButton.isShowing());
    EXPECT_FALSE (first.linearButton.isShowing());
    clickOn (first.getNavigationEntry (SettingsOverlay::updatesView));
    clickOn (first.getNavigationEntry (SettingsOverlay::updatesView)); // a second click keeps it on
    EXPECT_TRUE (first.getNavigationEntry (SettingsOverlay::updatesView).getToggleState());

    editor->getDialog()->closeButtonPressed();
    runMessageLoopFor (30);
    EXPECT_EQ (editor->getDialog(), nullptr);

    opened = open();
    ASSERT_NE (opened, nullptr);
    auto& next = *opened;
    // The reopened dialog starts on the view left open last time, and only that view's entry is
    // toggled on.
    EXPECT_EQ (next.getCurrentView(), SettingsOverlay::updatesView);
    for (int i = 0; i < SettingsOverlay::numViews; ++i)
        EXPECT_EQ (next.getNavigationEntry (i).getToggleState(), i == SettingsOverlay::updatesView) << i;
    EXPECT_TRUE (next.checkUpdatesButton.isShowing());
    // Outside the AAX wrapper the AAX entry is left out of the column.
    EXPECT_TRUE (next.getNavigationEntry (SettingsOverlay::aaxView).getBounds().isEmpty());
}

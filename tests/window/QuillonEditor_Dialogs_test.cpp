// The dialog and banner slots and the action strings: which dialog each menu id opens, what each
// action string does, the order of a confirmation's action and close request, replacing and
// closing dialogs, and confirmations that must not act on another preset than the one asked about.

#include "EditorFixture.h"
#include "SaveAlerts.h"
#include "editor/ProductAddresses.h"
#include "overlays/AddUserPresetOverlay.h"
#include "overlays/CannotCreatePresetOverlay.h"
#include "overlays/DeleteUserPresetOverlay.h"
#include "overlays/EditInstanceNameOverlay.h"
#include "overlays/OverwriteDefaultPresetOverlay.h"
#include "overlays/OverwriteUserPresetOverlay.h"
#include "overlays/RevertDefaultPresetOverlay.h"
#include "overlays/SharePresetOverlay.h"

using namespace orvel::test;

namespace
{
// Fixture for the dialog tests. The editor is shown on the desktop at a fixed position so that
// each dialog has real screen bounds to centre on. URLs the editor would open are recorded in
// `launched` instead of being opened.
struct Dialogs : public EditorTest
{
    Dialogs()
    {
        editor = openEditor();
        editor->setVisible (true);
        editor->addToDesktop (0);
        editor->setTopLeftPosition (300, 300);
        editor->tick();
        // toString (true) keeps the URL's parameters, so a comparison with a full address also
        // catches any added query.
        editor->launchUrl = [this] (const juce::URL& url) { launched.add (url.toString (true)); };
    }
    // Resetting in the derived destructor body destroys the editor before any member or base part
    // of EditorTest is torn down, because those are destroyed only after this body returns.
    ~Dialogs() override { editor.reset(); }

    // Uses the same static entry point a context-menu result takes, with this editor as the
    // target, so a test opens exactly the dialog that menu id opens.
    void open (int menuId) { QuillonEditor::contextMenuClicked (menuId, editor.get()); }

    // Null when no dialog is open or the open one is of another class, since dynamic_cast yields
    // null for both, so callers can ASSERT_NE on it.
    template <typename Overlay> Overlay* overlay() { return dynamic_cast<Overlay*> (editor->getDialogOverlay()); }

    ParamManager& pm() { return processor->getParamManager(); }
    int globalValue (int index) { return processor->getGlobalParams()[index]->getValueInt(); }
    // User slots come after the factory presets. For example, with 8 factory presets the first
    // user slot is index 8 and its preset-box item id is 9.
    int firstUserSlot() { return pm().getNumFactoryPresets(); }

    /** Stores a user preset in the first free slot, as the create dialog does, and selects it. */
    int storeUserPreset (const juce::String& name)
    {
        store().createUserPresetFromUI (name);
        return pm().getCurrentPreset();
    }

    std::unique_ptr<TestEditor> editor;
    // URLs handed to launchUrl, in call order. Tests compare the whole array, so a second launch
    // of the same page would fail them.
    juce::StringArray launched;
};

// Opens each id in turn without closing the previous dialog, relying on a new dialog replacing the
// old one. Each dialog's class, its title on both the overlay and the window, its visibility, its
// modality and its horizontal centring are checked.
TEST_F (Dialogs, EachMenuIdOpensItsDialogCentredOnTheEditor)
{
    // One row per menu id. isRightClass receives the overlay the editor reports after that id is
    // opened.
    struct Case
    {
        int id;
        const char* title;
        std::function<bool (WindowOverlay*)> isRightClass;
    };
    // The create row also rejects an OverwriteUserPresetOverlay, so ids 2 and 3 cannot both pass
    // with the same overlay.
    const Case cases[] = {
        {2, "CREATE USER PRESET",
         [] (WindowOverlay* o)
         { return dynamic_cast<AddUserPresetOverlay*> (o) && ! dynamic_cast<OverwriteUserPresetOverlay*> (o); }},
        {3, "OVERWRITE USER PRESET", [] (WindowOverlay* o) { return dynamic_cast<OverwriteUserPresetOverlay*> (o); }},
        {4, "DELETE USER PRESET", [] (WindowOverlay* o) { return dynamic_cast<DeleteUserPresetOverlay*> (o); }},
        {7, "SHARE PRESET", [] (WindowOverlay* o) { return dynamic_cast<SharePresetOverlay*> (o); }},
        {8, "OVERWRITE DEFAULT PRESET",
         [] (WindowOverlay* o) { return dynamic_cast<OverwriteDefaultPresetOverlay*> (o); }},
        {9, "REVERT DEFAULT PRESET", [] (WindowOverlay* o) { return dynamic_cast<RevertDefaultPresetOverlay*> (o); }},
        {99, "RENAME INSTANCE", [] (WindowOverlay* o) { return dynamic_cast<EditInstanceNameOverlay*> (o); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        open (c.id);
        auto* dialog = editor->getDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (c.isRightClass (editor->getDialogOverlay()));
        EXPECT_EQ (editor->getDialogOverlay()->getTitle(), c.title);
        EXPECT_EQ (dialog->getName(), c.title);
        EXPECT_TRUE (dialog->isVisible());
        EXPECT_TRUE (dialog->isCurrentlyModal()) << "preset dialogs are modal";
        // A tolerance of one pixel allows for the half pixel lost when an odd width is centred.
        EXPECT_LE (std::abs (dialog->getBounds().getCentre().x - editor->getScreenBounds().getCentre().x), 1);
    }

    // The share dialog shows the state line; the delete question names the current preset.
    open (7);
    EXPECT_EQ (overlay<SharePresetOverlay>()->stateCode, editor->getStateLine());
    open (4);
    // The delete question keeps the index and name of the preset current when it opened.
    // AConfirmationActsOnlyOnThePresetItAskedAbout depends on that captured index.
    EXPECT_EQ (overlay<DeleteUserPresetOverlay>()->presetIndex, pm().getCurrentPreset());
    EXPECT_EQ (overlay<DeleteUserPresetOverlay>()->presetName, store().getCurrentPresetName());
}

// Fills every user slot, "P0", "P1" and so on, until no free slot is left, then expects the create
// id to open an explanation instead of the name dialog.
TEST_F (Dialogs, CreatingWithEverySlotTakenExplainsInstead)
{
    // Without user slots there is nothing to fill and no create dialog to refuse.
    if (pm().getNumUserPresets() == 0)
        GTEST_SKIP();
    for (int i = 0; i < pm().getNumUserPresets(); ++i)
        storeUserPreset ("P" + juce::String (i));
    // -1 is the free-slot lookup's answer when every user slot is taken; the test would prove
    // nothing otherwise.
    ASSERT_EQ (pm().getFreeUserPreset (QuillonAudioProcessor::configFileName), -1);
    open (2);
    ASSERT_NE (overlay<CannotCreatePresetOverlay>(), nullptr);
    EXPECT_EQ (editor->getDialogOverlay()->getTitle(), "ALL USER PRESET SLOTS IN USE");
}

TEST_F (Dialogs, ConfirmedNameIsReadBeforeTheDialogCloses)
{
    if (pm().getNumUserPresets() == 0)
        GTEST_SKIP();
    open (2);
    // The confirmation is driven on the overlay itself: the text is typed and the confirm button
    // is clicked.
    auto* add = overlay<AddUserPresetOverlay>();
    ASSERT_NE (add, nullptr);
    // The true argument sends the change notification, which is what later enables the confirm
    // button.
    add->nameEditor.setText ("Bright", true);
    // The button is enabled through the message loop, not at once, so the test pumps until it is.
    ASSERT_TRUE (pumpUntil ([&] { return add->confirmButton.isEnabled(); }));
    add->buttonClicked (&add->confirmButton);
    // The click only queues the add action and the close request. Since the action is delivered
    // before the close, the name is read while the overlay still exists.
    EXPECT_NE (editor->getDialog(), nullptr) << "both messages arrive later, in order";

    ASSERT_TRUE (pumpUntil ([&] { return editor->getDialog() == nullptr; }));
    EXPECT_EQ (store().getPresetName (firstUserSlot()), "Bright");
    EXPECT_EQ (pm().getCurrentPreset(), firstUserSlot());
    // A tick brings the preset box up to date with the store before its item text is read.
    editor->tick();
    // The item id is the slot plus one, because a JUCE ComboBox item id cannot be 0.
    EXPECT_EQ (editor->presetBox.getItemText (editor->presetBox.indexOfItemId (firstUserSlot() + 1)), "Bright");
}

// Each row gets a fresh processor and editor. The dialog named by openMenuId is opened, prepare
// adjusts it, the action string is delivered, and check inspects the result.
TEST_F (Dialogs, EachActionStringDoesWhatItsDialogAsked)
{
    struct Case
    {
        const char* action;
        int openMenuId; // the dialog open when the action arrives; 0 for none
        std::function<void (Dialogs&)> prepare;
        std::function<void (Dialogs&)> check;
    };
    // When the build has no user slots, the preset rows expect no effect. The EXPECT_EQ against
    // `users` covers both cases.
    const bool users = pm().getNumUserPresets() > 0;
    // Rows whose action names another dialog than the one open must change nothing: add with the
    // revert dialog open, and the settings strings with the overwrite dialog open. The
    // default-preset, update and download rows run with no dialog open and still expect their
    // effect. The revert row first saves a default so that the revert has something to clear.
    // "DeleteUserPresetOverlay_delete" differs only in letter case.
    const Case cases[] = {
        {"addUserPresetOverlay_add", 2, [] (Dialogs& t) { t.overlay<AddUserPresetOverlay>()->presetName = "Airy"; },
         [users] (Dialogs& t) { EXPECT_EQ (users, t.store().isPresetNameTaken ("Airy", false)); }},
        {"addUserPresetOverlay_add",
         9,
         {},
         [] (Dialogs& t) { EXPECT_FALSE (t.store().isPresetNameTaken ("", false)); }},
        {"overwriteUserPresetOverlay_add", 3,
         [] (Dialogs& t) { t.overlay<OverwriteUserPresetOverlay>()->presetName = "Renamed"; },
         [users] (Dialogs& t) { EXPECT_EQ (users, t.store().getCurrentPresetName() == "Renamed"); }},
        {"deleteUserPresetOverlay_delete",
         4,
         {},
         [users] (Dialogs& t)
         {
             if (users)
             {
                 // "Mine" was stored in the first user slot and selected before the action, so a
                 // delete that acts empties exactly that slot.
                 EXPECT_TRUE (t.pm().isEmptyUserPreset (t.firstUserSlot()));
             }
         }},
        {"revertDefaultPresetOverlay_revert", 0, [] (Dialogs& t) { t.store().saveCurrentPresetAsDefaultFromUI(); },
         [] (Dialogs& t) { EXPECT_FALSE (t.pm().getPreset (0).occupied); }},
        {"overwriteDefaultPresetOverlay_overwrite",
         0,
         {},
         [] (Dialogs& t) { EXPECT_TRUE (t.pm().getPreset (0).occupied); }},
        {"infoOverlay_checkForUpdate",
         0,
         {},
         [] (Dialogs& t) { EXPECT_TRUE (t.editor->getVersionLookup().getFetcher().isThreadRunning()); }},
        {"updateNotificationBanner_download",
         0,
         {},
         [] (Dialogs& t) { EXPECT_EQ (t.launched, juce::StringArray (ProductAddresses::productPage)); }},
        {"editInstanceNamerOverlay_rename", 99, {}, [] (Dialogs& t) { EXPECT_TRUE (t.launched.isEmpty()); }},
        // The settings actions act only for the older settings dialog; with another dialog open
        // they change nothing.
        {"changeSettings_scale", 3, {}, [] (Dialogs& t) { EXPECT_FLOAT_EQ (t.editor->scale, 1.0f); }},
        {"changeSettings_framerate", 3, {}, [] (Dialogs& t) { EXPECT_EQ (t.editor->getRefreshRate(), 25u); }},
        {"changeSettings_sliderMode", 3, {}, [] (Dialogs& t) { EXPECT_EQ (t.globalValue (0), 0); }},
        {"changeSettings_sliderIncrementMode",
         3,
         {},
         [] (Dialogs& t) { EXPECT_EQ (t.config ("sliderIncrement", "mode"), ""); }},
        {"changeSettings_mouseSensitivity", 3, {}, [] (Dialogs& t) { EXPECT_EQ (t.globalValue (1), 100); }},
        {"changeSettings_checkForUpdate", 3, {}, [] (Dialogs& t) { EXPECT_EQ (t.globalValue (3), 0); }},
        {"changeSettings_useHighestQualityRendering",
         3,
         {},
         [] (Dialogs& t) { EXPECT_EQ (t.config ("rendering", "always_highest_quality"), "no"); }},
        {"DeleteUserPresetOverlay_delete",
         4,
         {},
         [users] (Dialogs& t)
         {
             if (users)
             {
                 EXPECT_FALSE (t.pm().isEmptyUserPreset (t.firstUserSlot())) << "letter case matters";
             }
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        // The editor goes before the processor it edits.
        editor.reset();
        processor.reset();
        // Settings are reset between rows so presets and config written by one row cannot satisfy
        // or break the next.
        resetSettings();
        processor = std::make_unique<OrvelProcessor>();
        editor = openEditor();
        // The lookup started by the check-for-update row goes to port 1 on the loopback address,
        // so it never reaches the network.
        editor->getVersionLookup().setEndpoint ("http://127.0.0.1:1");
        launched.clear();
        // The hook set in the constructor belonged to the editor just destroyed, so the new editor
        // needs its own.
        editor->launchUrl = [this] (const juce::URL& url) { launched.add (url.toString (true)); };
        if (users)
        {
            storeUserPreset ("Mine");
            // Delete and overwrite rows then act on "Mine", the one user preset the checks look
            // at.
            store().selectPresetFromUI (firstUserSlot());
        }
        if (c.openMenuId != 0)
            open (c.openMenuId);
        if (c.prepare)
            c.prepare (*this);

        // Called directly, so the action runs synchronously and check can inspect the result
        // without pumping the message loop.
        editor->actionListenerCallback (c.action);
        c.check (*this);
        // Waits for the update fetcher's thread to end before the next row destroys this editor.
        pumpUntil ([&] { return ! editor->getVersionLookup().getFetcher().isThreadRunning(); });
    }
}

// Each preset-saving action runs twice, once with a full disk and once with room. The alerts
// collected are then handed to expectSaveAlerts with the expected title and the wording that names
// what was not saved.
TEST_F (Dialogs, APresetSaveThatCannotBeWrittenIsToldOnceWithTheReason)
{
    if (pm().getNumUserPresets() == 0)
        GTEST_SKIP();
    struct Case
    {
        const char* action;
        int openMenuId; // the dialog open when the action arrives; 0 for none
        std::function<void (Dialogs&)> prepare;
        const char* what;
    };
    const Case cases[] = {
        {"addUserPresetOverlay_add", 2, [] (Dialogs& t) { t.overlay<AddUserPresetOverlay>()->presetName = "Airy"; },
         "The preset \"Airy\""},
        {"overwriteUserPresetOverlay_add", 3,
         [] (Dialogs& t) { t.overlay<OverwriteUserPresetOverlay>()->presetName = "Mine"; }, "The preset \"Mine\""},
        // A rename is written by the save that follows it.
        {"overwriteUserPresetOverlay_add", 3,
         [] (Dialogs& t) { t.overlay<OverwriteUserPresetOverlay>()->presetName = "Renamed"; },
         "The preset \"Renamed\""},
        {"deleteUserPresetOverlay_delete", 4, {}, "The deletion of the preset \"Mine\""},
        {"revertDefaultPresetOverlay_revert", 9, {}, "The reverted default preset"},
        {"overwriteDefaultPresetOverlay_overwrite", 8, {}, "The default preset"},
    };
    // All rows run with a full disk first, then all rows again with room, each on a freshly reset
    // processor and editor.
    for (const bool full : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.action) + ", " + c.what + (full ? ", disk full" : ", with room"));
            editor.reset();
            processor.reset();
            resetSettings();
            processor = std::make_unique<OrvelProcessor>();
            editor = openEditor();
            std::vector<ProductAlert> alerts;
            editor->alert = [&alerts] (const ProductAlert& a) { alerts.push_back (a); };
            storeUserPreset ("Mine");
            store().selectPresetFromUI (firstUserSlot());
            // Unlike the action-string table, every row here opens a dialog, including 9 for
            // revert and 8 for overwrite-default.
            open (c.openMenuId);
            if (c.prepare)
                c.prepare (*this);
            // Only the action runs under withDisk. The setup before it, including storing "Mine",
            // writes under the normal disk state.
            withDisk (full, [&] { editor->actionListenerCallback (c.action); });
            expectSaveAlerts (full, alerts, "Preset not saved", c.what, editor.get());
            // The editor outlives this row's alerts.
            editor->alert = nullptr;
        }
}

// "Asked" and "Other" take two user slots. Each confirmation is opened while "Asked" is current,
// and the host then switches the program before the answer is delivered.
TEST_F (Dialogs, AConfirmationActsOnlyOnThePresetItAskedAbout)
{
    if (pm().getNumUserPresets() < 2)
        GTEST_SKIP();
    const int asked = storeUserPreset ("Asked");
    const int other = storeUserPreset ("Other");
    store().selectPresetFromUI (asked);

    // Delete: the host switches the program while the question is open.
    open (4);
    // After this switch, the question still holds the index of "Asked", while "Other" is now
    // current.
    processor->setCurrentProgram (other);
    editor->actionListenerCallback ("deleteUserPresetOverlay_delete");
    EXPECT_FALSE (pm().isEmptyUserPreset (other));
    // Neither preset may be deleted. Acting on the current preset would wrongly empty "Other", and
    // acting on "Asked" is not allowed once the program has moved.
    EXPECT_FALSE (pm().isEmptyUserPreset (asked));

    // Overwrite: likewise nothing is stored into the preset now current.
    processor->setCurrentProgram (asked);
    open (3);
    overlay<OverwriteUserPresetOverlay>()->presetName = "Asked";
    processor->setCurrentProgram (other);
    // Changing depth on the current preset means an overwrite into "Other" would alter its stored
    // depth, which storedOther would then reveal.
    processor->setParameterNotifyingHost (KXP.depth, 0.33f);
    const auto storedOther = pm().getPreset (other).getValue (KXP.depth);
    editor->actionListenerCallback ("overwriteUserPresetOverlay_add");
    EXPECT_EQ (pm().getPreset (other).getValue (KXP.depth), storedOther);
    EXPECT_EQ (store().getPresetName (other), "Other");

    // Without a program change the same confirmation acts.
    open (4);
    editor->actionListenerCallback ("deleteUserPresetOverlay_delete");
    EXPECT_TRUE (pm().isEmptyUserPreset (other));
}

// The name "Twin" is entered in the create dialog, then stored by other means before the
// confirmation arrives. Counting presets named "Twin" across every index shows that only the first
// store happened.
TEST_F (Dialogs, ANameTakenWhileTheDialogWasOpenIsNotStoredTwice)
{
    if (pm().getNumUserPresets() < 2)
        GTEST_SKIP();
    open (2);
    overlay<AddUserPresetOverlay>()->presetName = "Twin";
    // Taken meanwhile (another instance, or this one through the host).
    storeUserPreset ("Twin");
    editor->actionListenerCallback ("addUserPresetOverlay_add");
    int count = 0;
    for (int i = 0; i < pm().getNumPresets(); ++i)
        count += ! pm().isEmptyUserPreset (i) && store().getPresetName (i) == "Twin" ? 1 : 0;
    EXPECT_EQ (count, 1);

    // Renaming to a taken name is refused the same way.
    storeUserPreset ("Solo");
    open (3);
    overlay<OverwriteUserPresetOverlay>()->presetName = "Twin";
    editor->actionListenerCallback ("overwriteUserPresetOverlay_add");
    EXPECT_EQ (store().getCurrentPresetName(), "Solo");
}

// Another instance deleted "Mine" and stored "Other" in its slot while this editor had "Mine"
// current and edited: the overwrite keeps "Other" and says why; a save as new keeps the sound.
TEST_F (Dialogs, AnOverwriteOfAPresetReplacedElsewhereIsToldAndASaveAsNewKeepsTheSound)
{
    if (pm().getNumUserPresets() < 2)
        GTEST_SKIP();
    std::vector<ProductAlert> alerts;
    editor->alert = [&alerts] (const ProductAlert& a) { alerts.push_back (a); };
    const int mine = storeUserPreset ("Mine");
    // The tilt edit is made after "Mine" was stored, so it is an unsaved change that only a later
    // save would keep.
    store().changeParameterFromUI (KXP.tilt, pm()[KXP.tilt]->logicalToNormalized (7.5));
    {
        // A second processor in its own scope acts as the other instance. It is destroyed before
        // this editor acts, and its writes remain where this processor finds them.
        OrvelProcessor other;
        auto& elsewhere = other.getUberParamManager();
        elsewhere.selectPresetFromUI (mine);
        ASSERT_TRUE (elsewhere.deleteCurrentUserPreset());
        // The new preset takes the slot freed by the delete; the check on `later` below confirms
        // "Other" sits at index `mine`.
        ASSERT_TRUE (elsewhere.createUserPresetFromUI ("Other"));
    }

    open (3);
    overlay<OverwriteUserPresetOverlay>()->presetName = "Mine";
    editor->actionListenerCallback ("overwriteUserPresetOverlay_add");
    // Pumping lets any alert posted through the message loop arrive before the alerts are counted.
    runMessageLoopFor (30);
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, "Preset not saved");
    EXPECT_EQ (alerts[0].message, "The preset \"Mine\" could not be saved: another instance changed or deleted it "
                                  "since it was loaded here, so it was kept as it is; save the settings as a new "
                                  "user preset to keep them.");

    open (2);
    overlay<AddUserPresetOverlay>()->presetName = "Mine v2";
    editor->actionListenerCallback ("addUserPresetOverlay_add");
    runMessageLoopFor (30);
    // Still one alert: the save as new added none of its own.
    EXPECT_EQ (alerts.size(), 1u);
    EXPECT_DOUBLE_EQ (pm()[KXP.tilt]->getLogicalValue(), 7.5);
    EXPECT_EQ (store().getCurrentPresetName(), "Mine v2");

    // A processor created afterwards shows what was actually written. The overwritten slot still
    // holds "Other", and the new slot holds "Mine v2" with the tilt of 7.5.
    OrvelProcessor later;
    EXPECT_EQ (later.getUberParamManager().getPresetName (mine), "Other");
    const int saved = pm().getCurrentPreset();
    EXPECT_EQ (later.getUberParamManager().getPresetName (saved), "Mine v2");
    EXPECT_DOUBLE_EQ (later.getParamManager().getPreset (saved).getValue (KXP.tilt), 7.5);
}

// The confirm click queues the delete action. Opening another dialog before that action is
// delivered must drop it together with the dialog it came from.
TEST_F (Dialogs, ANewDialogReplacesTheOldOneWithoutItsPendingMessages)
{
    if (pm().getNumUserPresets() == 0)
        GTEST_SKIP();
    const int slot = storeUserPreset ("Keep");
    store().selectPresetFromUI (slot);
    open (4);
    auto* question = overlay<DeleteUserPresetOverlay>();
    ASSERT_NE (question, nullptr);
    question->buttonClicked (&question->confirmButton);
    open (8);
    ASSERT_NE (overlay<OverwriteDefaultPresetOverlay>(), nullptr);
    // The message loop runs long enough that the queued delete would have arrived if it had
    // survived the replacement.
    runMessageLoopFor (100);
    EXPECT_FALSE (pm().isEmptyUserPreset (slot)) << "the replaced question's answer never arrives";
    EXPECT_NE (overlay<OverwriteDefaultPresetOverlay>(), nullptr);

    // The title bar's close button closes without an action.
    editor->getDialog()->closeButtonPressed();
    EXPECT_EQ (editor->getDialog(), nullptr);
    EXPECT_EQ (editor->getDialogOverlay(), nullptr);
}

// A banner and a dialog are closed independently: the banner hiding itself leaves the revert
// dialog open, and the dialog's cancel leaves a later banner showing.
TEST_F (Dialogs, ABannerHidingItselfLeavesTheDialogOpen)
{
    open (9);
    // The banner has no action, and the pump that follows waits for it to remove itself.
    editor->showBanner (juce::Colours::greenyellow, "Plugin latency changed to 10 samples.", {}, true, 100);
    ASSERT_NE (editor->getBanner(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return editor->getBanner() == nullptr; }));
    runMessageLoopFor (50);
    EXPECT_NE (editor->getDialog(), nullptr);
    EXPECT_NE (overlay<RevertDefaultPresetOverlay>(), nullptr);

    // A dialog's close request leaves a banner alone too.
    editor->showBanner (juce::Colours::yellowgreen, "Version 9 now available!", "updateNotificationBanner_download",
                        true, 0);
    auto* revert = overlay<RevertDefaultPresetOverlay>();
    // Cancel sends the dialog's close request through the message loop, so the test pumps until
    // the dialog is gone.
    revert->buttonClicked (&revert->cancelButton);
    ASSERT_TRUE (pumpUntil ([&] { return editor->getDialog() == nullptr; }));
    EXPECT_NE (editor->getBanner(), nullptr);

    // Clicking the banner's text sends its action: the product page opens.
    auto* banner = editor->getBanner();
    // A point inside the banner's text, in the banner's own coordinates.
    const auto at = juce::Point<float> (20.0f, 5.0f);
    banner->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                       0.0f, 0.0f, 0.0f, 0.0f, 0.0f, banner, banner, juce::Time::getCurrentTime(), at,
                                       juce::Time::getCurrentTime(), 1, false));
    // The banner's action reaches the editor later, so the test pumps until the launch has been
    // recorded.
    ASSERT_TRUE (pumpUntil ([&] { return ! launched.isEmpty(); }));
    EXPECT_EQ (launched, juce::StringArray (ProductAddresses::productPage));
}
} // namespace

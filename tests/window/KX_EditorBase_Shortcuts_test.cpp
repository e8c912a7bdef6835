// The shortcut editor as Orvel's editor shows it: opened from the right-click menu in its own
// window, used with simulated clicks and keys, its slot menu, and the main panel obeying what it
// saved, with the stepped control's value flashed.

#include "OpenOrvelEditor.h"
#include "SaveAlerts.h"
#include "settings/KX_HelpTip.h"
#include "settings/KX_ShortcutOverlay.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Fixture for the shortcut tests. Members are built in declaration order, so the fresh settings
// folder exists before the editor opens, and the editor is destroyed before the folder.
struct ShortcutsTest : testing::Test
{
    OrvelEditor& editor() { return *e.editor; }
    // This is the same overlay that the shortcuts window shows as its content (checked by the
    // first test), so hit areas read here are in that window's coordinates.
    KX_ShortcutOverlay& shortcuts() { return e.editor->getShortcutOverlay(); }
    KX_Orvel_Main_Component& panel() { return e.editor->getMainPanel(); }

    /** "Shortcuts..." picked from the editor's right-click menu. */
    void openFromMenu()
    {
        // The last argument makes this a right click, one pixel below the editor's top edge and
        // halfway across, which brings up the editor's context menu.
        clickAt (editor(), {editor().getWidth() / 2, 1}, true);
        ASSERT_TRUE (waitForMenu());
        ASSERT_EQ (menuEntries().front().text, "Shortcuts...");
        // Menu picks count from 1, so 1 is the "Shortcuts..." entry checked just above; the
        // slot-menu test picks "Clear", its second entry, with 2.
        pickFromMenu (1);
        ASSERT_NE (editor().getShortcutsWindow(), nullptr);
        // Keys pressed later reach the overlay only once its window has focus, so the helper waits
        // for that before returning.
        ASSERT_TRUE (waitForFocus (*editor().getShortcutsWindow()));
        // The hit areas come from the first paint.
        runMessageLoopUntil ([this] { return shortcuts().rowEnableBounds.size() >= 9; });
        // One switch per row: nine rows, matching the row count checked in the first test.
        ASSERT_EQ (shortcuts().rowEnableBounds.size(), 9u);
    }

    /** The window system's focus reaches a new window a little after it opens. */
    static bool waitForFocus (juce::Component& window)
    {
        // Assumes the window is already on the desktop with a peer. Returns whether focus arrived
        // within the helper's wait.
        return runMessageLoopUntil ([&] { return window.getPeer()->isFocused(); });
    }

    void clickIn (const juce::Rectangle<int>& r, bool right = false) { clickAt (shortcuts(), r.getCentre(), right); }
    // The row and slot pair must already have a hit area from a paint, which openFromMenu waits
    // for.
    void clickSlot (int row, int slot, bool right = false) { clickIn (shortcuts().slotBounds.at ({row, slot}), right); }

    /** A key through the window of `target`, which holds the keyboard focus as it would after a
        click: without a window manager the server's focus may still be moving between windows. */
    void press (juce::Component& target, const juce::KeyPress& key)
    {
        auto* peer = target.getPeer();
        // The deadline uses the millisecond counter, so the loop gives up after the shared wait
        // limit rather than spinning forever.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs();
        while (! target.hasKeyboardFocus (false) && juce::Time::getMillisecondCounter() < end)
        {
            // Focus goes first to the native window if it lacks it, then after a short pump to the
            // component, which retries until both hold.
            if (! peer->isFocused())
                peer->grabFocus();
            runMessageLoopFor (10);
            target.grabKeyboardFocus();
        }
        // If focus never arrived the test fails here and returns, so no key is sent to the wrong
        // window.
        ASSERT_TRUE (target.hasKeyboardFocus (false));
        // The key is handed to the peer the way the window system would deliver it, and the pump
        // lets any asynchronous save or repaint run before checks.
        peer->handleKeyPress (key);
        runMessageLoopFor (10);
    }

    // The key code held in a row's slot; 0 is an empty slot, as the clearing checks below show.
    int code (int row, int slot) { return shortcuts().rows[(size_t) row].slots[(size_t) slot].code; }
    double value (int index) { return e.parameter (index).getValue(); }

    FreshSettingsFolder settingsFolder;
    // The editor opens at desktop position (200, 400). It is declared after the settings folder so
    // it reads that folder.
    OpenOrvelEditor e{juce::Point<int> (200, 400)};
};
} // namespace

TEST_F (ShortcutsTest, MenuOpensTheEditorInItsWindowWhichHoldsThePanelsKeysWhileOpen)
{
    EXPECT_FALSE (panel().shortcuts.dialogOpen);
    openFromMenu();
    auto* window = editor().getShortcutsWindow();
    EXPECT_EQ (window->getName(), "Shortcuts");
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getContentComponent(), &shortcuts());
    EXPECT_EQ (shortcuts().rows.size(), 9u);
    EXPECT_EQ (shortcuts().getWidth(), 280);
    EXPECT_EQ (shortcuts().getHeight(), 440);
    EXPECT_TRUE (panel().shortcuts.dialogOpen);

    juce::Component::SafePointer<juce::Component> first (window);
    // Going through the menu handler again deletes the old window, which empties the SafePointer,
    // and moves the same overlay into a new window.
    editor().handleContextMenuClick (KX_EditorBase<OrvelEditor>::menuShortcuts, nullptr);
    EXPECT_EQ (first, nullptr) << "opening again replaces the window";
    EXPECT_EQ (editor().getShortcutsWindow()->getContentComponent(), &shortcuts());
    EXPECT_TRUE (panel().shortcuts.dialogOpen);

    editor().getShortcutsWindow()->closeButtonPressed();
    EXPECT_FALSE (panel().shortcuts.dialogOpen);

    // At 125 % every length of the content grows with the scale.
    editor().setScale (1.25f);
    runMessageLoopFor (30);
    editor().handleContextMenuClick (KX_EditorBase<OrvelEditor>::menuShortcuts, nullptr);
    EXPECT_EQ (shortcuts().getWidth(), 350);
    EXPECT_EQ (shortcuts().getHeight(), 550);
    EXPECT_FLOAT_EQ (shortcuts().scale, 1.25f);
    editor().getShortcutsWindow()->closeButtonPressed();
    editor().setScale (1.0f);
}

TEST_F (ShortcutsTest, TheHostsScaleFactorMultipliesIntoTheWindowOnce)
{
    editor().setScaleFactor (1.5f);
    runMessageLoopFor (30);
    // Emptying the hit areas makes the wait below pass only after the new window has painted at
    // the new factor.
    shortcuts().slotBounds.clear();
    editor().handleContextMenuClick (KX_EditorBase<OrvelEditor>::menuShortcuts, nullptr);
    auto* window = editor().getShortcutsWindow();
    ASSERT_NE (window, nullptr);
    // The host factor applies like the editor scale: 280 × 1.5 = 420 and 440 × 1.5 = 660.
    EXPECT_EQ (shortcuts().getWidth(), 420);
    EXPECT_EQ (shortcuts().getHeight(), 660);
    EXPECT_FLOAT_EQ (shortcuts().scale, 1.5f);

    // What the look-and-feel's scales size grows by the same factor, not by its square.
    runMessageLoopUntil ([this] { return ! shortcuts().slotBounds.empty(); });
    ASSERT_FALSE (shortcuts().slotBounds.empty());
    // At 1.5 a slot is 54 wide and the switch 45 high, which is 36 and 30 at 1.0. Applying 1.5
    // twice would give 81 and 67.5.
    EXPECT_EQ (shortcuts().slotBounds.at ({0, 0}).getWidth(), 54);
    EXPECT_EQ (shortcuts().enableBounds.getHeight(), 45);
    window->closeButtonPressed();
}

TEST_F (ShortcutsTest, AChangeThatCannotBeSavedIsToldOnceWithTheReason)
{
    openFromMenu();
    std::vector<ProductAlert> alerts;
    editor().alert = [&alerts] (const ProductAlert& a) { alerts.push_back (a); };
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the shortcuts switch", [&] { clickIn (shortcuts().enableBounds); }},
        {"a row's switch", [&] { clickIn (shortcuts().rowEnableBounds.at (2)); }},
        // Every slot is stored again, each write failing: still one alert.
        {"a key",
         [&]
         {
             clickSlot (2, 1);
             press (shortcuts(), juce::KeyPress ('K'));
         }},
    };
    // Each change runs once with the disk full and once with room. Clearing the alerts first ties
    // any count to that one change.
    for (const bool full : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (full ? ", disk full" : ", with room"));
            alerts.clear();
            withDisk (full, c.change);
            expectSettingAlerts (full, alerts, &editor());
        }
}

TEST_F (ShortcutsTest, KeysAssignedInTheWindowAreSavedAndThePanelObeysThem)
{
    openFromMenu();
    auto& window = *editor().getShortcutsWindow();
    auto& s = shortcuts();

    clickIn (s.enableBounds);
    // Turning off mouse focus is what sets keysNeedMouseOver to false on the panel.
    clickIn (s.mouseFocusBounds); // keys act wherever the mouse is
    EXPECT_EQ (e.config ("shortcuts", "enabled"), "1");
    EXPECT_TRUE (panel().shortcuts.shortcutsEnabled);
    EXPECT_FALSE (panel().shortcuts.keysNeedMouseOver);

    // Depth's increase key becomes K; W, which Delta now takes, leaves Depth.
    clickSlot (2, 1);
    EXPECT_TRUE (s.isCapturing());
    press (shortcuts(), juce::KeyPress ('K'));
    EXPECT_EQ (code (2, 1), 'K');
    clickSlot (1, 0);
    press (shortcuts(), juce::KeyPress ('Q'));
    EXPECT_EQ (code (1, 0), 'Q');
    // Q was Depth's decrease key (the slot menu's reset default), so giving it to Delta empties
    // row 2 slot 0 and depth_down is saved as 0.
    EXPECT_EQ (code (2, 0), 0) << "a key belongs to one slot";
    // Keys are saved as decimal key codes: 'K' is 75 and 'Q' is 81.
    EXPECT_EQ (e.config ("shortcuts", "depth_up"), "75");
    EXPECT_EQ (e.config ("shortcuts", "depth_down"), "0");
    EXPECT_EQ (e.config ("shortcuts", "delta"), "81");

    // Capture rules through the window: Ctrl, Tab and Return are swallowed, Escape cancels.
    clickSlot (4, 0);
    press (shortcuts(), juce::KeyPress ('Z', juce::ModifierKeys::ctrlModifier, 0));
    press (shortcuts(), juce::KeyPress (juce::KeyPress::tabKey));
    press (shortcuts(), juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (s.isCapturing());
    press (shortcuts(), juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (s.isCapturing());
    // Escape ends the capture without a change, so the slot keeps the 'Y' it held before.
    EXPECT_EQ (code (4, 0), 'Y');

    // Shift and Alt come from the poll.
    juce::ModifierKeys held;
    // The overlay reads modifiers through this function, so setting `held` stands in for pressing
    // Shift or Alt. Capture ends on its own when the poll sees one.
    s.currentModifiers = [&] { return held; };
    clickSlot (7, 0);
    held = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    runMessageLoopUntil ([&] { return ! s.isCapturing(); });
    EXPECT_EQ (code (7, 0), KX_ModifierKeyHandler::altCode);
    // Alt moved from Focus Listen HF to row 7, because a key belongs to one slot.
    EXPECT_EQ (code (8, 0), 0) << "Alt left Focus Listen HF";
    held = {};
    clickSlot (8, 0);
    held = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    runMessageLoopUntil ([&] { return ! s.isCapturing(); });
    EXPECT_EQ (code (8, 0), KX_ModifierKeyHandler::shiftCode);
    held = {};

    window.closeButtonPressed();
    EXPECT_FALSE (panel().shortcuts.dialogOpen);

    // The panel, holding the keyboard focus, acts on the new keys only.
    clickAt (editor(),
             editor().getLocalArea (&panel(), panel().getLocalBounds()).getTopLeft() + juce::Point<int> (3, 3));
    const auto depthBefore = value (KXP.depth), deltaBefore = value (KXP.delta);
    press (panel(), juce::KeyPress ('K'));
    EXPECT_GT (value (KXP.depth), depthBefore) << "the bound key steps Depth up";
    // K is released before W is pressed, so `stepped` is measured from the value K left.
    panel().shortcuts.keyReleased();
    const auto stepped = value (KXP.depth);
    press (panel(), juce::KeyPress ('W'));
    EXPECT_EQ (value (KXP.depth), stepped) << "the old key does nothing";
    press (panel(), juce::KeyPress ('Q'));
    EXPECT_NE (value (KXP.delta), deltaBefore) << "Q now toggles Delta";
    EXPECT_EQ (value (KXP.depth), stepped);

    // A new editor reads what was saved.
    e.close();
    // Reopening uses the same settings folder, so the new editor shows only what was written to
    // disk.
    e.open();
    EXPECT_EQ (code (2, 1), 'K');
    EXPECT_EQ (code (1, 0), 'Q');
    EXPECT_TRUE (panel().shortcuts.shortcutsEnabled);
    bool depthUpIsK = false;
    for (const auto& k : panel().shortcuts.stepKeys)
        depthUpIsK = depthUpIsK || (k.id == "depth_up" && k.keyCode == 'K');
    EXPECT_TRUE (depthUpIsK);
}

TEST_F (ShortcutsTest, SlotMenuResetsAndClearsAndDeleteEmptiesASlot)
{
    openFromMenu();
    auto& window = *editor().getShortcutsWindow();

    // A right click on a slot opens its menu of two entries; the reset entry names the default
    // key.
    clickSlot (2, 0, true);
    ASSERT_TRUE (waitForMenu());
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].text, "Reset to Default (Q)");
    EXPECT_EQ (entries[1].text, "Clear");
    pickFromMenu (2);
    EXPECT_EQ (code (2, 0), 0);
    EXPECT_EQ (e.config ("shortcuts", "depth_down"), "0");

    clickSlot (2, 0, true);
    ASSERT_TRUE (waitForMenu());
    pickFromMenu (1);
    EXPECT_EQ (code (2, 0), 'Q');
    // Reset restores Q to Depth's decrease slot and saves it again as 81.
    EXPECT_EQ (e.config ("shortcuts", "depth_down"), "81");

    clickSlot (3, 1);
    // Delete empties the capturing slot, both in the saved settings and in the panel's step keys.
    press (shortcuts(), juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (code (3, 1), 0);
    EXPECT_EQ (e.config ("shortcuts", "crossover_up"), "0");
    bool crossoverUpCleared = false;
    for (const auto& k : panel().shortcuts.stepKeys)
        crossoverUpCleared = crossoverUpCleared || (k.id == "crossover_up" && k.keyCode == 0);
    EXPECT_TRUE (crossoverUpCleared) << "the panel follows the cleared slot";
    window.closeButtonPressed();
}

TEST_F (ShortcutsTest, ShiftMarkerAndRowSwitchReachThePanel)
{
    // Collects each distinct shiftReserved flag over every sub-slider, so {true} means every one
    // is marked and {false} means none is.
    const auto marks = [&]
    {
        juce::Array<bool> m;
        for (auto* s : panel().getSliders())
            for (const auto& sub : s->getSliders())
                m.addIfNotAlreadyThere (sub.slider->shiftReserved);
        return m;
    };
    EXPECT_EQ (marks(), juce::Array<bool> ({true})) << "Shift belongs to Focus Listen LF from the start";

    openFromMenu();
    // Row 7 is Focus Listen LF, the owner of Shift; switching it off clears the mark on every
    // slider.
    clickIn (shortcuts().rowEnableBounds.at (7));
    EXPECT_EQ (marks(), juce::Array<bool> ({false}));
    EXPECT_EQ (e.config ("shortcuts", "focus_lf_enabled"), "0");
    bool focusOff = false;
    for (const auto& k : panel().shortcuts.holdKeys)
        focusOff = focusOff || (k.id == "focus_lf" && ! k.enabled);
    EXPECT_TRUE (focusOff);
    editor().getShortcutsWindow()->closeButtonPressed();
}

TEST_F (ShortcutsTest, AStepKeyFlashesTheValueOfTheSteppedControl)
{
    auto& keys = panel().shortcuts;
    // The flags are set on the panel directly, with no dialog, so only the key path is tested.
    keys.shortcutsEnabled = true;
    keys.keysNeedMouseOver = false;
    const auto alpha = [] (KX_Slider& s)
    {
        float a = 0.0f;
        for (const auto& d : s.getSliders())
            if (d.type == KX_Slider::valueBox)
                a = d.slider->getAlpha();
        return a;
    };
    const auto alphas = [&]
    {
        std::vector<float> a;
        for (auto* s : panel().getSliders())
            a.push_back (alpha (*s));
        return a;
    };
    ASSERT_EQ (alpha (panel().recover), 0.0f);
    auto expected = alphas();
    // T steps Recover here; keyPressed returning true shows the panel took the key.
    ASSERT_TRUE (panel().keyPressed (juce::KeyPress ('T')));
    EXPECT_EQ (alpha (panel().recover), 1.0f) << "Recover's value shows";
    // Only Recover's entry is raised in the snapshot taken before the press, so any other value
    // box that changed makes the vectors differ.
    expected[(size_t) panel().getSliders().indexOf (&panel().recover)] = 1.0f;
    EXPECT_EQ (alphas(), expected) << "only the stepped control";
    keys.keyReleased();
    // The value box fades after the key is released, so the test waits for its alpha to reach 0.
    runMessageLoopUntil ([&] { return alpha (panel().recover) <= 0.0f; });
    EXPECT_EQ (alpha (panel().recover), 0.0f) << "and fades out after a second";
}

TEST_F (ShortcutsTest, ClosingTheEditorWithTheWindowOpenAndHelpOnLeavesNothingBehind)
{
    clickOn (editor().getHelpIconButton());
    ASSERT_NE (editor().getKxHelpOverlay(), nullptr);
    openFromMenu();
    // A slot left capturing when the editor closes exercises teardown with a capture still
    // running.
    clickSlot (2, 0);
    ASSERT_TRUE (shortcuts().isCapturing());
    juce::Component::SafePointer<juce::Component> window (editor().getShortcutsWindow());

    e.close();
    EXPECT_EQ (window, nullptr);
    // No help tip or dialog window may remain among the desktop's top-level components.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    {
        auto* c = juce::Desktop::getInstance().getComponent (i);
        EXPECT_EQ (dynamic_cast<KX_HelpTip*> (c), nullptr);
        EXPECT_EQ (dynamic_cast<KX_DialogWindow*> (c), nullptr);
    }

    // The next editor starts with help mode off and the stored keys.
    e.open();
    EXPECT_EQ (editor().getKxHelpOverlay(), nullptr);
    EXPECT_EQ (editor().getHelpIconButton().getValue(), 0);
    // The capture begun before closing saved nothing, so the slot still holds its default Q.
    EXPECT_EQ (code (2, 0), 'Q');
}

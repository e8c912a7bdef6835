// The shortcut editor over the product's nine rows and a real settings store: layout, key
// capture, the slot menu, the switches, reading stored values, and the panel obeying what was
// saved.

#include "settings/KX_ShortcutOverlay.h"

#include "../processor/ProcessorFixture.h"
#include "OverlayTestHelpers.h"
#include "ShortcutRows.h"
#include "StoppedLockHolder.h"
#include "editor/KX_Palette.h"
#include "editor/KX_UI_State.h"
#include "panel/KX_ModifierKeyHandler.h"
#include "panel/KX_Orvel_Main_Component.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Drives the shortcut editor overlay through synthetic mouse events, key presses, a poll of the
// modifier keys and a recorded popup menu, and then checks the overlay's slot codes, its switches
// and the values the settings store holds under "shortcuts". The ShortcutEditor fixture builds the
// product rows, links the store, loads it, and paints once so that the hit rectangles exist before
// any click. Each test then clicks a rectangle the overlay reports and compares the results.
// PanelObeys also routes onChange through applyTo into a live main panel, so saved keys and
// switches can be checked against the panel's own behaviour.
constexpr int shiftCode = KX_ModifierKeyHandler::shiftCode;
constexpr int altCode = KX_ModifierKeyHandler::altCode;

// Builds a single click at p with the given buttons, using the desktop's main mouse source and the
// current time, with c as both the event and originating component, so the overlay's mouseDown can
// be called directly without a window.
juce::MouseEvent clickAt (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p.toFloat(), now, 1,
                             false);
}

// The overlay treats a left click as a slot capture or a switch toggle, and a right click on a
// slot as a request for the slot menu.
const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

/** The product's rows in the order of the product editor, wired to a real store, painted once
    at scale 1 so the hit areas exist. */
struct ShortcutEditor : SettingsFolderTest
{
    // Construction order matters: the rows must exist before loadAll can fill them from the store,
    // and the look and feel must be set before getPreferredBounds and paint, because paint is what
    // fills slotBounds and the other hit rectangles.
    ShortcutEditor()
    {
        addProductRows (overlay);
        overlay.configManager = &store();
        overlay.onChange = [this] { ++changes; };
        overlay.loadAll();
        lookAndFeel.setScale (1.0f);
        overlay.themeLookAndFeel = &lookAndFeel;
        overlay.setBounds (overlay.getPreferredBounds (1.0f));
        overlay.currentModifiers = [this] { return modifiers; };
        // Replaces the real popup with a recorder that keeps the item texts and the completion
        // callback, so a test can answer the menu later by calling menuDone with 0 (dismissed), 1
        // (reset) or 2 (clear).
        overlay.showMenu = [this] (juce::PopupMenu& m, juce::PopupMenu::Options, std::function<void (int)> done)
        {
            menuItems.clear();
            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
                menuItems.add (it.getItem().text);
            menuDone = std::move (done);
        };
        paint();
    }

    UberParamManager& store() { return processor.getUberParamManager(); }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
        juce::Graphics g (image);
        overlay.paint (g);
        return image;
    }

    juce::String stored (const juce::String& key)
    {
        juce::String v = "<none>";
        store().getConfigValue ("shortcuts", key, {}, v);
        return v;
    }

    // Clicks the centre of the slot's painted rectangle; slotBounds.at throws for a row and slot
    // pair that does not exist.
    void clickSlot (int row, int slot, juce::ModifierKeys mods = leftButton)
    {
        overlay.mouseDown (clickAt (overlay, overlay.slotBounds.at ({row, slot}).getCentre(), mods));
    }

    bool press (const juce::KeyPress& k) { return overlay.keyPressed (k, &overlay); }
    // Raw key code held in the overlay for that slot; 0 means the slot is empty.
    int code (int row, int slot) const { return overlay.rows[(size_t) row].slots[(size_t) slot].code; }

    OrvelProcessor processor;
    KX_LookAndFeel lookAndFeel;
    KX_ShortcutOverlay overlay;
    // Counts onChange calls, and each call marks one save of the editor's state.
    int changes = 0;
    juce::ModifierKeys modifiers;
    juce::StringArray menuItems;
    // The completion of the last recorded menu; it stays empty until a right click opens a menu.
    std::function<void (int)> menuDone;
};
} // namespace

// The nine rows sit 30 px apart, starting from a row top of 56, with slots 26 px tall and 2 px
// below each row top, so row 8's switch lands at 56 + 8 × 30 = 296. A single slot at 181 and the
// pair at 161 and 201 (36 wide with a 4 px gap) are all centred on x = 199. The 14 slots are the
// total across the nine rows.
TEST_F (ShortcutEditor, NineRowsLayOutAt280By440AndDoubleAtScaleTwo)
{
    EXPECT_EQ (overlay.getPreferredBounds (1.0f), juce::Rectangle<int> (0, 0, 280, 440));
    EXPECT_EQ (overlay.getPreferredBounds (2.0f), juce::Rectangle<int> (0, 0, 560, 880));

    EXPECT_EQ (overlay.enableBounds, juce::Rectangle<int> (14, 14, 84, 30));
    EXPECT_EQ (overlay.mouseFocusBounds, juce::Rectangle<int> (182, 14, 84, 30));
    EXPECT_EQ (overlay.slotBounds.size(), 14u);
    EXPECT_EQ (overlay.slotBounds.at ({0, 0}), juce::Rectangle<int> (181, 58, 36, 26)) << "one slot, centred";
    EXPECT_EQ (overlay.slotBounds.at ({2, 0}), juce::Rectangle<int> (161, 118, 36, 26));
    EXPECT_EQ (overlay.slotBounds.at ({2, 1}), juce::Rectangle<int> (201, 118, 36, 26));
    EXPECT_EQ (overlay.rowEnableBounds.at (8), juce::Rectangle<int> (246, 296, 20, 30));
    // The enable box for row 8 ends at 326, and 326 + 8 + 14 + 8 = 356 fits above 440 − 14 = 426.
    EXPECT_LE (overlay.rowEnableBounds.at (8).getBottom() + 8 + 14 + 8, overlay.getHeight() - 14)
        << "the hint and the paragraph fit below the rows";

    // Both the look and feel and the overlay's own scale change before the repaint that lays the
    // slots out again; at scale 2 the slot at (201, 118, 36, 26) doubles to (402, 236, 72, 52).
    lookAndFeel.setScale (2.0f);
    overlay.scale = 2.0f;
    overlay.setBounds (overlay.getPreferredBounds (2.0f));
    paint();
    EXPECT_EQ (overlay.slotBounds.at ({2, 1}), juce::Rectangle<int> (402, 236, 72, 52));
    // Restores scale 1 so the fixture's later teardown or use is not left at double size.
    lookAndFeel.setScale (1.0f);
    overlay.scale = 1.0f;
}

TEST_F (ShortcutEditor, SlotsShowTheirKeysInTheRowColours)
{
    overlay.rows[1].enabled = false;
    // upKey has a code above 127, which keyCodeToDisplayString shows as "-", but the slot still
    // counts as bound and keeps the accent outline.
    overlay.rows[6].slots[0].code = juce::KeyPress::upKey; // beyond 127: bound, shown as "-"
    auto image = paint();
    // Samples the pixel at the top edge of the slot's rectangle, halfway across, where the outline
    // is drawn.
    const auto outline = [&] (int row, int slot)
    {
        const auto r = overlay.slotBounds.at ({row, slot});
        return image.getPixelAt (r.getCentreX(), r.getY());
    };
    EXPECT_TRUE (near (outline (0, 0), lookAndFeel.accentColour, 40)) << "enabled row";
    EXPECT_TRUE (near (outline (1, 0), KX::WHITE_DARK, 40)) << "disabled row";
    EXPECT_TRUE (near (outline (6, 0), lookAndFeel.accentColour, 40)) << "a key above 127 in an enabled row";
    EXPECT_EQ (KX_ModifierKeyHandler::keyCodeToDisplayString (juce::KeyPress::upKey), "-");
}

// Row 0 starts with its default 'E', and depth_up (row 2, slot 1) starts holding 'W'.
TEST_F (ShortcutEditor, AHeldKeyIsAssignedAndTakenFromTheSlotThatHadIt)
{
    clickSlot (0, 0);
    ASSERT_TRUE (overlay.isCapturing());
    EXPECT_TRUE (overlay.isTimerRunning());
    // The press is consumed while capturing. It ends the capture, stores the key as decimal "87"
    // (the ASCII code of 'W'), takes W away from depth_up and saves the whole state once.
    EXPECT_TRUE (press (juce::KeyPress ('W')));
    EXPECT_FALSE (overlay.isCapturing());
    EXPECT_EQ (code (0, 0), 'W');
    EXPECT_EQ (code (2, 1), 0) << "depth_up gave up W";
    EXPECT_EQ (stored ("active"), "87");
    EXPECT_EQ (stored ("depth_up"), "0");
    // A single assignment writes every value, including the row switches it did not touch.
    EXPECT_EQ (stored ("depth_down_enabled"), "1");
    EXPECT_EQ (changes, 1);
    // With no capture running, keyPressed returns false so the host can handle the key.
    EXPECT_FALSE (press (juce::KeyPress ('Z'))) << "no capture: the key is passed on";
}

// An assignment stores every slot and switch; while another process holds the settings lock and is
// stopped (a frozen host), the save waits the lock's bound once, not once for each value, and
// says why it failed.
TEST_F (ShortcutEditor, AnAssignmentWhileAStoppedProcessHoldsTheSettingsLockWaitsOnceAndSaysWhy)
{
    // Collects the reason passed to onSaveFailed, so the test can check that exactly one save
    // failure is reported.
    juce::StringArray told;
    overlay.onSaveFailed = [&told] (const juce::Result& r) { told.add (r.getErrorMessage()); };
    const StoppedLockHolder holder;
    ASSERT_TRUE (holder.ok);
    clickSlot (0, 0);
    ASSERT_TRUE (overlay.isCapturing());

    // The whole save must take less than one lock wait plus a margin; a second wait of maxWaitMs
    // would exceed that bound.
    const auto taken = secondsTaken ([this] { EXPECT_TRUE (press (juce::KeyPress ('W'))); });
    EXPECT_LT (taken, SettingsFileLock::maxWaitMs / 1000.0 + lockWaitRuledOutSeconds)
        << "a second wait of " << SettingsFileLock::maxWaitMs << " ms";
    EXPECT_EQ (told, juce::StringArray (SettingsFileLock::busyReason));
    // Nothing reached the store while it was locked.
    EXPECT_EQ (stored ("active"), "<none>");
    EXPECT_EQ (code (0, 0), 'W') << "kept in the editor for the next save";
}

// Empties row 1 first so the erase loop below can show that clearing a slot leaves another empty
// slot as it is.
TEST_F (ShortcutEditor, EscapeCancelsDeleteClearsAndControlKeysAreSwallowed)
{
    overlay.rows[1].slots[0].code = 0;
    for (const int mods : {0, (int) juce::ModifierKeys::ctrlModifier})
    {
        clickSlot (0, 0);
        // Escape is tested both with no modifiers and with Ctrl held, and both cancel without
        // storing anything or calling onChange.
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (mods), 0)));
        EXPECT_FALSE (overlay.isCapturing()) << "Escape, with Ctrl held too, cancels: " << mods;
        EXPECT_EQ (code (0, 0), 'E');
        EXPECT_EQ (stored ("active"), "<none>") << "nothing stored";
        EXPECT_EQ (changes, 0);
    }

    clickSlot (0, 0);
    // Ctrl combinations, Tab and Return are consumed but neither assign a key nor end the capture.
    for (const auto& k : {juce::KeyPress ('K', juce::ModifierKeys::ctrlModifier, 0),
                          juce::KeyPress (juce::KeyPress::tabKey), juce::KeyPress (juce::KeyPress::returnKey)})
    {
        EXPECT_TRUE (press (k));
        EXPECT_TRUE (overlay.isCapturing()) << k.getTextDescription();
    }
    EXPECT_EQ (code (0, 0), 'E');

    // Delete and Backspace each clear the captured slot to 0 and store "0". Row 2's 'Q' shows that
    // an erase takes nothing from other slots.
    for (const int erase : {(int) juce::KeyPress::deleteKey, (int) juce::KeyPress::backspaceKey})
    {
        overlay.rows[0].slots[0].code = 'E';
        clickSlot (0, 0);
        EXPECT_TRUE (press (juce::KeyPress (erase)));
        EXPECT_EQ (code (0, 0), 0);
        EXPECT_EQ (stored ("active"), "0");
        EXPECT_EQ (code (1, 0), 0) << "another empty slot is left alone";
        EXPECT_EQ (code (2, 0), 'Q');
    }
}

// Shift and Alt produce no key press, so the capture's timer reads currentModifiers instead. Only
// Shift alone or Alt alone is assigned; any combination, or no modifier at all, keeps the slot at
// 'E' and the capture running.
TEST_F (ShortcutEditor, ShiftAndAltAreTakenFromThePoll)
{
    struct Case
    {
        int mods;
        int expected;
    };
    const Case cases[] = {
        {juce::ModifierKeys::shiftModifier, shiftCode},
        {juce::ModifierKeys::altModifier, altCode},
        {juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier, 'E'},
        {juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier, 'E'},
        {juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier, 'E'},
        {0, 'E'},
    };
    for (const auto& c : cases)
    {
        // Reloads before each case so that a Shift taken from focus_lf in one case does not carry
        // over into the next.
        overlay.loadAll();
        overlay.rows[0].slots[0].code = 'E';
        clickSlot (0, 0);
        modifiers = juce::ModifierKeys (c.mods);
        // Runs one poll tick directly, so the test does not wait for the real timer.
        overlay.timerCallback();
        EXPECT_EQ (code (0, 0), c.expected) << c.mods;
        EXPECT_EQ (overlay.isCapturing(), c.expected == 'E') << c.mods;
        if (c.expected == shiftCode)
        {
            EXPECT_EQ (code (7, 0), 0) << "focus_lf gave up Shift";
        }
        // (2, 2) lies outside every slot and switch, so the click only ends the capture.
        overlay.mouseDown (clickAt (overlay, {2, 2}, leftButton)); // a click on nothing ends the capture
        EXPECT_FALSE (overlay.isCapturing());
        modifiers = {};
    }
}

// Moves Q onto depth_up, which empties depth_down; the reset below then shows that a reset
// restores the default without taking the key from its current holder.
TEST_F (ShortcutEditor, SlotMenuResetsOrClearsAndADismissedMenuStoresNothing)
{
    clickSlot (2, 1);
    // Q now sits on depth_up; depth_down still defaults to Q too after a reset.
    press (juce::KeyPress ('Q'));
    ASSERT_EQ (code (2, 0), 0);
    changes = 0;

    // Starts a capture on row 0 so the right click can show that opening a menu ends it.
    clickSlot (0, 0); // a capture elsewhere ends when the menu opens
    clickSlot (2, 0, rightButton);
    EXPECT_FALSE (overlay.isCapturing());
    // The reset item names the default key, here Q for depth_down.
    EXPECT_EQ (menuItems, juce::StringArray ({"Reset to Default (Q)", "Clear"}));
    // 0 is a dismissed menu: no onChange and no store write.
    menuDone (0);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (stored ("depth_down"), "0");

    // 1 is Reset: depth_down gets back Q, stored as "81", and depth_up keeps its own Q.
    clickSlot (2, 0, rightButton);
    menuDone (1);
    EXPECT_EQ (code (2, 0), 'Q');
    EXPECT_EQ (code (2, 1), 'Q') << "a reset takes the key from no other slot";
    EXPECT_EQ (stored ("depth_down"), "81");
    EXPECT_EQ (changes, 1);

    // focus_lf's default is the Shift code, so its reset item reads "(Shift)"; 2 is Clear, which
    // stores "0".
    clickSlot (7, 0, rightButton);
    EXPECT_EQ (menuItems[0], "Reset to Default (Shift)");
    menuDone (2);
    EXPECT_EQ (code (7, 0), 0);
    EXPECT_EQ (stored ("focus_lf"), "0");
}

// The menu callback outlives the overlay it came from; calling it with 2 (Clear) after the
// overlay's scope has closed must not touch the destroyed overlay.
TEST (ShortcutEditorMenu, AnswerAfterTheEditorIsGoneDoesNothing)
{
    std::function<void (int)> done;
    {
        KX_LookAndFeel lf;
        KX_ShortcutOverlay overlay;
        overlay.addRow ("Active", {{"active", 'E'}});
        overlay.themeLookAndFeel = &lf;
        overlay.setBounds (overlay.getPreferredBounds (1.0f));
        juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
        juce::Graphics g (image);
        overlay.paint (g);
        overlay.showMenu = [&] (juce::PopupMenu&, juce::PopupMenu::Options, std::function<void (int)> d)
        { done = std::move (d); };
        overlay.mouseDown (clickAt (overlay, overlay.slotBounds.at ({0, 0}).getCentre(), rightButton));
    }
    ASSERT_TRUE (done != nullptr);
    done (2);
}

// Each of the three switches flips its flag and stores "1" or "0" for the new state, one onChange
// per click.
TEST_F (ShortcutEditor, SwitchesAndRowBoxesAreStoredWhenClicked)
{
    struct Case
    {
        juce::Rectangle<int>* area;
        bool* flag;
        const char* key;
    };
    // Pointers into the overlay's own members, so one loop can click each area and read back the
    // matching flag.
    const Case cases[] = {{&overlay.enableBounds, &overlay.enabled, "enabled"},
                          {&overlay.showFocusBounds, &overlay.visualizeFocus, "visualize_focus"},
                          {&overlay.mouseFocusBounds, &overlay.mouseFocus, "mouse_focus"}};
    for (const auto& c : cases)
    {
        const bool before = *c.flag;
        overlay.mouseDown (clickAt (overlay, c.area->getCentre(), leftButton));
        EXPECT_EQ (*c.flag, ! before) << c.key;
        EXPECT_EQ (stored (c.key), before ? "0" : "1");
    }
    EXPECT_EQ (changes, 3);

    // A click on row 2's enable box while row 3 is capturing stores depth_down_enabled as "0" and
    // leaves the capture running.
    clickSlot (3, 0);
    overlay.mouseDown (clickAt (overlay, overlay.rowEnableBounds.at (2).getCentre(), leftButton));
    EXPECT_FALSE (overlay.rows[2].enabled);
    EXPECT_EQ (stored ("depth_down_enabled"), "0");
    EXPECT_TRUE (overlay.isCapturing()) << "a switch click keeps the capture";
}

// The store is written directly, bypassing the overlay, to check how loadAll parses text. The
// three top switches count as on only for "1". A row switch counts as off only for "0". A
// non-numeric key becomes 0, and an empty or missing key falls back to the default.
TEST_F (ShortcutEditor, StoredValuesAreReadAsWritten)
{
    struct Entry
    {
        const char* key;
        const char* value;
    };
    for (const auto& e : std::initializer_list<Entry>{{"enabled", "yes"},
                                                      {"visualize_focus", "0"},
                                                      {"mouse_focus", "1"},
                                                      {"tilt_down_enabled", "yes"},
                                                      {"recover_down_enabled", "0"},
                                                      {"output_up", "abc"},
                                                      {"output_down", ""},
                                                      {"focus_hf", "983041"}})
        store().setConfigValue ("shortcuts", e.key, e.value);
    // Depth_down's slot is changed only in memory, with no stored value behind it, so loadAll has
    // to restore the default Q.
    overlay.rows[2].slots[0].code = 'Z'; // changed in memory, absent from the settings

    overlay.loadAll();
    EXPECT_FALSE (overlay.enabled) << "only \"1\" is on";
    EXPECT_FALSE (overlay.visualizeFocus);
    EXPECT_TRUE (overlay.mouseFocus);
    EXPECT_TRUE (overlay.rows[4].enabled) << "a row is on unless \"0\"";
    EXPECT_FALSE (overlay.rows[5].enabled);
    EXPECT_EQ (code (6, 1), 0) << "not a number: no key";
    EXPECT_EQ (code (6, 0), 'V') << "empty: the default";
    EXPECT_EQ (code (8, 0), shiftCode);
    EXPECT_EQ (code (2, 0), 'Q') << "missing: back to the default";

    // Rows added while configManager is set are read from the store as they are added, without a
    // call to loadAll.
    KX_ShortcutOverlay late;
    late.configManager = &store();
    addProductRows (late);
    EXPECT_EQ (late.rows[6].slots[1].code, 0) << "rows added after the store is set read it at once";
    EXPECT_FALSE (late.rows[5].enabled);
}

/** The saved shortcuts pushed into a real main panel over the product processor. */
struct PanelObeys : ShortcutEditor
{
    // A bare editor of 853 × 200 that hosts the main panel; paint does nothing.
    struct HostEditor : juce::AudioProcessorEditor
    {
        explicit HostEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (853, 200); }
        void paint (juce::Graphics&) override {}
    };

    PanelObeys()
    {
        panel->setEditorRefs (&store(), &processor, &poller);
        panel->init();
        // The panel's timer is stopped so that only the test's own calls change its state.
        panel->stopTimer();
        panel->setScale (1.0f);
        panel->setBounds (0, 40, 853, 160);
        editor->addAndMakeVisible (*panel);
        // From here on, every overlay save pushes the shortcuts and the slider list into the
        // panel; the direct call then applies the state that was just loaded.
        overlay.onChange = [this] { overlay.applyTo (panel->shortcuts, panel->getSliders()); };
        overlay.onChange();
    }

    // Depth is read from the processor's parameter manager, so the test sees the panel's effect on
    // the parameter rather than on a widget.
    double depth() { return processor.getParamManager()[KXP.depth]->getValue(); }

    KX_Orvel_Assets assets;
    KX_UI_State poller{&processor.getUberParamManager()};
    std::unique_ptr<HostEditor> editor = std::make_unique<HostEditor> (processor);
    std::unique_ptr<KX_Orvel_Main_Component> panel = std::make_unique<KX_Orvel_Main_Component> (assets);
};

TEST_F (PanelObeys, SavedKeysAndSwitchesReachThePanel)
{
    auto& keys = panel->shortcuts;
    EXPECT_FALSE (keys.shortcutsEnabled) << "off by default";
    const auto before = depth();
    // Shortcuts are off by default, so 'W' must not move Depth whatever keyPressed returns.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('W')) && depth() != before);
    EXPECT_EQ (depth(), before);

    // Enabling turns the shortcuts on; the mouse focus click turns off both mouse-over
    // requirements.
    overlay.mouseDown (clickAt (overlay, overlay.enableBounds.getCentre(), leftButton));
    overlay.mouseDown (clickAt (overlay, overlay.mouseFocusBounds.getCentre(), leftButton));
    EXPECT_TRUE (keys.shortcutsEnabled);
    EXPECT_FALSE (keys.keysNeedMouseOver);
    EXPECT_FALSE (keys.focusNeedsMouseOver);

    // K is bound to depth_up, and the panel must step Depth on it at once.
    clickSlot (2, 1);
    press (juce::KeyPress ('K'));
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('K')));
    const auto stepped = depth();
    EXPECT_NE (stepped, before) << "the newly bound key steps Depth";
    panel->shortcuts.keyReleased();

    // depth_down is cleared, so Q no longer steps Depth.
    clickSlot (2, 0);
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    panel->keyPressed (juce::KeyPress ('Q'));
    EXPECT_EQ (depth(), stepped) << "the cleared key does nothing";

    // Switching off row 2 disables its remaining key K.
    overlay.mouseDown (clickAt (overlay, overlay.rowEnableBounds.at (2).getCentre(), leftButton));
    panel->keyPressed (juce::KeyPress ('K'));
    EXPECT_EQ (depth(), stepped) << "a switched-off row does nothing";

    overlay.mouseDown (clickAt (overlay, overlay.showFocusBounds.getCentre(), leftButton));
    EXPECT_FALSE (keys.visualizeFocus);
}

// marks() collects the distinct shiftReserved values across every sub-slider of every slider, so
// {true} means all of them are marked and {false} means none are.
TEST_F (PanelObeys, ShiftMarkerReachesEverySubSlider)
{
    const auto marks = [&]
    {
        juce::Array<bool> m;
        for (auto* s : panel->getSliders())
            for (const auto& sub : s->getSliders())
                m.addIfNotAlreadyThere (sub.slider->shiftReserved);
        return m;
    };
    ASSERT_FALSE (panel->getSliders().isEmpty());
    // With its defaults loaded, focus_lf holds Shift on an enabled row, so Shift is reserved on
    // every sub-slider.
    EXPECT_EQ (marks(), juce::Array<bool> ({true})) << "Shift on the enabled focus row";

    // Turning row 7 off drops the marker, and the second click turns it back on before L replaces
    // Shift in the slot.
    overlay.mouseDown (clickAt (overlay, overlay.rowEnableBounds.at (7).getCentre(), leftButton));
    EXPECT_EQ (marks(), juce::Array<bool> ({false})) << "row switched off";
    overlay.mouseDown (clickAt (overlay, overlay.rowEnableBounds.at (7).getCentre(), leftButton));
    clickSlot (7, 0);
    press (juce::KeyPress ('L'));
    EXPECT_EQ (marks(), juce::Array<bool> ({false})) << "focus on a letter";
}

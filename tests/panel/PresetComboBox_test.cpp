/*
 * Tests PresetComboBox's right-click operations menu. They check which items createContextMenu
 * builds under its enable switches, how a chosen id reaches onMenuResult together with the box's
 * parent as it is when the menu closes, which click opens which popup, and how setScale reaches
 * the menu's look-and-feel. Most tests replace showMenu with a lambda that captures the built menu
 * and its completion callback, so the test can answer with any id at once. One test uses the real
 * popup and pumps messages until its result arrives. The fixture places the box inside a parent on
 * the desktop so that the real menu has somewhere to appear.
 */
#include "panel/PresetComboBox.h"

#include "OverlayTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvel::test;

namespace
{
// One flattened menu item. Separators get id 0 so the expected list can mark them without text.
struct Entry
{
    int id; // 0 for a separator
    juce::String text;
    bool enabled;
};

// Walks the menu's top level with MenuItemIterator and records each item in order, separators
// included.
std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({item.isSeparator ? 0 : item.itemID, item.text, item.isEnabled});
    }
    return entries;
}

// Builds a one-click synthetic event at (4, 4) on c carrying the given buttons.
juce::MouseEvent pressOn (juce::Component& c, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p{4.0f, 4.0f};
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

/** A box in a parent window on the desktop, recording what its menu reports. */
struct PresetBox : ::testing::Test
{
    PresetBox()
    {
        parent->setSize (300, 60);
        parent->addAndMakeVisible (box);
        box.setBounds (10, 10, 200, 24);
        parent->addToDesktop (0);
        parent->setVisible (true);
        // Stores the chosen id and the parent the box reports. result stays empty until the menu
        // answers.
        box.onMenuResult = [this] (int id, juce::Component* from)
        {
            result = id;
            reportedParent = from;
        };
    }
    ~PresetBox() override
    {
        // Closes any real menu left open and pumps messages briefly so that its pending callback
        // can run. The parent may already be gone after the parent-lookup test.
        juce::PopupMenu::dismissAllActiveMenus();
        pump (20);
        if (parent != nullptr)
            parent->removeFromDesktop();
    }

    // Sets all four enable switches together so that each case starts from a known state.
    void allSwitches (bool on) { box.resetEnabled = box.deleteEnabled = box.userPresetsShown = box.revertEnabled = on; }

    PresetComboBox box;
    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();
    std::optional<int> result;
    juce::Component* reportedParent = nullptr;
};
} // namespace

TEST_F (PresetBox, MenuEntriesIdsAndEnabledStates)
{
    allSwitches (true);
    // Twelve entries, with separators at positions 1, 5 and 8. The ids do not follow display
    // order: 8 and 9 appear before 5, 6 and 7.
    const std::vector<Entry> full = {
        {1, "Reset to Original State", true},
        {0, "", false},
        {2, "Save As New Global User Preset...", true},
        {3, "Overwrite/Rename Selected User Preset...", true},
        {4, "Delete Selected User Preset", true},
        {0, "", false},
        {8, "Save As Default State", true},
        {9, "Revert Default State To Factory Setting", true},
        {0, "", false},
        {5, "Copy State (Ctrl+C)", true},
        {6, "Paste State (Ctrl+V)", true},
        {7, "Share State...", true},
    };
    const auto entries = entriesOf (box.createContextMenu());
    ASSERT_EQ (entries.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i)
    {
        EXPECT_EQ (entries[i].id, full[i].id) << i;
        if (full[i].id != 0)
        {
            EXPECT_EQ (entries[i].text, full[i].text);
            EXPECT_TRUE (entries[i].enabled) << full[i].text;
        }
    }

    // Each switch governs its own item only; the rest stay enabled.
    struct Case
    {
        // A pointer to one bool member, so each case can switch off a different flag on the same
        // box.
        bool PresetComboBox::*flag;
        int id;
    };
    for (const auto& c : {Case{&PresetComboBox::resetEnabled, 1}, Case{&PresetComboBox::deleteEnabled, 4},
                          Case{&PresetComboBox::revertEnabled, 9}})
    {
        allSwitches (true);
        box.*c.flag = false;
        for (const auto& e : entriesOf (box.createContextMenu()))
        {
            if (e.id != 0)
            {
                // Only the item whose id belongs to the switched-off flag is disabled.
                EXPECT_EQ (e.enabled, e.id != c.id) << e.id;
            }
        }
    }

    allSwitches (true);
    // With user presets hidden, the menu drops everything except Reset, even though the other
    // switches are on.
    box.userPresetsShown = false;
    const auto onlyReset = entriesOf (box.createContextMenu());
    ASSERT_EQ (onlyReset.size(), 1u);
    EXPECT_EQ (onlyReset[0].id, 1);
}

TEST_F (PresetBox, StartsWithUserPresetsHiddenAndRevertDisabled)
{
    EXPECT_FALSE (box.userPresetsShown);
    EXPECT_FALSE (box.revertEnabled);
    EXPECT_TRUE (box.getName().isEmpty());
    EXPECT_FLOAT_EQ (box.menuLookAndFeel.scale, 1.0f);
    EXPECT_TRUE (box.isPaintingUnclipped());
}

TEST_F (PresetBox, EachEntryReachesTheEditorWithTheParent)
{
    // The test answers the menu: it keeps what the box shows and the callback.
    std::vector<Entry> shown;
    std::function<void (int)> answer;
    // Stands in for the real popup. It checks that the box targets itself, keeps the flattened
    // menu and holds the completion callback for the test to call.
    box.showMenu = [&] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
    {
        EXPECT_EQ (options.getTargetComponent(), &box);
        shown = entriesOf (menu);
        answer = std::move (done);
    };
    allSwitches (true);
    // Includes 0, the id a dismissed menu reports, alongside every item id.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
    {
        SCOPED_TRACE (id);
        result.reset();
        answer = nullptr;
        box.mouseDown (pressOn (box, rightButton));
        ASSERT_TRUE (answer != nullptr);
        // allSwitches (true) also leaves user presets shown, so the full twelve-entry menu is
        // built each time.
        EXPECT_EQ (shown.size(), 12u);
        answer (id);
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ (*result, id);
        EXPECT_EQ (reportedParent, parent.get());
    }

    // The parent is looked at when the menu closes, not when it opened.
    box.mouseDown (pressOn (box, rightButton));
    // The box is detached and the parent destroyed before the answer arrives, so the callback
    // finds no parent. This shows the parent is read when the menu closes.
    parent->removeChildComponent (&box);
    parent.reset();
    answer (6);
    EXPECT_EQ (*result, 6);
    EXPECT_EQ (reportedParent, nullptr);
}

TEST_F (PresetBox, DismissingTheRealMenuReportsZero)
{
    box.mouseDown (pressOn (box, rightButton));
    // Lets the real popup open before it is dismissed. Its result arrives asynchronously, hence
    // the wait loop.
    pump (20);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([this] { return result.has_value(); }));
    EXPECT_EQ (*result, 0);
    EXPECT_EQ (reportedParent, parent.get());
}

TEST_F (PresetBox, OnlyARightClickOnAnEnabledBoxOpensTheMenu)
{
    int shownCount = 0;
    box.showMenu = [&] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>) { ++shownCount; };
    box.addItem ("Default", 1);
    // A disabled box ignores the right click: showMenu is not called and no list popup opens.
    box.setEnabled (false);
    box.mouseDown (pressOn (box, rightButton));
    EXPECT_EQ (shownCount, 0);
    EXPECT_FALSE (box.isPopupActive());

    // A left click opens the preset list, never the operations menu.
    box.setEnabled (true);
    // The item added above gives the left click a preset list to pop up.
    box.mouseDown (pressOn (box, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_TRUE (box.isPopupActive());
    EXPECT_EQ (shownCount, 0);
    box.hidePopup();

    box.mouseDown (pressOn (box, rightButton));
    EXPECT_EQ (shownCount, 1);
}

TEST_F (PresetBox, ScaleReachesTheMenuOnlyWhenItChanges)
{
    box.setScale (1.5f);
    EXPECT_FLOAT_EQ (box.getScale(), 1.5f);
    EXPECT_FLOAT_EQ (box.menuLookAndFeel.scale, 1.5f);

    // Marks the look-and-feel: an unchanged scale must not lay the box out again.
    box.menuLookAndFeel.scale = 7.0f;
    box.setScale (1.5f);
    EXPECT_FLOAT_EQ (box.menuLookAndFeel.scale, 7.0f);
    box.setScale (2.0f);
    EXPECT_FLOAT_EQ (box.menuLookAndFeel.scale, 2.0f);
    // A resize alone does not push a scale into the menu's look-and-feel.
    box.setBounds (0, 0, 120, 20);
    EXPECT_FLOAT_EQ (box.menuLookAndFeel.scale, 2.0f);
}

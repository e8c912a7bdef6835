// The editor's right-click menu, copy and paste of the state line through the system
// clipboard, and the UI scale steps with their toolbar heights and window sizes.

#include "ChildExit.h"
#include "EditorFixture.h"
#include "HostileXml.h"

#include <clocale>

using namespace orvel::test;

namespace
{
// Fixture for the menu tests. The editor is opened but not put on the desktop; tests that need a
// peer add it themselves.
struct Menus : public EditorTest
{
    Menus() { editor = openEditor(); }
    ~Menus() override { editor.reset(); }

    // A flat copy of one popup-menu item, so that a test can compare menus as plain values.
    struct Entry
    {
        int id;
        juce::String text;
        bool enabled, ticked, header, separator;
    };

    // Walks only the top level of the menu, because MenuItemIterator does not descend into
    // submenus unless asked to.
    static std::vector<Entry> entries (const juce::PopupMenu& menu)
    {
        std::vector<Entry> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            out.push_back (
                {item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator});
        }
        return out;
    }

    // Texts of the ticked items, in menu order. At most one scale step is expected to be ticked.
    static juce::StringArray ticked (const juce::PopupMenu& menu)
    {
        juce::StringArray t;
        for (const auto& e : entries (menu))
            if (e.ticked)
                t.add (e.text);
        return t;
    }

    std::unique_ptr<TestEditor> editor;
};

// The caller's extra items come first, then the scale header and its four steps, the instance
// entry, the state items and the screenshot item, with separators between the groups.
TEST_F (Menus, GlobalMenuListsExtraItemsThenScaleInstanceStateAndScreenshot)
{
    juce::PopupMenu extra;
    extra.addItem (9001, "Shortcuts...");
    extra.addSeparator();
    const auto items = entries (editor->buildGlobalContextMenu (extra));

    juce::StringArray texts;
    for (const auto& e : items)
        texts.add (e.separator ? "---" : (e.header ? "[" + e.text + "]" : juce::String (e.id) + " " + e.text));
    const juce::StringArray expected{"9001 Shortcuts...",
                                     "---",
                                     "[User Interface Scale]",
                                     "20 100%",
                                     "21 125%",
                                     "22 150%",
                                     "23 200%",
                                     "---",
                                     "99 Instance: " + processor->getInstanceName(),
                                     "---",
                                     "5 Copy State (Ctrl+C)",
                                     "6 Paste State (Ctrl+V)",
                                     "7 Share State...",
                                     "---",
                                     "9100 Save Screenshot to Desktop"};
    EXPECT_EQ (texts, expected);
    for (const auto& e : items)
        EXPECT_TRUE (e.enabled || e.separator || e.header) << e.text;

    EXPECT_EQ (ticked (editor->buildGlobalContextMenu ({})), juce::StringArray ("100%"));
    editor->setScale (1.25f);
    EXPECT_EQ (ticked (editor->buildGlobalContextMenu ({})), juce::StringArray ("125%"));
    editor->setScale (1.75f);
    // 1.75 lies between steps, so no step is ticked, although setScale accepts 1.75.
    EXPECT_TRUE (ticked (editor->buildGlobalContextMenu ({})).isEmpty()) << "no step is ticked between steps";

    // With the scale menu disabled, the header, its steps and the separator after them are left
    // out, so the instance entry comes first.
    editor->scaleMenuEnabled = false;
    const auto withoutScale = entries (editor->buildGlobalContextMenu ({}));
    ASSERT_FALSE (withoutScale.empty());
    EXPECT_EQ (withoutScale.front().id, QuillonEditor::menuRenameInstance);
}

// The static handler acts only on a live QuillonEditor and a known id. Each call after the first
// is one that must be ignored, so the scale stays at 1.5.
TEST_F (Menus, MenuResultsReachTheLiveEditorOnly)
{
    QuillonEditor::contextMenuClicked (QuillonEditor::menuScale150, editor.get());
    EXPECT_FLOAT_EQ (editor->scale, 1.5f);
    QuillonEditor::contextMenuClicked (QuillonEditor::menuScale100, nullptr);
    juce::Component notAnEditor;
    QuillonEditor::contextMenuClicked (QuillonEditor::menuScale100, &notAnEditor);
    QuillonEditor::contextMenuClicked (QuillonEditor::menuDismissed, editor.get());
    // 12345 is not one of the menu ids, so it falls outside every case the handler knows.
    QuillonEditor::contextMenuClicked (12345, editor.get());
    EXPECT_FLOAT_EQ (editor->scale, 1.5f);

    // A right click opens the menu asynchronously; dismissing it changes nothing.
    editor->setVisible (true);
    editor->addToDesktop (0);
    auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 40.0f},
                                   juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                                   0.0f, editor.get(), editor.get(), juce::Time::getCurrentTime(), {10.0f, 40.0f},
                                   juce::Time::getCurrentTime(), 1, false);
    editor->mouseDown (event);
    // dismissAllActiveMenus returns whether it closed any menu. False here shows the right click
    // only posted the menu, without showing it yet.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "shown only by the posted call";
    // Pumping until a menu is shown and dismissed. The dismissed result that follows must leave
    // the scale unchanged.
    ASSERT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    runMessageLoopFor (50);
    EXPECT_FLOAT_EQ (editor->scale, 1.5f);

    // Closing the editor with the menu open: the late result finds no editor.
    editor->mouseDown (event);
    runMessageLoopFor (50);
    editor.reset();
    runMessageLoopFor (50);
}

// The box's menu is never shown. showMenu is replaced so the test keeps the completion callback
// and answers it with a chosen item, as a user would.
TEST_F (Menus, ThePresetBoxMenuIsCarriedOutByTheEditor)
{
    editor->tick();
    const auto original = store().getValue (KXP.depth);
    processor->setParameterNotifyingHost (KXP.depth, 0.95f);
    ASSERT_NE (store().getValue (KXP.depth), original);
    editor->tick();
    // After the depth change, the tick must have enabled the reset item, or the reset answer would
    // prove nothing.
    ASSERT_TRUE (editor->presetBox.resetEnabled) << "the tick sets the box's switches";
    std::function<void (int)> answer;
    editor->presetBox.showMenu = [&] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> done)
    { answer = std::move (done); };
    const auto rightClick = [&]
    {
        const juce::Point<float> at (5.0f, 5.0f);
        editor->presetBox.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                                       juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                                       0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor->presetBox,
                                                       &editor->presetBox, juce::Time::getCurrentTime(), at,
                                                       juce::Time::getCurrentTime(), 1, false));
    };

    rightClick();
    ASSERT_TRUE (answer != nullptr);
    answer (PresetComboBox::resetPreset);
    EXPECT_EQ (store().getValue (KXP.depth), original) << "reset to the preset's values";

    rightClick();
    answer (PresetComboBox::shareState);
    ASSERT_NE (editor->getDialog(), nullptr);
    EXPECT_EQ (editor->getDialogOverlay()->getTitle(), "SHARE PRESET");

    // The box follows the editor's scale.
    editor->setScale (1.5f);
    // The box takes its scale from the editor's setScale, with no separate call needed.
    EXPECT_FLOAT_EQ (editor->presetBox.getScale(), 1.5f);
}

// Copy puts the state line on the system clipboard, and paste takes it back as exactly one undo
// step, even when nothing changes.
TEST_F (Menus, CopyAndPasteGoThroughTheClipboardAsOneUndoStep)
{
    editor->copy();
    const auto line = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (line.startsWith ("<Orvel "));
    EXPECT_FALSE (line.containsAnyOf ("\r\n"));
    EXPECT_FALSE (line.contains ("<?xml"));
    EXPECT_EQ (line, editor->getStateLine());

    const int stepsBefore = store().undoInfo.getUndoItemsCount();
    const auto before = store().getValue (KXP.depth);
    editor->paste();
    // Pasting the unchanged state still records one step.
    EXPECT_EQ (store().undoInfo.getUndoItemsCount(), stepsBefore + 1) << "a paste is one undo step";
    EXPECT_EQ (store().getValue (KXP.depth), before);

    processor->setParameterNotifyingHost (KXP.depth, 0.95f);
    const auto stepsAfterEdit = store().undoInfo.getUndoItemsCount();
    // HostRecorder counts what the processor reports to the host during the paste: at least one
    // value change and exactly one display update.
    HostRecorder host;
    processor->addListener (&host);
    editor->paste();
    processor->removeListener (&host);
    EXPECT_EQ (store().getValue (KXP.depth), before);
    EXPECT_EQ (store().undoInfo.getUndoItemsCount(), stepsAfterEdit + 1);
    EXPECT_GT (host.values, 0) << "the host learns the pasted values at once";
    EXPECT_EQ (host.displays, 1);

    // Lines that are not ours change nothing.
    processor->setParameterNotifyingHost (KXP.depth, 0.95f);
    const auto edited = store().getValue (KXP.depth);
    const auto steps = store().undoInfo.getUndoItemsCount();
    auto foreign = line.replace ("<Orvel ", "<Other ");
    // Adding maxStateBytes spaces makes the text longer than maxStateBytes for any non-empty line,
    // so the size limit must reject it.
    const auto tooLarge = line + juce::String::repeatedString (" ", QuillonAudioProcessor::maxStateBytes);
    for (const auto& text :
         {foreign, juce::String ("not xml at all"), juce::String(), line.substring (0, 20), tooLarge})
    {
        SCOPED_TRACE (text.substring (0, 80));
        editor->paste (text);
        EXPECT_EQ (store().getValue (KXP.depth), edited);
        EXPECT_EQ (store().undoInfo.getUndoItemsCount(), steps);
    }

    // The share dialog's preset name rides along without changing the paste.
    auto named = line.replace ("<Orvel ", "<Orvel _preset_name=\"Shared\" ");
    editor->paste (named);
    EXPECT_EQ (store().getValue (KXP.depth), before);
}

// A line from the clipboard may be anything: one that would crash or hang the parser changes
// nothing and adds no undo step, as a line that does not parse.
TEST_F (Menus, APasteThatWouldCrashOrHangTheParserChangesNothing)
{
    // verdict records each hostile input that changed depth or the undo count, and tell() gives
    // the result that becomes the child's exit.
    const auto pasteEach = [this]
    {
        boundChild (120);
        ChildVerdict verdict;
        processor->setParameterNotifyingHost (KXP.depth, 0.95f);
        const auto edited = store().getValue (KXP.depth);
        const auto steps = store().undoInfo.getUndoItemsCount();
        for (const auto& h : hostileXml ("Orvel"))
        {
            editor->paste (h.text);
            verdict.check (store().getValue (KXP.depth) == edited && store().undoInfo.getUndoItemsCount() == steps,
                           h.what);
        }
        return verdict.tell();
    };
    // The "threadsafe" style re-runs the test binary for the child instead of forking a process
    // that already has an editor and its threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The child must exit with code 0 and print output matching "clean".
    EXPECT_EXIT (exitDeathTestChild (pasteEach()), testing::ExitedWithCode (0), "clean");
}

// Each row gives the asked scale and the scale, toolbar height, window size and stored text
// expected for it. For example, 1.6 gives a toolbar of 44 (28 × 1.6 = 44.8) and a window of 640 ×
// 524 (328 × 1.6 = 524.8), with the fractions dropped. The values 1.3, 0.5 and 2.5 all fall back
// to 1.0.
TEST_F (Menus, EachScaleStepSetsToolbarHeightWindowSizeAndStoredText)
{
    struct Case
    {
        float asked, scale;
        int toolbar, width, height;
        const char* stored;
    };
    const Case cases[] = {
        {1.25f, 1.25f, 35, 500, 410, "1.25"}, {1.0f, 1.0f, 28, 400, 328, "1.00"},   {1.5f, 1.5f, 42, 600, 492, "1.50"},
        {2.0f, 2.0f, 56, 800, 656, "2.00"},   {1.75f, 1.75f, 49, 700, 574, "1.75"}, {1.6f, 1.6f, 44, 640, 524, "1.60"},
        {1.3f, 1.0f, 28, 400, 328, "1.00"},   {0.5f, 1.0f, 28, 400, 328, "1.00"},   {2.5f, 1.0f, 28, 400, 328, "1.00"},
    };
    // A stack slider in the editor's list shows that every scale step reaches the sliders too.
    BetterSlider slider ("s");
    editor->sliders.add (&slider);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        editor->setScale (c.asked);
        EXPECT_FLOAT_EQ (editor->scale, c.scale);
        EXPECT_EQ (editor->toolbarHeight, c.toolbar);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_EQ (config ("ui_scale", "scale"), juce::String (c.stored));
        EXPECT_FLOAT_EQ (slider.getScale(), c.scale);
    }
    // The list is cleared before the slider goes out of scope, so the editor never keeps a pointer
    // to a destroyed slider.
    editor->sliders.clear();

    // Laying out again at the scale shown stores nothing: a layout is no choice of the user.
    // Picking the scale shown is one, and is stored.
    store().setConfigValue ("ui_scale", "scale", "2.00");
    // A forced layout at the stored scale must not write the config again, so the value stays as
    // it was set.
    editor->forceScale();
    EXPECT_EQ (config ("ui_scale", "scale"), "2.00");
    editor->setScale (1.0f);
    EXPECT_EQ (config ("ui_scale", "scale"), "1.00");

    // The menu's scale ids reach the same steps; a banner and a dialog follow.
    editor->showBanner (juce::Colours::red, "text", {}, true, 0);
    QuillonEditor::contextMenuClicked (QuillonEditor::menuShareState, editor.get());
    ASSERT_NE (editor->getDialog(), nullptr);
    editor->setScaleFactor (1.5f);
    QuillonEditor::contextMenuClicked (QuillonEditor::menuScale125, editor.get());
    EXPECT_FLOAT_EQ (editor->getBanner()->getScale(), 1.25f);
    EXPECT_EQ (editor->getBanner()->getHeight(), 35);
    EXPECT_FLOAT_EQ (editor->getDialog()->getScale(), 1.25f * 1.5f) << "dialogs also take the host's factor";
    EXPECT_FLOAT_EQ (editor->getDialogOverlay()->getScale(), 1.25f * 1.5f);
}

TEST_F (Menus, ScaleIsStoredWithAPointUnderADecimalCommaLocale)
{
    // The current numeric locale is saved first so that it can be restored at the end of the test.
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);
    if (std::setlocale (LC_NUMERIC, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    char probe[16];
    // The probe shows that printf really uses a comma in this locale. Otherwise the test would not
    // exercise the comma case.
    std::snprintf (probe, sizeof (probe), "%.2f", 1.25);
    EXPECT_STREQ (probe, "1,25");

    editor->setScale (1.25f);
    // The stored text keeps a point even though the locale formats with a comma.
    EXPECT_EQ (config ("ui_scale", "scale"), "1.25");

    // A comma value written directly must still read as 1.5, both on the next tick and in a new
    // editor.
    store().setConfigValue ("ui_scale", "scale", "1,50");
    editor->tick();
    EXPECT_FLOAT_EQ (editor->scale, 1.5f);
    auto second = openEditor();
    EXPECT_FLOAT_EQ (second->scale, 1.5f);
    second.reset();
    std::setlocale (LC_NUMERIC, previous.c_str());
}
} // namespace

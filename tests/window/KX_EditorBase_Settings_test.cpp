// The settings dialog as Orvel's editor opens it: its settings button on a real editor of a real
// processor, the dialog-open switch and the button's state, and a rescale from the dialog.

#include "OpenOrvelEditor.h"
#include "OverlayTestHelpers.h"
#include "SaveAlerts.h"
#include "settings/KX_DrawingSectionBody.h"
#include "settings/KX_SettingsOverlay.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** A processor made as the host makes it, with its editor open in a desktop window. */
struct OpenEditor : OpenOrvelEditor
{
    KX_SettingsOverlay& frame()
    {
        return *dynamic_cast<KX_SettingsOverlay*> (editor->getSettingsWindow()->getContentComponent());
    }

    /** The Drawing section, shown as a user shows it: its row in the dialog's list clicked. */
    KX_DrawingSectionBody* showDrawingSection()
    {
        for (auto& section : frame().getSections())
            if (section.name == "Drawing")
            {
                // The list rows are known once the dialog has painted.
                pumpUntil ([&] { return ! section.listBounds.isEmpty(); });
                clickAt (frame(), section.listBounds.getCentre());
                auto* body = dynamic_cast<KX_DrawingSectionBody*> (section.items[0].component.get());
                return body != nullptr && body->isShowing() ? body : nullptr;
            }
        return nullptr;
    }
};
} // namespace

TEST (EditorSettings, TheSettingsButtonOpensOneDialogAndClosingClearsItsState)
{
    OpenEditor e;
    auto& button = e.editor->getSettingsIconButton();
    clickOn (button);
    auto* first = e.editor->getSettingsWindow();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getName(), "Settings");
    EXPECT_EQ (e.frame().getWidth(), 460);
    EXPECT_EQ (e.frame().getHeight(), 360);
    EXPECT_EQ (e.frame().getSections().size(), 7u);
    EXPECT_TRUE (e.editor->getMainPanel().shortcuts.dialogOpen);
    EXPECT_EQ (button.getValue(), 1);

    juce::Component::SafePointer<juce::Component> watch (first);
    e.editor->showKxSettings();
    EXPECT_EQ (watch, nullptr) << "opening again replaces the window";

    e.editor->getSettingsWindow()->closeButtonPressed();
    EXPECT_FALSE (e.editor->getMainPanel().shortcuts.dialogOpen);
    EXPECT_EQ (button.getValue(), 0);

    // A dialog open while the editor goes away closes the normal way, and the editor may go.
    e.editor->showKxSettings();
    e.editor->setVisible (false);
    runMessageLoopUntil ([&] { return ! e.editor->getMainPanel().shortcuts.dialogOpen; });
    EXPECT_FALSE (e.editor->getMainPanel().shortcuts.dialogOpen);
    EXPECT_EQ (button.getValue(), 0);
}

TEST (EditorSettings, AScaleClickedInTheDialogRescalesEditorAndDialog)
{
    OpenEditor e;
    e.editor->showKxSettings();
    KX_DrawingSectionBody* drawing = nullptr;
    for (auto& section : e.frame().getSections())
        if (section.name == "Drawing")
            drawing = dynamic_cast<KX_DrawingSectionBody*> (section.items[0].component.get());
    ASSERT_NE (drawing, nullptr);

    drawing->getScaleButton (1).triggerClick();
    runMessageLoopFor (50);
    EXPECT_FLOAT_EQ (e.editor->getUiScale(), 1.25f);
    EXPECT_EQ (e.frame().getWidth(), 575);
    EXPECT_EQ (e.frame().getHeight(), 450);
    EXPECT_TRUE (drawing->getScaleButton (1).getToggleState());
    EXPECT_EQ (e.editor->getWidth(), 1066);
}

// The button a click turns off stores its scale too, so one click stores twice.
TEST (EditorSettings, AScaleClickedInTheDialogThatCannotBeStoredIsToldOncePerClick)
{
    OpenEditor e;
    std::vector<ProductAlert> alerts;
    e.editor->alert = [&alerts] (const ProductAlert& a) { alerts.push_back (a); };
    e.editor->showKxSettings();
    auto* drawing = e.showDrawingSection();
    ASSERT_NE (drawing, nullptr);

    struct Case
    {
        const char* what;
        std::function<void()> pick;
        const char* stored;
        int stores;
    };
    const auto click = [drawing] (int button)
    { return [drawing, button] { clickOn (drawing->getScaleButton (button)); }; };
    const Case cases[] = {
        {"125 % over 100 %", click (1), "1.25", 2},
        {"125 % again", click (1), "1.25", 1},
        {"200 % over 125 %", click (3), "2.00", 2},
        {"150 % from the right-click menu",
         [&e] { QuillonEditor::contextMenuClicked (QuillonEditor::menuScale150, e.editor.get()); }, "1.50", 1},
        {"100 % over 150 %", click (0), "1.00", 2},
    };
    for (const bool full : {true, false})
    {
        // Each pick starts from 100 %, as the first does.
        e.editor->setScale (1.0f);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (full ? ", disk full" : ", with room"));
            alerts.clear();
            const auto picks = e.config ("ui_scale", "picks").getLargeIntValue();
            const auto scale = e.config ("ui_scale", "scale");
            withDisk (full, c.pick);
            expectSettingAlerts (full, alerts, e.editor.get());
            EXPECT_EQ (e.config ("ui_scale", "scale"), full ? scale : juce::String (c.stored));
            EXPECT_EQ (e.config ("ui_scale", "picks").getLargeIntValue(), picks + (full ? 0 : c.stores));
        }
    }
}

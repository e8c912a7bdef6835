// The settings dialog as Orvel's editor opens it: its settings button on a real editor of a real
// processor, the dialog-open switch and the button's state, and a rescale from the dialog.

#include "OpenOrvelEditor.h"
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
    for (int i = 0; i < 100 && e.editor->getMainPanel().shortcuts.dialogOpen; ++i)
        runMessageLoopFor (10);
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

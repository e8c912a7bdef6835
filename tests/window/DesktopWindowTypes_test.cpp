// The type a window manager reads from each kind of desktop window the editor opens, with and
// without a compositing manager: where one runs, JUCE marks every window made without a shadow
// as a popup, which would give a message box a popup's place and handling.

#include "../overlays/HelpFileFixtures.h"
#include "Compositor.h"
#include "OpenOrvelEditor.h"
#include "overlays/DynamicHelpOverlay.h"
#include "settings/KX_HelpOverlay.h"
#include "window/CustomToolTipWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace orvel::test;

namespace
{
juce::String typeOf (juce::Component* window)
{
    if (window == nullptr || window->getPeer() == nullptr)
        return "(no window)";
    return orvel::host::windowTypeOf ((unsigned long) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle())
        .fromFirstOccurrenceOf ("_NET_WM_WINDOW_TYPE_", false, false);
}

/** The type of every kind of desktop window the editor makes, each opened as a user opens it. */
std::map<juce::String, juce::String> typesOfEachWindow()
{
    std::map<juce::String, juce::String> types;
    FreshSettingsFolder settings;
    OpenOrvelEditor e (juce::Point<int> (100, 100));
    auto& editor = *e.editor;

    editor.toggleKxHelp();
    types["help-mode tip"] = typeOf (&editor.getKxHelpOverlay()->tip);
    editor.toggleKxHelp();

    auto* hover = new DynamicHelpOverlay();
    editor.createHelpContent (hover);
    editor.addDynamicHelpOverlay (hover);
    types["hover tip"] = typeOf (&hover->tip);
    editor.removeAndDeleteHelpOverlay();

    CustomToolTipWindow tooltip;
    tooltip.displayTip ({300, 300}, "A tip");
    types["tooltip"] = typeOf (&tooltip);
    tooltip.hideTip();

    clickOn (editor.getOversamplingButton());
    types["menu"] = waitForMenu() ? typeOf (openMenu()) : "(no menu)";
    pickFromMenu (-1);

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Title", "Message", "Ok", &editor);
    juce::AlertWindow* alert = nullptr;
    runMessageLoopUntil ([&] { return (alert = findAlert()) != nullptr; });
    types["alert box"] = typeOf (alert);
    if (alert != nullptr)
        alert->triggerButtonClick ("Ok");
    runMessageLoopUntil ([] { return findAlert() == nullptr; });

    clickOn (editor.getSettingsIconButton());
    types["settings dialog"] = typeOf (editor.getSettingsWindow());
    if (auto* w = editor.getSettingsWindow())
        w->closeButtonPressed();
    runMessageLoopFor (30);

    QuillonEditor::contextMenuClicked (2, &editor); // create a user preset
    types["preset dialog"] = typeOf (editor.getDialog());
    return types;
}
} // namespace

TEST (DesktopWindowTypes, EachKindKeepsItsTypeWhereACompositorRuns)
{
    ASSERT_TRUE (usePrivateDisplay());
    const std::map<juce::String, juce::String> expected = {
        {"help-mode tip", "COMBO"}, {"hover tip", "COMBO"},        {"tooltip", "COMBO"},        {"menu", "COMBO"},
        {"alert box", "NORMAL"},    {"settings dialog", "NORMAL"}, {"preset dialog", "NORMAL"},
    };
    EXPECT_EQ (typesOfEachWindow(), expected) << "no compositor";

    orvel::host::Compositor compositor;
    ASSERT_TRUE (compositor.isRunning());
    ASSERT_TRUE (juce::Desktop::canUseSemiTransparentWindows());
    EXPECT_EQ (typesOfEachWindow(), expected) << "a compositor";
}

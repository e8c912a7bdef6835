// A tip never takes a click: where the help mode's tip lies over part of a control, a click or a
// drag there through the X server's pointer reaches the control beneath.

#include "EmbeddedOrvelEditor.h"
#include "settings/KX_HelpOverlay.h"

#include <gtest/gtest.h>

using namespace orvel::test;
using orvel::host::ServerInput;

namespace
{
const juce::Point<int> away{4, 1010};

double hostValue (EmbeddedOrvelEditor& e, int index)
{
    return e.processor->getParameters()[index]->getValue();
}
} // namespace

TEST (TipOverAControl, ADragThroughTheHelpModesDepthTipTurnsTheKnob)
{
    ASSERT_TRUE (usePrivateDisplay());
    ServerInput input;
    ASSERT_TRUE (input.isAvailable()) << "no XTest on the display";
    FreshSettingsFolder settingsFolder;
    // At 200 % at the top of the screen the tip has no room above the knob and is pushed over it.
    EmbeddedOrvelEditor e ({0, 0}, 2.0f);
    e.editor->toggleKxHelp();
    input.focus (e.focusWindow());
    input.moveTo (away);
    input.moveTo (e.depthKnob().getCentre(), 6);
    ASSERT_TRUE (orvel::host::HostedEditor::pumpUntil ([&] { return e.editor->getKxHelpOverlay()->tip.isVisible(); }));
    const auto covered = e.editor->getKxHelpOverlay()->tip.getBounds().getIntersection (e.depthKnob());
    ASSERT_FALSE (covered.isEmpty()) << "the tip lies beside the knob, not over it";

    const int depth = e.panel().depth.getParamIndex();
    const auto before = hostValue (e, depth);
    const auto from = covered.getCentre();
    input.drag (from, from - juce::Point<int> (0, 80));
    runMessageLoopFor (100);
    EXPECT_GT (hostValue (e, depth), before) << "the drag went to the tip";
    input.moveTo (away);
    e.editor->setScale (1.0f);
}

TEST (TipOverAControl, AClickThroughATipReachesTheButtonBeneath)
{
    ASSERT_TRUE (usePrivateDisplay());
    ServerInput input;
    ASSERT_TRUE (input.isAvailable()) << "no XTest on the display";
    FreshSettingsFolder settingsFolder;
    EmbeddedOrvelEditor e ({100, 100});
    input.focus (e.focusWindow());
    auto& button = e.panel().activeButton;
    const auto buttonOnScreen = e.onScreen (e.editor->getLocalArea (&e.panel(), button.getHitBounds()));

    // The help mode's tip as its overlay puts it on the desktop, once as made and once after its
    // window was made again.
    for (const int kind : {0, 1})
    {
        SCOPED_TRACE (kind == 0 ? "help tip" : "help tip, window made again");
        KX_HelpTip tip;
        const auto flags = juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                           juce::ComponentPeer::windowIgnoresKeyPresses;
        tip.addToDesktop (flags);
        tip.setAlwaysOnTop (true);
        tip.title = "Active";
        tip.text = "A tip over the button.";
        tip.setBounds (buttonOnScreen.withSizeKeepingCentre (160, 60).withX (buttonOnScreen.getX() - 20));
        tip.setVisible (true);
        if (kind == 1)
        {
            tip.removeFromDesktop();
            tip.addToDesktop (flags);
            tip.setVisible (true);
        }
        const auto tipBounds = tip.getScreenBounds();
        runMessageLoopFor (150);
        const auto covered = tipBounds.getIntersection (buttonOnScreen);
        ASSERT_FALSE (covered.isEmpty()) << "tip " << tipBounds.toString() << ", button " << buttonOnScreen.toString();

        const int before = button.getValue();
        input.click (covered.getCentre());
        runMessageLoopFor (100);
        EXPECT_NE (button.getValue(), before) << "the click went to the tip";
        input.moveTo (away);
    }
}

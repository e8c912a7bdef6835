// The help mode's overlay: which target the poll finds, when the tip shows and hides, and the
// shortcut sentence built from the shortcut editor.

#include "settings/KX_HelpOverlay.h"

#include "../processor/ProcessorFixture.h"
#include "OverlayTestHelpers.h"
#include "ShortcutRows.h"
#include "panel/KX_HelpProvider.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
struct ProvidingControl : juce::Component, KX_HelpProvider
{
    // Fills the help fields inherited from KX_HelpProvider, which the overlay reads for the tip's
    // title and text.
    ProvidingControl (const juce::String& title, const juce::String& text)
    {
        helpTitle = title;
        helpText = text;
    }
};

/** An overlay over a 600 × 400 editor window near the screen's middle, its desktop readings
    under the test's control. */
struct HelpMode : testing::Test
{
    HelpMode()
    {
        // Every desktop reading the overlay polls goes through these probes, so each test drives
        // focus, mouse position, click count and dragging through the fixture's fields.
        overlay.probe.windowFocused = [this] (juce::Component&) { return focused; };
        overlay.probe.mousePosition = [this] (juce::Component&) { return mouse; };
        overlay.probe.clickCount = [this] { return clicks; };
        overlay.probe.dragging = [this] { return dragging; };
        const auto screen = juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds();
        editor.setBounds (screen.getCentreX() - 300, screen.getCentreY() - 200, 600, 400);
        editor.addToDesktop (0);
        editor.setVisible (true);
        button.setBounds (10, 10, 40, 20);
        editor.addAndMakeVisible (button);
        overlay.setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (overlay);
        // The button is the only provider; the areas overlap: Toolbar covers x 0 to 300, Small x
        // 200 to 300 and Small twin x 250 to 350, both small ones 100 × 50.
        overlay.providers.push_back ({&button, 0, 0});
        overlay.areas.push_back ({{0, 0, 300, 100}, "Toolbar", "The whole bar.", 0});
        overlay.areas.push_back ({{200, 0, 100, 50}, "Small", "Smaller.", 0});
        overlay.areas.push_back ({{250, 0, 100, 50}, "Small twin", "Same size, later.", 0});
    }
    ~HelpMode() override { editor.removeFromDesktop(); }

    void moveTo (juce::Point<int> p)
    {
        // Runs one poll at once instead of waiting for the timer, so each check sees the result of
        // exactly one tick.
        mouse = p;
        overlay.timerCallback();
    }
    bool shown() const { return overlay.tip.isVisible(); }

    juce::Component editor;
    ProvidingControl button{"Active", "Switches the limiter."};
    KX_HelpOverlay overlay;
    // Inside the editor but outside the button and every area, so the overlay starts with no
    // target.
    juce::Point<int> mouse{590, 390};
    int clicks = 0;
    bool focused = true, dragging = false;
};
} // namespace

TEST_F (HelpMode, ProviderWinsThenTheSmallestAreaThenTheEarliest)
{
    struct Case
    {
        juce::Point<int> at;
        int index;
        const char* title;
    };
    // At (20, 15) the button beats the Toolbar beneath it; (210, 10) lies in Toolbar and Small and
    // the smaller wins as 10001; (260, 10) lies in all three and Small, equal in size to its twin
    // but earlier, wins; (320, 10) is past the Toolbar, so only the twin holds it; (590, 390)
    // finds nothing.
    const Case cases[] = {
        {{20, 15}, 0, "Active"},     {{100, 60}, 10000, "Toolbar"},    {{210, 10}, 10001, "Small"},
        {{260, 10}, 10001, "Small"}, {{320, 10}, 10002, "Small twin"}, {{590, 390}, -1, nullptr},
    };
    for (const auto& c : cases)
    {
        moveTo (c.at);
        EXPECT_EQ (overlay.getCurrentIndex(), c.index) << c.at.toString();
        EXPECT_EQ (shown(), c.title != nullptr) << c.at.toString();
        if (c.title != nullptr)
        {
            EXPECT_EQ (overlay.tip.title, c.title);
        }
    }

    // A hidden provider, and then one with an empty title, both let the Toolbar area beneath take
    // the point.
    button.setVisible (false);
    moveTo ({20, 15});
    EXPECT_EQ (overlay.tip.title, "Toolbar") << "a hidden control gives way to the area below it";
    button.setVisible (true);
    button.helpTitle = {};
    moveTo ({21, 15});
    EXPECT_EQ (overlay.tip.title, "Toolbar") << "no title, no tip";
}

TEST_F (HelpMode, TipSitsBesideItsTargetOnTheScreen)
{
    moveTo ({20, 15});
    ASSERT_TRUE (shown());
    // The target is the button's rectangle in screen coordinates; with side 0 the bubble's top,
    // after removing a see-through window's 12-pixel margin, sits 12 pixels under the target's
    // bottom.
    const auto target = editor.localAreaToGlobal (button.getBounds());
    EXPECT_EQ (overlay.tip.targetBounds, target);
    EXPECT_EQ (overlay.tip.getBounds(), overlay.tip.calcBounds());
    const int margin = overlay.tip.isSeeThrough() ? 12 : 0;
    EXPECT_EQ (overlay.tip.getBounds().reduced (margin).getY(), target.getBottom() + 12) << "side 0: below";
}

TEST_F (HelpMode, ClickHidesAndTheSameTickShowsTheKeptTipAgain)
{
    moveTo ({20, 15});
    ASSERT_TRUE (shown());
    // Changing the text while the mouse stays on the same target leaves the shown text as it was.
    button.helpText = "Changed meanwhile.";
    overlay.timerCallback();
    EXPECT_EQ (overlay.tip.text, "Switches the limiter.") << "kept while over the same target";

    // A click is counted and the tip made visible before the tick; after that tick the tip is up
    // with the kept text.
    ++clicks;
    overlay.tip.setVisible (true);
    overlay.timerCallback();
    EXPECT_TRUE (shown());
    EXPECT_EQ (overlay.tip.text, "Switches the limiter.");

    // Losing window focus hides the tip and forgets the target, so regaining focus treats the
    // button as new and picks up the changed text.
    focused = false;
    overlay.timerCallback();
    EXPECT_FALSE (shown());
    EXPECT_EQ (overlay.getCurrentIndex(), -1);
    focused = true;
    overlay.timerCallback();
    EXPECT_TRUE (shown()) << "back on the first tick with the focus, as a new target";
    EXPECT_EQ (overlay.tip.text, "Changed meanwhile.");
}

TEST_F (HelpMode, NoTipWhileDraggingOrWhileTheOverlayIsHidden)
{
    // While dragging no target is taken at all, not just the tip hidden.
    dragging = true;
    moveTo ({20, 15});
    EXPECT_FALSE (shown());
    EXPECT_EQ (overlay.getCurrentIndex(), -1);
    dragging = false;
    moveTo ({20, 15});
    EXPECT_TRUE (shown());

    // Hiding the overlay hides the tip but keeps index 0, unlike a loss of focus.
    overlay.setVisible (false);
    overlay.timerCallback();
    EXPECT_FALSE (shown());
    EXPECT_EQ (overlay.getCurrentIndex(), 0) << "kept";
}

TEST_F (HelpMode, ScalesMultiplyIntoTheTip)
{
    // 1.5 × 2.0 gives the tip a scale of 3.
    overlay.setUiScale (1.5f);
    overlay.setHostScale (2.0f);
    EXPECT_FLOAT_EQ (overlay.tip.scale, 3.0f);
}

struct ShortcutSentence : SettingsFolderTest
{
    // Rows come from addProductRows; the overlay reads keys through this pointer, which one test
    // later clears.
    ShortcutSentence()
    {
        addProductRows (shortcuts);
        shortcuts.enabled = true;
        overlay.shortcutEditor = &shortcuts;
    }
    juce::String suffix (const juce::String& id1, const juce::String& id2 = {})
    {
        // Sets the ids on the provider and asks for the sentence added to its help text, which
        // begins with two newlines whenever there is one.
        provider.shortcutId1 = id1;
        provider.shortcutId2 = id2;
        return overlay.buildShortcutSuffix (&provider);
    }
    KX_ShortcutOverlay shortcuts;
    KX_HelpOverlay overlay;
    ProvidingControl provider{"Depth", "Text."};
};

TEST_F (ShortcutSentence, NamesTheBoundKeys)
{
    EXPECT_EQ (suffix ("active"), "\n\nShortcut: Press **E** to toggle");
    EXPECT_EQ (suffix ("focus_lf"), "\n\nShortcut: Hold **Shift** to temporarily activate");
    EXPECT_EQ (suffix ("focus_hf"), "\n\nShortcut: Hold **Alt** to temporarily activate");
    shortcuts.rows[7].slots[0].code = 'L';
    EXPECT_EQ (suffix ("focus_lf"), "\n\nShortcut: Hold **L** to temporarily activate") << "a focus id holds";
    shortcuts.rows[0].slots[0].code = 'F';
    shortcuts.rows[1].slots[0].code = 0xf0002;
    EXPECT_EQ (suffix ("delta"), "\n\nShortcut: Hold **Alt** to temporarily activate");
    EXPECT_EQ (suffix ("depth_up", "depth_down"), "\n\nShortcut: **W** / **Q** to adjust");
    // With row 2's second slot cleared the first key reads "-"; with its first slot cleared as
    // well the whole sentence goes, though Q was still named a step before.
    shortcuts.rows[2].slots[1].code = 0;
    EXPECT_EQ (suffix ("depth_up", "depth_down"), "\n\nShortcut: **-** / **Q** to adjust");
    shortcuts.rows[2].slots[0].code = 0;
    EXPECT_EQ (suffix ("depth_up", "depth_down"), "");
    shortcuts.rows[0].slots[0].code = 0;
    EXPECT_EQ (suffix ("active"), "");
    // Ids no row knows, an empty id and a null provider all give no sentence.
    EXPECT_EQ (suffix ("unknown_id"), "");
    EXPECT_EQ (suffix (""), "");
    EXPECT_EQ (overlay.buildShortcutSuffix (nullptr), "");
}

TEST_F (ShortcutSentence, NothingWhenTheEditorOrTheRowIsOff)
{
    // A disabled row silences only its own ids: the crossover pair goes empty while the tilt pair
    // still reads; then a disabled editor, and no editor, silence everything.
    shortcuts.rows[3].enabled = false;
    EXPECT_EQ (suffix ("crossover_down", "crossover_up"), "");
    EXPECT_NE (suffix ("tilt_down", "tilt_up"), "");
    shortcuts.enabled = false;
    EXPECT_EQ (suffix ("tilt_down", "tilt_up"), "");
    shortcuts.enabled = true;
    overlay.shortcutEditor = nullptr;
    EXPECT_EQ (suffix ("tilt_down", "tilt_up"), "");
}

// The help mode and the older hover help on Orvel's real editor over a real processor: the help
// button, every control's tip with its shortcut sentence and side, the tip on the screen, the
// targets after a rescale, and the older overlay fed with the editor's areas and help files.

#include "../overlays/HelpFileFixtures.h"
#include "OpenOrvelEditor.h"
#include "overlays/DynamicHelpOverlay.h"
#include "settings/KX_HelpOverlay.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace orvel::test;

namespace
{
/** One thing in the editor that the mouse can rest on, in editor coordinates. */
struct Target
{
    // The title the tip must show when the mouse rests on this target; every test compares it with
    // the tip's title.
    juce::String title;
    // The body the tip must show. It is empty for the toolbar groups, and the first test skips the
    // text check for those targets.
    juce::String text;
    // Where restAt puts the mouse: the centre of the control's hit area, or of its first slider,
    // mapped into editor coordinates.
    juce::Point<int> at;
    /** The toolbar groups' tips always go below. */
    bool below = false;
};

/** Help mode switched on by its button, the overlay's desktop readings under the test's control. */
struct HelpModeTest : testing::Test
{
    // The default corner keeps the editor clear of the screen edges. HelpAtTheScreenEdge passes
    // {0, 0} so that tips must be moved back onto the screen.
    explicit HelpModeTest (juce::Point<int> topLeft = {200, 400}) : e (topLeft) {}

    OrvelEditor& editor() { return *e.editor; }
    KX_Orvel_Main_Component& panel() { return e.editor->getMainPanel(); }

    /** Help mode on, by a click on its button or, where the window is transformed and a click
        through the peer would need the transform too, by the call the button makes. */
    KX_HelpOverlay& switchOn (bool byClick = true)
    {
        // A click goes through the window's peer. The direct call is used where the host scale
        // factor transforms the window, as in TheHostsScaleFactorMultipliesIntoTheTip.
        if (byClick)
            clickOn (editor().getHelpIconButton());
        else
            editor().toggleKxHelp();
        auto* o = editor().getKxHelpOverlay();
        EXPECT_NE (o, nullptr);
        // These replace the overlay's desktop readings: the window always has focus, the mouse is
        // the fixture's `mouse`, and there are never clicks or drags. Only restAt then decides
        // what each poll sees.
        o->probe.windowFocused = [] (juce::Component&) { return true; };
        o->probe.mousePosition = [this] (juce::Component&) { return mouse; };
        o->probe.clickCount = [] { return 0; };
        o->probe.dragging = [] { return false; };
        return *o;
    }

    /** The mouse rests at p (editor coordinates) for one poll. */
    void restAt (juce::Point<int> p)
    {
        // One poll is enough for the help mode to show a tip. The older overlay needs seven
        // resting ticks.
        mouse = p;
        editor().getKxHelpOverlay()->timerCallback();
    }

    /** Every control of the panel and the toolbar, each toolbar group and the meters. */
    std::vector<Target> targets()
    {
        // Order: visible panel buttons, visible panel sliders, toolbar buttons, the help and
        // settings icons, three toolbar groups, then the meters. Hidden panel controls are left
        // out, so none is expected to show a tip.
        std::vector<Target> all;
        auto& ed = editor();
        for (auto* b : panel().getButtons())
            if (b->isVisible())
                all.push_back ({b->helpTitle, b->helpText, ed.getLocalArea (&panel(), b->getHitBounds()).getCentre()});
        for (auto* s : panel().getSliders())
            if (s->isVisible())
                all.push_back ({s->helpTitle, s->helpText,
                                ed.getLocalArea (&panel(), s->getSliders()[0].slider->getBounds()).getCentre()});
        // Toolbar hit bounds are used as they are, with no mapping from the panel, because these
        // buttons are placed in editor coordinates.
        for (auto* b : ed.getToolbarButtons())
            all.push_back ({b->helpTitle, b->helpText, b->getHitBounds().getCentre()});
        all.push_back ({"Help", "Click to toggle the help mode. Hover over any control to see a description.",
                        ed.getHelpIconButton().getBounds().getCentre()});
        all.push_back ({"Settings",
                        "Opens the settings dialog with options for slider behavior, graphics scaling, processing "
                        "info and updates.",
                        ed.getSettingsIconButton().getBounds().getCentre()});
        // Only these three keys of the editor's toolbar areas become targets. Each has an empty
        // text and below set to true.
        const std::map<juce::String, juce::String> groups = {
            {"undoRedo", "Undo / Redo"}, {"presetManagement", "Preset Management"}, {"abStates", "A/B Compare"}};
        for (const auto& [key, r] : ed.getToolbarHelpAreas())
            if (groups.count (key) > 0)
                all.push_back ({groups.at (key), {}, r.getCentre(), true});
        // The meter target is the centre of the top meter. The meter area tested later spans both
        // meters.
        all.push_back ({"Gain Reduction Meter",
                        "Shows the current amount of gain reduction in real-time (dB). Displays per-channel gain "
                        "reduction including channel linking and M/S weighting.",
                        ed.getLocalArea (&panel(), panel().meterTop.getBounds()).getCentre()});
        return all;
    }

    /** The bubble of the shown tip: its window less the margin that holds the pointer in a
        see-through window. */
    juce::Rectangle<int> bubble()
    {
        // A see-through tip window is wider than its bubble by a margin of 12 × scale, rounded, on
        // each side. At scale 1.5 that is 18.5 + 0.5 → 18 px; an opaque window is its bubble.
        auto& tip = editor().getKxHelpOverlay()->tip;
        return tip.getBounds().reduced (tip.isSeeThrough() ? (int) (12.0f * tip.scale + 0.5f) : 0);
    }

    FreshSettingsFolder settingsFolder;
    OpenOrvelEditor e;
    juce::Point<int> mouse{-40, -40};
};

/** The side the tips of a target go to, from where its centre lies in the editor. */
int expectedSide (juce::Rectangle<int> r, int W, int H)
{
    // 3 (tip to the right) for a centre in the left quarter, 1 (to the left) for the right
    // quarter, otherwise 0 (below) in the upper half and 2 (above) in the lower. For an 800-wide
    // editor, a centre at x 199 gives 3 and x 200 gives 0.
    const int cx = r.getX() + r.getWidth() / 2;
    if (cx < W / 4)
        return 3;
    if (cx > 3 * W / 4)
        return 1;
    return r.getY() + r.getHeight() / 2 < H / 2 ? 0 : 2;
}

/** How many pixels in bands of `width` beside a tip's bubble (left, right and below, where a
    see-through window's margin lies) the tip turns black on the screen: the screen as the X server
    shows it with the tip hidden, then shown again. */
int pixelsBlackenedBesideBubble (juce::Rectangle<int> bubble, int width, const std::function<void (bool)>& show)
{
    using orvel::host::HostedEditor;
    // Only the part of the expanded area that lies on the screen is captured and compared.
    const auto area = bubble.expanded (width).getIntersection (HostedEditor::screenSize());
    const auto grab = [&] (bool shown)
    {
        show (shown);
        // Without this pause, the capture could hold pixels that the tip has just uncovered and
        // that are not yet repainted.
        runMessageLoopFor (200); // the windows beneath repaint what the tip uncovered
        return HostedEditor::captureScreen (area);
    };
    // The hidden state is captured first, so the tip ends up shown, as it was before the call.
    const auto without = grab (false), with = grab (true);
    if (! without.isValid() || ! with.isValid())
    {
        ADD_FAILURE() << "the screen cannot be read";
        return -1;
    }
    // A pixel counts as black when every channel is below 8.
    const auto isBlack = [] (juce::Colour c) { return c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8; };
    // Left band, right band, and a band below that is widened by `width` on each side so it covers
    // the lower corners. The strip above the bubble is not checked.
    const juce::Rectangle<int> bands[] = {
        bubble.withX (bubble.getX() - width).withWidth (width),
        bubble.withX (bubble.getRight()).withWidth (width),
        bubble.withY (bubble.getBottom()).withHeight (width).expanded (width, 0),
    };
    int blackened = 0;
    for (const auto& band : bands)
    {
        // The capture starts at the area's top-left, so bands are moved into image coordinates
        // before pixels are read.
        const auto r = band.getIntersection (area) - area.getPosition();
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                blackened += isBlack (with.getPixelAt (x, y)) && ! isBlack (without.getPixelAt (x, y));
    }
    return blackened;
}

// Counts the help tips that are on the desktop as windows of their own, so the test can see the
// tip window go when help mode ends.
int tipWindowsOnDesktop()
{
    int n = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        n += dynamic_cast<KX_HelpTip*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
    return n;
}
} // namespace

TEST_F (HelpModeTest, EveryControlShowsItsTipBesideItAndTheButtonSwitchesTheModeOff)
{
    // Help mode has no overlay until its button is pressed.
    EXPECT_EQ (editor().getKxHelpOverlay(), nullptr);
    auto& overlay = switchOn();
    EXPECT_EQ (editor().getHelpIconButton().getValue(), 1);
    EXPECT_EQ (overlay.getBounds(), editor().getLocalBounds());
    EXPECT_EQ (editor().getChildren().getLast(), &overlay) << "on top of everything";
    bool self = true, children = true;
    // The call fills both flags. Either one set would let the overlay take clicks meant for the
    // controls.
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "never in the way of a click";

    std::set<int> sides;
    const auto all = targets();
    ASSERT_GE (all.size(), 20u);
    for (const auto& t : all)
    {
        // Moving off the editor first hides the previous tip, so each target's tip is shown fresh
        // and not left over from its neighbour.
        restAt ({-40, -40});
        restAt (t.at);
        const auto& tip = overlay.tip;
        ASSERT_TRUE (tip.isVisible()) << t.title;
        EXPECT_EQ (tip.title, t.title) << t.at.toString();
        if (t.text.isNotEmpty())
        {
            EXPECT_EQ (tip.text, t.text) << "shortcuts are off by default: no sentence";
        }

        // targetBounds is in screen coordinates; a null source maps it from the screen into the
        // editor.
        const auto target = editor().getLocalArea (nullptr, tip.targetBounds);
        EXPECT_TRUE (target.contains (t.at)) << t.title;
        // The gap between the bubble and its target on the screen, at this test's scale of 1.
        const int gap = 12;
        // An automatic side is only asserted for where the bubble sits, taken as above. A fixed
        // side is also checked against the rule.
        const int side = tip.side < 0 ? 2 : tip.side; // automatic: a tip of its own window goes above
        if (tip.side >= 0)
        {
            // Toolbar groups always expect 0; every other target expects the quarter and half rule
            // of expectedSide.
            EXPECT_EQ (tip.side, t.below ? 0 : expectedSide (target, editor().getWidth(), editor().getHeight()))
                << t.title;
        }
        sides.insert (side);
        const auto b = bubble();
        const auto onScreen = tip.targetBounds;
        switch (side)
        {
        case 0:
            EXPECT_EQ (b.getY(), onScreen.getBottom() + gap) << t.title;
            break;
        case 1:
            EXPECT_EQ (b.getRight(), onScreen.getX() - gap) << t.title;
            break;
        case 2:
            EXPECT_EQ (b.getBottom(), onScreen.getY() - gap) << t.title;
            break;
        default:
            EXPECT_EQ (b.getX(), onScreen.getRight() + gap) << t.title;
            break;
        }
        if (t.title == "Help")
        {
            // The Help button is at the editor's top, so a tip above it starts above the editor on
            // the screen.
            EXPECT_LT (b.getY(), editor().getScreenY()) << "the tip is a window of its own, not clipped to the editor";
        }
    }
    // Across all targets, each of the four sides is used at least once.
    EXPECT_EQ (sides, (std::set<int>{0, 1, 2, 3}));

    restAt ({-40, -40});
    EXPECT_FALSE (overlay.tip.isVisible()) << "leaving hides the tip";
    EXPECT_EQ (overlay.getCurrentIndex(), -1);

    EXPECT_EQ (tipWindowsOnDesktop(), 1);
    clickOn (editor().getHelpIconButton());
    EXPECT_EQ (editor().getKxHelpOverlay(), nullptr);
    EXPECT_EQ (editor().getHelpIconButton().getValue(), 0);
    EXPECT_EQ (tipWindowsOnDesktop(), 0) << "the tip window goes with the overlay";
    for (auto* child : editor().getChildren())
        EXPECT_EQ (dynamic_cast<KX_HelpOverlay*> (child), nullptr);
}

TEST_F (HelpModeTest, TipsNameTheBoundKeysOnceShortcutsAreEnabled)
{
    // The shortcuts are stored, and then the editor is reopened so it reads them. The Depth
    // sentence below expects **K** as the increasing key.
    e.store().setConfigValue ("shortcuts", "enabled", "1");
    e.store().setConfigValue ("shortcuts", "depth_up", "75"); // K
    e.close();
    e.open (juce::Point<int> (200, 400));
    switchOn();

    // The tip names a pair in keyboard order: the decreasing key, then the increasing one.
    const std::map<juce::String, juce::String> sentences = {
        {"Tilt", "\n\nShortcut: **Y** / **X** to adjust"},
        {"Crossover", "\n\nShortcut: **A** / **S** to adjust"},
        {"Depth", "\n\nShortcut: **Q** / **K** to adjust"},
        {"Recover", "\n\nShortcut: **R** / **T** to adjust"},
        {"Output", "\n\nShortcut: **V** / **B** to adjust"},
        {"Active", "\n\nShortcut: Press **E** to toggle"},
        {"Delta Mode", "\n\nShortcut: Press **D** to toggle"},
        {"Focus Listen LF", "\n\nShortcut: Hold **Shift** to temporarily activate"},
        {"Focus Listen HF", "\n\nShortcut: Hold **Alt** to temporarily activate"},
    };
    // Counts targets whose tip carried a sentence. It must equal the number of sentences listed.
    int named = 0;
    for (const auto& t : targets())
    {
        if (t.text.isEmpty())
            continue;
        restAt ({-40, -40});
        restAt (t.at);
        const auto& tip = editor().getKxHelpOverlay()->tip;
        const auto it = sentences.find (t.title);
        // Targets without a listed sentence must show their help text unchanged.
        EXPECT_EQ (tip.text, t.text + (it != sentences.end() ? it->second : juce::String())) << t.title;
        named += it != sentences.end() ? 1 : 0;
    }
    EXPECT_EQ (named, (int) sentences.size());
}

TEST_F (HelpModeTest, AfterARescaleOrANewThemeTheTargetsFollow)
{
    auto& overlay = switchOn();
    // Counts the overlay's registered components, sliders and areas, so a re-registration that
    // adds duplicates is caught.
    const auto counts = [&] {
        return std::vector<size_t>{overlay.providers.size(), overlay.sliders.size(), overlay.areas.size()};
    };
    const auto before = counts();
    EXPECT_EQ (before, (std::vector<size_t>{11, 7, 4}));

    // The overlay must survive the relayout as the same object, with its targets re-registered at
    // the new scale.
    editor().setScale (1.25f);
    runMessageLoopFor (30);
    ASSERT_EQ (editor().getKxHelpOverlay(), &overlay);
    EXPECT_EQ (counts(), before) << "registered again, not added twice";
    EXPECT_EQ (overlay.getBounds(), editor().getLocalBounds());
    EXPECT_FLOAT_EQ (overlay.getUiScale(), 1.25f);
    EXPECT_FLOAT_EQ (overlay.tip.scale, 1.25f);

    for (const auto& t : targets())
    {
        restAt ({-40, -40});
        restAt (t.at);
        EXPECT_EQ (overlay.tip.title, t.title) << "at the new place " << t.at.toString();
    }

    // The meter area spans both meters at the new scale.
    const auto top = editor().getLocalArea (&panel(), panel().meterTop.getBounds());
    const auto bottom = editor().getLocalArea (&panel(), panel().meterBottom.getBounds());
    // The meter area is the last area. Its side is -1 (automatic), and its edges lie within 1 px
    // of the two meters' span.
    const auto meters = overlay.areas.back().bounds;
    EXPECT_EQ (overlay.areas.back().title, "Gain Reduction Meter");
    EXPECT_EQ (overlay.areas.back().side, -1);
    EXPECT_NEAR (meters.getX(), top.getX(), 1);
    EXPECT_NEAR (meters.getY(), top.getY(), 1);
    EXPECT_NEAR (meters.getBottom(), bottom.getBottom(), 1);
    EXPECT_NEAR (meters.getRight(), top.getRight(), 1);
    // The scale goes back to 1 so the theme check and later targets use the original layout.
    editor().setScale (1.0f);

    // A new theme keeps the targets and gives the tip the theme's background.
    editor().applyThemeFromConfig ("Metal");
    EXPECT_EQ (counts(), before);
    // The tip's background follows the theme: its background colour brightened by 0.1.
    EXPECT_EQ (overlay.tip.background, editor().getAssets().backgroundColour.brighter (0.1f));
    restAt ({-40, -40});
    restAt (targets().front().at);
    EXPECT_TRUE (overlay.tip.isVisible());
}

TEST_F (HelpModeTest, TheHostsScaleFactorMultipliesIntoTheTip)
{
    // The host factor is set before help mode starts; the mode is then switched on by the direct
    // call, not a click.
    editor().setScaleFactor (1.5f);
    runMessageLoopFor (30);
    auto& overlay = switchOn (false);
    EXPECT_FLOAT_EQ (overlay.getUiScale(), 1.0f);
    EXPECT_FLOAT_EQ (overlay.getHostScale(), 1.5f);
    EXPECT_FLOAT_EQ (overlay.tip.scale, 1.5f);

    // A long text fills the widest bubble, 320 × 1.5, with a margin of 12 × 1.5 on each side.
    auto& oversampling = editor().getOversamplingButton();
    restAt (oversampling.getHitBounds().getCentre());
    ASSERT_TRUE (overlay.tip.isVisible());
    EXPECT_EQ (overlay.tip.title, "Oversampling Quality");
    // 480 = 320 × 1.5; a see-through window adds 18 = 12 × 1.5 on each side.
    EXPECT_EQ (overlay.tip.getWidth(), 480 + (overlay.tip.isSeeThrough() ? 2 * 18 : 0));

    // A relayout at another UI scale keeps the host's factor.
    editor().setScale (1.25f);
    runMessageLoopFor (30);
    EXPECT_FLOAT_EQ (overlay.getHostScale(), 1.5f);
    // 1.25 UI scale × 1.5 host factor = 1.875.
    EXPECT_FLOAT_EQ (overlay.tip.scale, 1.875f);
}

// A display without a compositor (Xvfb, many window managers) shows a see-through window's
// unpainted pixels black: the tip must not frame its bubble with them.
TEST_F (HelpModeTest, WithoutACompositorTheTipShowsNoBlackFrameOnTheScreen)
{
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows()) << "the test display runs no compositor";
    // At scale 1.5 the margin is 18 px, wide enough to show a black frame if one is painted.
    editor().setScale (1.5f);
    runMessageLoopFor (30);
    auto& overlay = switchOn();
    juce::Point<int> depth;
    // The Depth knob is used for its tip, found by title among the targets.
    for (const auto& t : targets())
        if (t.title == "Depth")
            depth = t.at;
    restAt (depth);
    ASSERT_TRUE (overlay.tip.isVisible());
    ASSERT_EQ (overlay.tip.title, "Depth");
    const auto b = bubble();
    const auto text = overlay.tip.text;

    const int margin = 18; // 12 × 1.5: the see-through window's margin
    EXPECT_EQ (pixelsBlackenedBesideBubble (b, margin,
                                            [&] (bool shown) { restAt (shown ? depth : juce::Point<int> (-40, -40)); }),
               0);
    // Hiding and showing again leaves the bubble at the same place and with the same text.
    EXPECT_EQ (bubble(), b);
    EXPECT_EQ (overlay.tip.text, text);
    // The scale is restored so later steps see the default layout.
    editor().setScale (1.0f);
}

TEST_F (HelpModeTest, AHiddenControlStaysRegisteredButShowsNoTip)
{
    auto& overlay = switchOn();
    auto& active = panel().activeButton;
    const auto at = editor().getLocalArea (&panel(), active.getHitBounds()).getCentre();
    active.setVisible (false);
    // The relayout runs with Active hidden, as a mode switch would hide a control.
    editor().resized();
    bool registered = false;
    // The hidden button stays among the overlay's registered components.
    for (const auto& p : overlay.providers)
        registered = registered || p.component == &active;
    EXPECT_TRUE (registered);
    restAt (at);
    // Resting where the button was gives no Active tip.
    EXPECT_NE (overlay.tip.title, "Active");

    // The older help, fed from the same editor, leaves the hidden control out of its areas
    // altogether.
    DynamicHelpOverlay older;
    editor().createHelpContent (&older);
    for (const auto& a : editor().getHelpAreaData())
        EXPECT_NE (a.name, active.getName()) << "the older help lists visible controls only";
    // Visibility is restored for the fixture's teardown.
    active.setVisible (true);
}

TEST (HelpSide, BesideNearTheEdgesBelowInTheUpperHalfAboveInTheLower)
{
    struct Case
    {
        juce::Rectangle<int> r;
        int side;
    };
    // An editor of 800 × 200: the quarter lines are at x 200 and 600, the middle at y 100.
    const Case cases[] = {
        {{189, 10, 20, 20}, 3}, {{190, 10, 20, 20}, 0}, {{590, 10, 20, 20}, 0}, {{591, 10, 20, 20}, 1},
        {{300, 89, 20, 20}, 0}, {{300, 90, 20, 20}, 2}, {{0, 150, 10, 10}, 3},  {{790, 150, 10, 10}, 1},
    };
    // helpSideFor is called on the class with no editor; the cases trace the quarter lines at x
    // 200 and 600 and the middle at y 100.
    for (const auto& c : cases)
        EXPECT_EQ (KX_EditorBase<OrvelEditor>::helpSideFor (c.r, 800, 200), c.side) << c.r.toString();
}

namespace
{
/** An editor at the screen's top-left corner. */
struct HelpAtTheScreenEdge : HelpModeTest
{
    // The editor sits at the screen's top-left corner, so tips above or to the left would fall off
    // the screen.
    HelpAtTheScreenEdge() : HelpModeTest ({0, 0}) {}
};
} // namespace

TEST_F (HelpAtTheScreenEdge, TipsAreMovedInsideTheScreensUserArea)
{
    switchOn();
    // The bounds of every display's user area, with areas the desktop reserves left out.
    const auto screen = juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds();
    for (const auto& t : targets())
    {
        restAt ({-40, -40});
        restAt (t.at);
        // Every bubble must lie wholly inside those bounds.
        EXPECT_TRUE (screen.contains (bubble())) << t.title << " " << bubble().toString();
        if (t.title == "Gain Reduction Meter")
        {
            // The meters' automatic side would be above; at the screen's top the bubble is moved
            // down to its edge.
            EXPECT_EQ (bubble().getY(), screen.getY()) << "above would leave the screen: moved down into it";
        }
        if (t.title == "Help")
        {
            EXPECT_EQ (bubble().getY(), screen.getY()) << "beside the button, moved down into the screen";
        }
    }
}

//==============================================================================
namespace
{

/** The editor with an older hover help overlay installed, fed by the editor. */
struct OlderHelpTest : HelpModeTest
{
    DynamicHelpOverlay& install()
    {
        // The older overlay gets the same probe readings as help mode, plus no wheel movement, and
        // is filled by the editor before it is installed.
        auto* o = new DynamicHelpOverlay();
        o->probe.windowFocused = [] (juce::Component&) { return true; };
        o->probe.mousePosition = [this] (juce::Component&) { return mouse; };
        o->probe.clickCount = [] { return 0; };
        o->probe.wheelCount = [] { return 0; };
        o->probe.dragging = [] { return false; };
        editor().createHelpContent (o);
        editor().addDynamicHelpOverlay (o);
        // Kept so rest and centreOfArea can reach the overlay.
        older = o;
        // Four ticks off the editor start each test with no tip and no resting count.
        rest ({-40, -40}, 4);
        return *o;
    }
    void rest (juce::Point<int> p, int ticks)
    {
        // Each tick is one poll with the mouse held at p; the resting rule counts these ticks.
        mouse = p;
        for (int i = 0; i < ticks; ++i)
            older->timerCallback();
    }
    juce::Point<int> centreOfArea (const juce::String& key)
    {
        for (const auto& a : older->getAreas())
            if (a.key == key)
                return a.bounds.getCentre();
        // A missing key fails the test and returns (0, 0), so the test goes on without a crash.
        ADD_FAILURE() << "no area " << key;
        return {};
    }

    DynamicHelpOverlay* older = nullptr;
};
} // namespace

TEST_F (OlderHelpTest, AreasAreTheToolbarsThenTheVisibleControlsByName)
{
    auto& o = install();
    juce::StringArray keys;
    for (const auto& a : o.getAreas())
        keys.add (a.key);

    // The expected order: five toolbar and icon keys, visible panel buttons, toolbar buttons, then
    // visible panel sliders. This differs from the order of targets().
    juce::StringArray expected{"undoRedo", "presetManagement", "abStates", "settings", "help"};
    for (auto* b : panel().getButtons())
        if (b->isVisible())
            expected.add (b->getName());
    for (auto* b : editor().getToolbarButtons())
        expected.add (b->getName());
    for (auto* s : panel().getSliders())
        if (s->isVisible())
            expected.add (s->getName());
    EXPECT_EQ (keys, expected);
    EXPECT_TRUE (keys.contains ("button_active"));
    // The weight control is hidden in L/R mode, so it has no area.
    EXPECT_FALSE (keys.contains (panel().weight.getName())) << "hidden in L/R mode";

    // Each control's area is where the control is, with the side of the help mode's rule.
    for (const auto& a : editor().getHelpAreaData())
        EXPECT_EQ (a.side, expectedSide (a.bounds, editor().getWidth(), editor().getHeight())) << a.name;
    const auto& active = panel().activeButton;
    // The area of button_active is the button's hit area mapped from the panel into the editor.
    EXPECT_EQ (o.getAreas()[keys.indexOf ("button_active")].bounds,
               editor().getLocalArea (&panel(), active.getHitBounds()));
}

TEST_F (OlderHelpTest, UserFileOverridesBuiltInHelpAndTipsFollowTheRestingRule)
{
    const auto tilt = panel().tilt.getName(), depth = panel().depth.getName();
    // Built-in help is overridden for undoRedo and Active. Tilt lacks a title, Depth lacks a
    // description, and Focus Listen LF is given the *BLIND* title.
    UserHelpFile user (R"({"help": {
        "undoRedo": {"title": "My undo", "description": "Mine."},
        "button_active": {"title": "Active", "description": "Switches Orvel."},
        "button_focus_listen_lf": {"title": "*BLIND*", "description": "x"},
        ")" + tilt + R"(": {"description": "No title."},
        ")" + depth + R"(": {"title": "Depth only"}}})");
    auto& o = install();

    // The first tip needs seven resting ticks: six are too few.
    rest (centreOfArea ("undoRedo"), 6);
    EXPECT_FALSE (o.tip.isVisible()) << "six resting ticks: no tip yet";
    rest (centreOfArea ("undoRedo"), 1);
    ASSERT_TRUE (o.tip.isVisible()) << "the seventh shows it";
    EXPECT_EQ (o.tip.title, "My undo");
    EXPECT_EQ (o.tip.body.getText(), "Mine.");

    // Once a tip is up, one tick over a neighbour's area switches to it.
    rest (centreOfArea ("presetManagement"), 1);
    EXPECT_EQ (o.tip.title, "Preset management") << "a neighbour at once, from the built-in help";

    struct Case
    {
        juce::String key, title, text;
        float alpha;
    };
    // A missing title or description shows an error word in its place. *BLIND* keeps the tip
    // visible but with alpha 0.
    const Case cases[] = {
        {"button_active", "Active", "Switches Orvel.", 1.0f},
        {tilt, "Error: title", "No title.", 1.0f},
        {depth, "Depth only", "Error: description", 1.0f},
        {"button_focus_listen_lf", "*BLIND*", "x", 0.0f},
    };
    for (const auto& c : cases)
    {
        rest (centreOfArea (c.key), 1);
        ASSERT_TRUE (o.tip.isVisible()) << c.key;
        EXPECT_EQ (o.tip.title, c.title) << c.key;
        EXPECT_EQ (o.tip.body.getText(), c.text) << c.key;
        EXPECT_EQ (o.tip.getAlpha(), c.alpha) << c.key;
    }
    // Crossover has no entry in the user file or the built-in help, so the last tip is hidden.
    rest (centreOfArea (panel().crossover.getName()), 1);
    EXPECT_FALSE (o.tip.isVisible()) << "no source knows this control: the tip of the last one goes";
    // A valid user file brings no alert.
    EXPECT_EQ (findAlert(), nullptr);
}

TEST_F (OlderHelpTest, WithoutACompositorTheTipShowsNoBlackFrameOnTheScreen)
{
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows()) << "the test display runs no compositor";
    editor().setScale (1.5f);
    runMessageLoopFor (30);
    UserHelpFile user (R"({"help": {")" + panel().depth.getName() +
                       R"(": {"title": "Depth", "description": "How far the high band is held down."}}})");
    auto& o = install();
    const auto depth = centreOfArea (panel().depth.getName());
    rest (depth, 7);
    ASSERT_TRUE (o.tip.isVisible());
    ASSERT_EQ (o.tip.title, "Depth");
    const auto b = o.tip.getBubbleBounds();

    const int margin = 21; // 14 × 1.5: the see-through window's margin
    // Hiding takes one tick away; showing takes the seven resting ticks again.
    EXPECT_EQ (pixelsBlackenedBesideBubble (
                   b, margin, [&] (bool shown) { rest (shown ? depth : juce::Point<int> (-40, -40), shown ? 7 : 1); }),
               0);
    EXPECT_EQ (o.tip.getBubbleBounds(), b);
    EXPECT_EQ (o.tip.title, "Depth");
    editor().setScale (1.0f);
}

TEST_F (OlderHelpTest, ABlindTipLeavesTheScreenAsItWas)
{
    UserHelpFile user (R"({"help": {")" + panel().depth.getName() + R"(": {"title": "*BLIND*", "description": "x"}}})");
    auto& o = install();
    const auto depth = centreOfArea (panel().depth.getName());
    rest (depth, 7);
    ASSERT_TRUE (o.tip.isVisible()) << "present, for the resting rule";
    ASSERT_EQ (o.tip.title, "*BLIND*");
    // The bubble, clipped to the screen, must not be empty, or the comparison would prove nothing.
    const auto area = o.tip.getBubbleBounds().getIntersection (orvel::host::HostedEditor::screenSize());
    ASSERT_FALSE (area.isEmpty());

    const auto grab = [&] (bool shown)
    {
        rest (shown ? depth : juce::Point<int> (-40, -40), shown ? 7 : 1);
        runMessageLoopFor (200);
        return orvel::host::HostedEditor::captureScreen (area);
    };
    const auto without = grab (false), with = grab (true);
    ASSERT_TRUE (without.isValid() && with.isValid()) << "the screen cannot be read";
    ASSERT_TRUE (o.tip.isVisible());
    // The editor beneath repaints its edges a level or two apart; a bubble is far brighter.
    const auto differs = [] (juce::Colour a, juce::Colour b)
    {
        // The summed channel difference must exceed 24 to count as a change. For example, 10 + 10
        // + 4 = 24 is not a change.
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                   std::abs (a.getBlue() - b.getBlue()) >
               24;
    };
    int changed = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            changed += differs (with.getPixelAt (x, y), without.getPixelAt (x, y));
    // The invisible tip must change no pixel beyond that tolerance.
    EXPECT_EQ (changed, 0);

    // The next tip that is meant to be seen shows its window again.
    rest (centreOfArea ("undoRedo"), 7);
    ASSERT_EQ (o.tip.title, "Undo/Redo");
    runMessageLoopFor (200);
    const auto next = o.tip.getBubbleBounds().getIntersection (orvel::host::HostedEditor::screenSize());
    const auto shown = orvel::host::HostedEditor::captureScreen (next);
    ASSERT_TRUE (shown.isValid());
    // More than half of the next tip's bubble must be white on the screen, so a blind tip does not
    // leave the window hidden.
    int white = 0;
    for (int y = 0; y < next.getHeight(); ++y)
        for (int x = 0; x < next.getWidth(); ++x)
            white += shown.getPixelAt (x, y) == juce::Colours::white;
    EXPECT_GT (white, next.getWidth() * next.getHeight() / 2) << "the white bubble is on the screen";
}

TEST_F (OlderHelpTest, ABadUserFileIsReportedAndBuiltInHelpStillWorks)
{
    {
        // A truncated file. The inner scope ends before the alert is awaited.
        UserHelpFile user (R"({"help": {"undoRedo": )");
        install();
    }
    juce::AlertWindow* alert = nullptr;
    runMessageLoopUntil ([&] { return (alert = findAlert()) != nullptr; });
    ASSERT_NE (alert, nullptr);
    // The error alert is named after the file and is closed with its Ok button before help is
    // checked.
    EXPECT_EQ (alert->getName(), "Help.json Error");
    alert->triggerButtonClick ("Ok");
    runMessageLoopUntil ([] { return findAlert() == nullptr; });

    // After the error, the built-in help still gives the Undo/Redo tip.
    rest (centreOfArea ("undoRedo"), 7);
    EXPECT_EQ (older->tip.title, "Undo/Redo");
}

TEST_F (OlderHelpTest, BothHelpsAtOnceKeepOneMeterArea)
{
    // Both helps run together while the editor ticks.
    auto& mode = switchOn();
    install();
    // The editor refreshes the older help's areas on every tick.
    const auto start = editor().getTickCount();
    // Waits for ten editor ticks. The assertion after it catches a wait that ran out.
    runMessageLoopUntil ([&] { return editor().getTickCount() >= start + 10; });
    ASSERT_GE (editor().getTickCount(), start + 10);
    // The help mode still holds four areas after the ticks, so it has only one meter area.
    EXPECT_EQ (mode.areas.size(), 4u);
}

// The help tip: its markup read into runs, the body's measured height, the tip's size at the UI
// scales, its placement beside the target and on the screen, and its drawing.

#include "settings/KX_HelpTip.h"

#include "OverlayTestHelpers.h"
#include "ScreenTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvel::test;
using Style = KX_HelpTip::Style;

namespace
{
// Registers the private display environment for the whole program, so the tests here run on a
// display that a later test expects to run no compositor.
[[maybe_unused]] const auto* const privateDisplay = testing::AddGlobalTestEnvironment (new PrivateDisplayEnvironment);

/** A line written as "[b]" for a bullet, "~" for a gap, then runs as "p:text", "b:text", "i:text". */
juce::String describe (const std::vector<KX_HelpTip::Line>& lines)
{
    juce::StringArray out;
    for (const auto& line : lines)
    {
        // A gap line prints only ~ and a bullet [b]; each run adds a space and its style letter,
        // and trim drops the leading space, so "Use *fine*" shows as "p:Use  i:fine" with two
        // spaces.
        juce::String s = line.gap ? "~" : (line.bullet ? "[b]" : "");
        for (const auto& r : line.runs)
            s << (r.style == Style::bold ? " b:" : r.style == Style::italic ? " i:" : " p:") << r.text;
        out.add (s.trim());
    }
    return out.joinIntoString (" | ");
}

juce::Rectangle<int> screenArea()
{
    return juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds();
}

/** The bubble of a tip at scale 1: its window less the margin a see-through window has. */
juce::Rectangle<int> bubbleOf (const KX_HelpTip& tip)
{
    // The fixed 12 matches the margin only at scale 1, where the placement tests call it.
    return tip.calcBounds().reduced (tip.isSeeThrough() ? 12 : 0);
}
} // namespace

TEST (KX_HelpTipMarkup, LinesBecomeRuns)
{
    struct Case
    {
        const char* text;
        const char* runs;
    };
    // Bullets need "- " at the line's start, spaces before it allowed; a line opening with Note:
    // in any case is italic whole, its stars kept as text; an unclosed ** or * stays plain, and a
    // marker at the very end becomes a plain run of its own; each newline starts a line, so an
    // empty line becomes a gap and a trailing newline leaves one at the end.
    const Case cases[] = {
        {"", ""},
        {"Plain words.", "p:Plain words."},
        {"- First point", "[b] p:First point"},
        {"   - Indented point", "[b] p:Indented point"},
        {"Range - not a bullet", "p:Range - not a bullet"},
        {"-no space", "p:-no space"},
        {"Note: kept *as* it is", "i:Note: kept *as* it is"},
        {"NOTE: any case", "i:NOTE: any case"},
        {"- Note: in a bullet", "[b] i:Note: in a bullet"},
        {"**Right-click** for options", "b:Right-click p: for options"},
        {"Use *fine* and **coarse** steps", "p:Use  i:fine p: and  b:coarse p: steps"},
        {"**unclosed bold", "p:**unclosed bold"},
        {"*unclosed italic", "p:*unclosed italic"},
        {"ends in a marker **", "p:ends in a marker  p:**"},
        {"ends in a star *", "p:ends in a star  p:*"},
        {"a\n\nb", "p:a | ~ | p:b"},
        {"trailing\n", "p:trailing | ~"},
        {"\n\nShortcut: **Q** / **W** to adjust", "~ | ~ | p:Shortcut:  b:Q p: /  b:W p: to adjust"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (describe (KX_HelpTip::parseMarkup (c.text)), c.runs) << c.text;
}

TEST (KX_HelpTipMarkup, MeasuringAndDrawingAgree)
{
    KX_HelpTip tip;
    const juce::String body = "A long first paragraph that will surely need more than one line at this width.\n\n"
                              "- **Bold** bullet\n- *italic* bullet\nNote: a closing remark.";
    for (const float s : {1.0f, 1.25f, 2.0f})
    {
        tip.scale = s;
        juce::Image image (juce::Image::ARGB, 800, 800, true);
        juce::Graphics g (image);
        // With no Graphics the call only measures; with one it also draws, and both must return
        // the same height at each scale so the tip's size fits what it paints.
        const float measured = tip.layoutBody (nullptr, body, 0, 0, 304 * s, false);
        const float drawn = tip.layoutBody (&g, body, 0, 0, 304 * s, true);
        EXPECT_FLOAT_EQ (measured, drawn) << s;
        EXPECT_EQ (tip.layoutBody (nullptr, "", 0, 0, 304 * s, false), 0.0f);
        // A lone newline gives two empty lines of 9 × s each, 18 at scale 1; in x, empty line, x,
        // the middle line adds those 9 × s to the two text lines.
        EXPECT_FLOAT_EQ (tip.layoutBody (nullptr, "\n", 0, 0, 304 * s, false), 18.0f * s) << "two empty lines";
        const float one = tip.layoutBody (nullptr, "x", 0, 0, 304 * s, false);
        EXPECT_FLOAT_EQ (tip.layoutBody (nullptr, "x\n\nx", 0, 0, 304 * s, false), 2 * one + 9.0f * s);
    }
}

TEST (KX_HelpTipMarkup, WrapsTheSameAtEveryScale)
{
    KX_HelpTip tip;
    const juce::String body = "Sets how far the high band is pulled down when it rises above the threshold; "
                              "higher values limit harder and sound brighter less often.";
    tip.scale = 1.0f;
    const float atOne = tip.layoutBody (nullptr, body, 0, 0, 304, false);
    const float oneLine = tip.layoutBody (nullptr, "x", 0, 0, 304, false);
    EXPECT_GT (atOne, 1.5f * oneLine) << "the text wraps";
    for (const float s : {1.25f, 2.0f})
    {
        tip.scale = s;
        // The wrap width is 304 × s rounded, 380 at 1.25 and 608 at 2; the height must stay within
        // 2 × s of the scale-1 height times s, so the words break at the same places.
        EXPECT_NEAR (tip.layoutBody (nullptr, body, 0, 0, (float) (int) (304 * s + 0.5f), false), atOne * s, 2.0f * s)
            << "same lines at scale " << s;
    }
    tip.scale = 1.0f;
    // Under half the width at scale 1 must give a taller body.
    EXPECT_GT (tip.layoutBody (nullptr, body, 0, 0, 150, false), atOne) << "a narrower wrap gives more lines";
}

TEST (KX_HelpTipPlacement, SizeAtTheScalesAndEachSide)
{
    KX_HelpTip tip;
    tip.text = "Short.";
    const auto screen = screenArea();
    tip.targetBounds = {screen.getCentreX() - 20, screen.getCentreY() - 10, 40, 20};
    struct Scale
    {
        float s;
        int bubbleWidth, gap;
    };
    // A see-through window holds the bubble and a margin as wide as the gap; an opaque one is
    // the bubble alone, in the same place.
    for (const bool seeThrough : {true, false})
    {
        SCOPED_TRACE (seeThrough ? "see-through" : "opaque");
        tip.setSeeThrough (seeThrough);
        // Bubble width and margin grow with scale: 320 and 12 at 1, 400 and 15 at 1.25, 640 and 24
        // at 2; a see-through window at 1.25 is 400 + 2 × 15 = 430 wide, an opaque one 400.
        for (const auto& c : {Scale{1.0f, 320, 12}, Scale{1.25f, 400, 15}, Scale{2.0f, 640, 24}})
        {
            tip.scale = c.s;
            tip.side = 0;
            const auto r = tip.calcBounds();
            const int margin = seeThrough ? c.gap : 0;
            EXPECT_EQ (r.getWidth(), c.bubbleWidth + 2 * margin) << c.s;
            const float body = tip.layoutBody (nullptr, tip.text, 0, 0, (float) (int) (304 * c.s + 0.5f), false);
            // The expected height rounds each piece at the scale on its own and then adds them,
            // the body measured at the same rounded wrap width, so a sum rounded once could miss
            // by a pixel.
            const int h = (int) (18 * c.s + 0.5f) + (int) (16 * c.s + 0.5f) + (int) (4 * c.s + 0.5f) +
                          (int) (body + 4 * c.s + 0.5f) + (int) (8 * c.s + 0.5f);
            EXPECT_EQ (r.getHeight(), h + 2 * margin) << c.s;
        }

        tip.scale = 1.0f;
        const auto t = tip.targetBounds;
        tip.side = 0;
        const auto size = bubbleOf (tip);
        const int w = size.getWidth(), h = size.getHeight();
        struct Side
        {
            int side;
            juce::Point<int> bubble;
        };
        // Side 0 puts the bubble below the target, 1 to its left, 2 above, 3 to its right, each 12
        // pixels off and centred on the target along the other axis.
        const Side sides[] = {
            {0, {t.getCentreX() - w / 2, t.getBottom() + 12}}, {1, {t.getX() - w - 12, t.getCentreY() - h / 2}},
            {2, {t.getCentreX() - w / 2, t.getY() - h - 12}},  {3, {t.getRight() + 12, t.getCentreY() - h / 2}},
            {-1, {t.getCentreX() - w / 2, t.getY() - h - 12}}, // no parent: above
        };
        for (const auto& c : sides)
        {
            tip.side = c.side;
            EXPECT_EQ (bubbleOf (tip).getPosition(), c.bubble) << c.side;
        }
    }
}

TEST (KX_HelpTipPlacement, KeptInsideTheDisplayItOverlaps)
{
    KX_HelpTip tip;
    tip.text = "Short.";
    const auto screen = screenArea();
    struct Case
    {
        juce::Rectangle<int> target;
        int side;
    };
    // Each target sits where the chosen side would push the bubble off the screen: past the right
    // edge wholly or partly, past the left, top or bottom, or into the bottom-right corner; the
    // bubble must end inside the desktop's bounds.
    const Case cases[] = {
        {{screen.getRight() - 30, screen.getCentreY(), 20, 20}, 3},  // beside it: wholly off the screen
        {{screen.getRight() - 400, screen.getCentreY(), 20, 20}, 3}, // partly off
        {{screen.getX() + 5, screen.getCentreY(), 20, 20}, 1},
        {{screen.getCentreX(), screen.getY() + 2, 20, 20}, 2},
        {{screen.getCentreX(), screen.getBottom() - 22, 20, 20}, 0},
        {{screen.getRight() - 10, screen.getBottom() - 10, 10, 10}, 0},
    };
    for (const auto& c : cases)
    {
        tip.targetBounds = c.target;
        tip.side = c.side;
        EXPECT_TRUE (screen.contains (bubbleOf (tip))) << c.target.toString() << " side " << c.side;
    }
}

TEST (KX_HelpTipPaint, DarkBubbleWithWhitePointerAndTexts)
{
    juce::Component parentWindow;
    KX_HelpTip tip;
    tip.setSeeThrough (true); // as a desktop with a compositor has it
    tip.title = "Depth";
    tip.text = "**Bold** words.";
    tip.background = juce::Colour (0xff304050);
    const auto screen = screenArea();
    tip.targetBounds = {screen.getCentreX() - 20, screen.getCentreY() - 100, 40, 20};
    tip.side = 0;
    tip.setBounds (tip.calcBounds());
    // On the desktop, so getScreenX gives the window's screen position, used below to find the
    // target's x inside the image.
    tip.addToDesktop (0);
    juce::Image image (juce::Image::ARGB, tip.getWidth(), tip.getHeight(), true);
    {
        juce::Graphics g (image);
        tip.paint (g);
    }
    // Near the lower right, clear of margin and rounding, the bubble's own background shows.
    EXPECT_TRUE (near (image.getPixelAt (tip.getWidth() - 30, tip.getHeight() - 20), tip.background, 2));
    // The target is above: the pointer rises from the bubble's top edge at the target's x.
    const int ax = tip.targetBounds.getCentreX() - tip.getScreenX();
    // Row 10 lies in the 12-pixel margin above the bubble, where the pointer paints white.
    EXPECT_TRUE (near (image.getPixelAt (ax, 10), juce::Colours::white, 10));
    // At x 4 the left margin stays unpainted, alpha 0.
    EXPECT_EQ (image.getPixelAt (4, tip.getHeight() / 2).getAlpha(), 0) << "outside the bubble";
    int titleInk = 0;
    for (int x = 20; x < 80; ++x)
        titleInk += image.getPixelAt (x, 12 + 8 + 9).getBrightness() > 0.8f;
    EXPECT_GT (titleInk, 0) << "the title is white";
    tip.removeFromDesktop();
}

// Without a compositor a see-through window's unpainted pixels show black on the screen.
TEST (KX_HelpTipPaint, WithoutACompositorTheWindowIsTheBubblePaintedToItsEdges)
{
    KX_HelpTip tip, seeThrough;
    // A tip settles whether it is see-through when made; on this display only a tip told so
    // explicitly is see-through.
    ASSERT_FALSE (tip.isSeeThrough()) << "the private display runs no compositor";
    seeThrough.setSeeThrough (true);

    const auto screen = screenArea();
    for (auto* t : {&tip, &seeThrough})
    {
        t->title = "Depth";
        t->text = "**Bold** words.";
        t->background = juce::Colour (0xff304050);
        t->scale = 1.5f;
        t->targetBounds = {screen.getCentreX() - 20, screen.getCentreY() - 100, 40, 20};
        t->side = 0;
    }
    // At scale 1.5 the margin is 12 × 1.5 = 18, so the opaque window is the see-through one less
    // 18 on each side and the bubble keeps its screen place.
    EXPECT_EQ (tip.calcBounds(), seeThrough.calcBounds().reduced (18)) << "the bubble stays where it was";

    tip.setBounds (tip.calcBounds());
    const auto image = renderWith (tip.getWidth(), tip.getHeight(), [&] (juce::Graphics& g) { tip.paint (g); });
    // Not a single pixel, rounded corners included, may be less than opaque.
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getAlpha() < 255; }), 0) << "the corners too";
    // The edge runs round the window's square rim at full strength, corners included.
    const auto edge = tip.background.brighter (0.15f);
    // Corners and edge midpoints of the rim, all in the brightened edge colour.
    for (auto p : {juce::Point<int>{0, 0},
                   {tip.getWidth() - 1, tip.getHeight() - 1},
                   {tip.getWidth() / 2, 0},
                   {0, tip.getHeight() / 2}})
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), edge, 2)) << p.toString();
    EXPECT_TRUE (near (image.getPixelAt (tip.getWidth() - 30, tip.getHeight() - 20), tip.background, 2));
    // Row 3 near the top centre would hold the pointer in a see-through tip; here it is plain
    // background.
    EXPECT_TRUE (near (image.getPixelAt (tip.getWidth() / 2, 3), tip.background, 2))
        << "no pointer toward the target above: there is no margin to hold it";
    int titleInk = 0;
    for (int x = 12; x < 120; ++x)
        titleInk += image.getPixelAt (x, 12 + 13).getBrightness() > 0.8f;
    EXPECT_GT (titleInk, 0) << "the title is white, where it is in a see-through bubble";
}

// On the screen, over a window of a known colour: with a compositor the margin shows that window
// and holds the pointer; without one the window is the bubble alone. Never a black band.
TEST (KX_HelpTipOnScreen, MarginShowsWhatIsBehindWhereACompositorBlends)
{
    const juce::Colour behind (0xff00c000), background (0xff304050);
    for (const bool composited : {false, true})
        for (const float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE (juce::String (composited ? "compositor, " : "no compositor, ") + juce::String (scale));
            // Lives only for this pass, so the no-compositor pass runs with none.
            std::optional<orvel::host::Compositor> compositor;
            if (composited)
            {
                compositor.emplace();
                ASSERT_TRUE (compositor->isRunning());
            }
            KX_HelpTip tip; // made after the compositor: it asks the desktop when it is made
            ASSERT_EQ (tip.isSeeThrough(), composited);
            tip.title = "Depth";
            tip.text = "**Bold** words.";
            tip.background = background;
            tip.scale = scale;
            tip.targetBounds = {500, 200, 40, 20};
            tip.side = 0;
            const auto window = tip.calcBounds();
            // A window of a known colour, 40 pixels wider on each side than the tip, so anything
            // seen through the margin can be told from black and from the bubble.
            Backdrop backdrop (window.expanded (40), behind);
            tip.setBounds (window);
            tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                              juce::ComponentPeer::windowIgnoresKeyPresses);
            tip.setAlwaysOnTop (true);
            tip.setVisible (true);
            // The margin is 12 × scale rounded, 12 or 24, and 0 without a compositor.
            const int m = composited ? (int) (12 * scale + 0.5f) : 0;
            const auto bubbleAt = [m, scale] (const juce::Image& shot) {
                // Samples 20 × scale from the right and 10 × scale from the bottom inside the
                // margin, a point in the bubble's body.
                return shot.getPixelAt (shot.getWidth() - m - (int) (20 * scale),
                                        shot.getHeight() - m - (int) (10 * scale));
            };
            const auto shown =
                settledScreen (window, [&] (const juce::Image& shot) { return near (bubbleAt (shot), background, 2); });
            const int w = shown.getWidth(), h = shown.getHeight();

            // Brightness under 0.1 anywhere counts as black, which neither the bubble, its edge,
            // the pointer nor the backdrop would give.
            EXPECT_EQ (countPixels (shown, [] (juce::Colour c) { return c.getBrightness() < 0.1f; }), 0)
                << "no black anywhere in the window";
            EXPECT_TRUE (near (bubbleAt (shown), background, 2)) << "the bubble";
            if (composited)
            {
                // One pixel in from each corner lies in the margin and must show the backdrop
                // colour.
                for (auto p : {juce::Point<int> (1, 1), {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}})
                    EXPECT_TRUE (near (shown.getPixelAt (p.x, p.y), behind, 2)) << "margin at " << p.toString();
                const int ax = tip.targetBounds.getCentreX() - window.getX();
                // m - 2 × scale is just inside the margin above the bubble: white at the target's
                // x, the backdrop 6 × scale beside it.
                EXPECT_TRUE (near (shown.getPixelAt (ax, m - (int) (2 * scale)), juce::Colours::white, 10))
                    << "the pointer rises toward the target above";
                EXPECT_TRUE (near (shown.getPixelAt (ax + (int) (6 * scale), m - (int) (2 * scale)), behind, 2))
                    << "beside the pointer";
            }
            else
            {
                // Without a compositor the window's four corner pixels are the brightened edge,
                // and no pixel comes near the backdrop colour.
                for (auto p : {juce::Point<int> (0, 0), {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
                    EXPECT_TRUE (near (shown.getPixelAt (p.x, p.y), background.brighter (0.15f), 2))
                        << "the edge at " << p.toString();
                EXPECT_EQ (countPixels (shown, [&] (juce::Colour c) { return near (c, behind, 30); }), 0);
            }
            tip.removeFromDesktop();
        }
}

#include "overlays/DynamicHelpOverlay.h"

#include "FifoInPlace.h"
#include "HelpFileFixtures.h"
#include "OverlayTestHelpers.h"
#include "ScreenTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvel::test;

namespace
{
[[maybe_unused]] const auto* const privateDisplay = testing::AddGlobalTestEnvironment (new PrivateDisplayEnvironment);

/** An overlay over a 600 × 400 editor window near the screen's middle, with its desktop
    readings under the test's control. */
struct HoverFixture : testing::Test
{
    juce::Component editor;
    std::unique_ptr<DynamicHelpOverlay> overlay;
    juce::Point<int> mouse{590, 390};
    int clicks = 0, wheels = 0;
    bool focused = true, dragging = false;

    void make()
    {
        overlay = std::make_unique<DynamicHelpOverlay>();
        overlay->probe.windowFocused = [this] (juce::Component&) { return focused; };
        overlay->probe.mousePosition = [this] (juce::Component&) { return mouse; };
        overlay->probe.clickCount = [this] { return clicks; };
        overlay->probe.wheelCount = [this] { return wheels; };
        overlay->probe.dragging = [this] { return dragging; };
        const auto screen = juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds();
        editor.setBounds (screen.getCentreX() - 300, screen.getCentreY() - 200, 600, 400);
        editor.addToDesktop (0);
        overlay->setBounds (editor.getLocalBounds());
        editor.addChildComponent (*overlay);
        overlay->setVisible (true);
        overlay->addHelpArea ({10, 10, 100, 40}, "presetManagement", 0, -1);
        overlay->addHelpArea ({110, 10, 100, 40}, "undoRedo", 0, -1);
        overlay->addHelpArea ({210, 10, 100, 40}, "noSuchKey", 0, -1);
        overlay->addHelpArea ({10, 100, 300, 100}, "abStates", 0, -1);
        overlay->addHelpArea ({10, 100, 50, 50}, "help", 0, -1); // under the larger, earlier area
        // Start from a pointer that has rested outside every area.
        for (int i = 0; i < 4; ++i)
            tick();
    }

    void TearDown() override
    {
        overlay.reset();
        editor.removeFromDesktop();
    }

    void tick() { overlay->timerCallback(); }
    void moveTo (juce::Point<int> p)
    {
        mouse = p;
        tick();
    }
    bool shown() const { return overlay->tip.isVisible(); }
};
} // namespace

TEST_F (HoverFixture, TipAppearsOnTheSeventhRestingTickAndAtOnceForANeighbour)
{
    make();
    moveTo ({20, 20});
    for (int t = 2; t <= 6; ++t)
    {
        EXPECT_FALSE (shown()) << "tick " << t - 1;
        tick();
    }
    EXPECT_FALSE (shown());
    tick();
    ASSERT_TRUE (shown()) << "the seventh tick";
    EXPECT_EQ (overlay->tip.title, "Preset management");

    moveTo ({120, 20});
    EXPECT_TRUE (shown());
    EXPECT_EQ (overlay->tip.title, "Undo/Redo");

    moveTo ({590, 390});
    EXPECT_FALSE (shown()) << "leaving every area hides the tip";
    EXPECT_EQ (overlay->getCurrentArea(), -1);
}

TEST_F (HoverFixture, ClickOrWheelHidesUntilAnotherAreaIsEntered)
{
    make();
    for (auto* counter : {&clicks, &wheels})
    {
        moveTo ({20, 20});
        for (int i = 0; i < 7; ++i)
            tick();
        ASSERT_TRUE (shown());
        ++*counter;
        tick();
        EXPECT_FALSE (shown());
        for (int i = 0; i < 10; ++i)
            tick();
        EXPECT_FALSE (shown()) << "resting on the same area brings nothing back";
        moveTo ({120, 20});
        EXPECT_TRUE (shown());
        moveTo ({590, 390});
        for (int i = 0; i < 4; ++i)
            tick();
    }
}

TEST_F (HoverFixture, AreaWithoutHelpHidesThePreviousTip)
{
    make();
    moveTo ({20, 20});
    for (int i = 0; i < 7; ++i)
        tick();
    ASSERT_TRUE (shown());
    moveTo ({220, 20});
    EXPECT_FALSE (shown());
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE (shown());
}

TEST_F (HoverFixture, FirstAddedOfOverlappingAreasWinsAndDragOrLostFocusShowNothing)
{
    make();
    moveTo ({20, 110});
    for (int i = 0; i < 7; ++i)
        tick();
    EXPECT_EQ (overlay->tip.title, "A/B States");

    moveTo ({590, 390});
    dragging = true;
    moveTo ({20, 20});
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_FALSE (shown()) << "entered during a drag";
    dragging = false;

    moveTo ({120, 20});
    for (int i = 0; i < 7; ++i)
        tick();
    ASSERT_TRUE (shown());
    focused = false;
    tick();
    EXPECT_FALSE (shown());
    EXPECT_EQ (overlay->getShownArea(), -1);
}

TEST_F (HoverFixture, SourcesOverrideInOrderAndMissingFieldsAreNamed)
{
    UserHelpFile user (R"({"help": {
        "undoRedo": {"title": "My undo", "description": "Mine."},
        "abStates": {"description": "No title here."},
        "presetManagement": {"title": "*BLIND*", "description": "x"},
        "noSuchKey": {"title": "User only"}}})");
    make();

    struct Case
    {
        juce::Point<int> at;
        juce::String title, text;
        float alpha;
    };
    const Case cases[] = {
        {{120, 20}, "My undo", "Mine.", 1.0f},
        {{100, 180}, "Error: title", "No title here.", 1.0f},
        {{220, 20}, "User only", "Error: description", 1.0f},
        {{20, 20}, "*BLIND*", "x", 0.0f},
    };
    for (const auto& c : cases)
    {
        moveTo ({590, 390});
        for (int i = 0; i < 4; ++i)
            tick();
        moveTo (c.at);
        for (int i = 0; i < 7; ++i)
            tick();
        EXPECT_TRUE (shown()) << c.title;
        EXPECT_EQ (overlay->tip.title, c.title);
        EXPECT_EQ (overlay->tip.body.getText(), c.text);
        EXPECT_EQ (overlay->tip.getAlpha(), c.alpha) << c.title;
    }
    EXPECT_EQ (findAlert(), nullptr);
}

TEST_F (HoverFixture, BadUserFileIsReportedAndBuiltInHelpStillWorks)
{
    {
        UserHelpFile user (R"({"help": {"undoRedo": )");
        make();
    }
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (alert = findAlert()) != nullptr; }));
    EXPECT_EQ (alert->getName(), "Help.json Error");
    EXPECT_TRUE (alert->getDescription().startsWith ("Help.json Error. ")) << alert->getDescription();
    EXPECT_GT (alert->getDescription().length(), juce::String ("Help.json Error. ").length());
    EXPECT_EQ (alert->getNumButtons(), 1);
    alert->triggerButtonClick ("Ok");
    ASSERT_TRUE (pumpUntil ([&] { return findAlert() == nullptr; }));

    moveTo ({120, 20});
    for (int i = 0; i < 7; ++i)
        tick();
    EXPECT_EQ (overlay->tip.title, "Undo/Redo");
}

namespace
{
/** JSON arrays nested `levels` deep around nothing. */
juce::String nestedArrays (int levels)
{
    return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);
}
} // namespace

// A user file that could hang the editor (a FIFO), exhaust its memory (no end) or its stack (deep
// nesting) is refused before anything waits on or parses it, told as a file that does not parse,
// and the built-in help goes on; nesting up to the limit, with brackets inside strings that do
// not count, is help as any other.
TEST_F (HoverFixture, AUserFileThatCannotBeUsedSafelyIsReportedAndBuiltInHelpStillWorks)
{
    const auto file = DynamicHelpOverlay::getUserHelpFile();
    const auto limit = DynamicHelpOverlay::maxUserFileDepth;
    // The root, "help" and the entry are three levels; the description's brackets are text, and
    // so are those after a number's sign.
    const auto deepEntry =
        R"({"help": {"undoRedo": {"title": "Deep", "description": "[[{{\"[[", "offset": - 12.5e-3, "more": )" +
        nestedArrays (limit - 3) + "}}}";
    struct Case
    {
        const char* what;
        juce::String content;
        juce::String reason; // empty: no alert, the user's help is shown
        bool fifo = false;
    };
    const Case cases[] = {
        {"nested to the limit", deepEntry, {}},
        {"nested one level too deep", "{\"help\": " + nestedArrays (limit) + "}",
         "nests arrays and objects deeper than " + juce::String (limit) + " levels"},
        // Help that parses, padded past the limit.
        {"too large",
         R"({"help": {"undoRedo": {"title": "Large"}}})" +
             juce::String::repeatedString (" ", (int) DynamicHelpOverlay::maxUserFileBytes),
         "cannot be read (larger than " + juce::String (DynamicHelpOverlay::maxUserFileBytes) + " bytes)"},
        {"a FIFO", {}, "cannot be read (not a regular file)", true},
        {"nested 100,000 levels deep", nestedArrays (100000),
         "nests arrays and objects deeper than " + juce::String (limit) + " levels"},
        // The parser takes the character after a minus sign as a digit, whatever it is.
        {"a quote after a minus sign, then 100,000 levels", "[-'," + juce::String::repeatedString ("[", 100000),
         "nests arrays and objects deeper than " + juce::String (limit) + " levels"},
        {"a bracket after a minus sign, 50,000 times", juce::String::repeatedString ("[-],", 50000),
         "nests arrays and objects deeper than " + juce::String (limit) + " levels"},
        {"a minus sign at the end", "{\"help\": [-  ", "ends in a minus sign"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        std::optional<FifoInPlace> fifo;
        if (c.fifo)
        {
            fifo.emplace (file);
            ASSERT_TRUE (fifo->ok);
        }
        else
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }
        make();
        if (c.reason.isNotEmpty())
            pumpUntil ([] { return findAlert() != nullptr; });
        else
            pump (50);
        auto* alert = findAlert();
        EXPECT_EQ (alert != nullptr, c.reason.isNotEmpty());
        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getName(), "Help.json Error");
            EXPECT_TRUE (alert->getDescription().contains ("The file \"" + file.getFullPathName() + "\" " + c.reason))
                << alert->getDescription();
            alert->triggerButtonClick ("Ok");
            ASSERT_TRUE (pumpUntil ([] { return findAlert() == nullptr; }));
        }
        if (fifo)
        {
            EXPECT_FALSE (fifo->blockedAReader()) << "the help waited in the FIFO";
        }

        moveTo ({120, 20});
        for (int i = 0; i < 7; ++i)
            tick();
        EXPECT_EQ (overlay->tip.title, juce::String (c.reason.isEmpty() ? "Deep" : "Undo/Redo"));
        overlay.reset();
        editor.removeFromDesktop();
        file.deleteFile();
    }
}

TEST_F (HoverFixture, EmptyUserFileCountsAsNone)
{
    for (const auto* content : {"", "  \n"})
    {
        UserHelpFile user (content);
        make();
        pump (50);
        EXPECT_EQ (findAlert(), nullptr);
        overlay.reset();
    }
}

TEST_F (HoverFixture, BubbleSizeFollowsTheScale)
{
    make();
    overlay->setScale (1.25f);
    overlay->tip.width = 300;
    moveTo ({120, 20});
    for (int i = 0; i < 7; ++i)
        tick();
    ASSERT_TRUE (shown());
    EXPECT_EQ (overlay->tip.body.getWidth(), 353);
    const auto bubble = overlay->tip.getBubbleBounds();
    EXPECT_EQ (bubble.getWidth(), 375);
    const int r14 = 18; // 14 × 1.25 rounded
    EXPECT_EQ (overlay->tip.getBounds(), bubble.expanded (overlay->tip.isSeeThrough() ? r14 : 0))
        << "the window holds the bubble and, see-through, its margin";

    overlay->setBounds (0, 0, 600, 400);
    overlay->setBounds (0, 0, 1200, 400);
    EXPECT_EQ (overlay->tip.width, 360) << "capped";
    overlay->setBounds (0, 0, 480, 400);
    EXPECT_EQ (overlay->tip.width, 200);
}

TEST (DynamicHelpTip, PlacedOnEachSideAndKeptOnTheScreen)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds();
    DynamicHelpTip tip;
    tip.body.setSize (200, 60);
    const int w = 218, h = 20 + 60 + 27;
    const juce::Rectangle<int> t (screen.getCentreX() - 20, screen.getCentreY() - 10, 40, 20);
    tip.targetBounds = t;

    struct Case
    {
        int side;
        juce::Point<int> at;
    };
    const Case cases[] = {
        {0, {t.getCentreX() - w / 2, t.getBottom() + 14}},    {1, {t.getX() - w - 14, t.getCentreY() - h / 2}},
        {2, {t.getCentreX() - w / 2, t.getY() - 14 - h + 1}}, {3, {t.getRight() + 14, t.getCentreY() - h / 2}},
        {4, {t.getCentreX() - w / 2, t.getCentreY() + 14}},
    };
    for (const auto& c : cases)
    {
        tip.side = c.side;
        EXPECT_EQ (tip.getBubbleBounds(), juce::Rectangle<int> (c.at.x, c.at.y, w, h)) << c.side;
        EXPECT_EQ (tip.screenOverlap, juce::Point<int>()) << c.side;
        // The window is the bubble and a margin that holds the pointer where a compositor can show
        // it see-through, the bubble alone elsewhere.
        for (const bool seeThrough : {true, false})
        {
            tip.setSeeThrough (seeThrough);
            EXPECT_EQ (tip.getWindowBounds(), tip.getBubbleBounds().expanded (seeThrough ? 14 : 0)) << c.side;
        }
    }

    // At the right edge a tip asked for on the right goes to the left.
    tip.targetBounds = {screen.getRight() - 50, screen.getCentreY(), 40, 20};
    tip.side = 3;
    auto b = tip.getBubbleBounds();
    EXPECT_TRUE (screen.contains (b));
    EXPECT_LT (b.getRight(), tip.targetBounds.getX());

    // At the top a tip asked for above goes below and slides inside horizontally.
    tip.targetBounds = {screen.getX() + 5, screen.getY() + 2, 20, 20};
    tip.side = 2;
    b = tip.getBubbleBounds();
    EXPECT_TRUE (screen.contains (b));
    EXPECT_GT (b.getY(), tip.targetBounds.getBottom());
}

// Without a compositor a see-through window's unpainted pixels show black on the screen: there
// the window is the bubble alone, painted to its edges, with the title and body where they are
// in a see-through bubble.
TEST_F (HoverFixture, PaintsAWhiteBubbleWithTitleAndAPointerWhereTheWindowIsSeeThrough)
{
    make();
    moveTo ({120, 20});
    for (int i = 0; i < 7; ++i)
        tick();
    auto& tip = overlay->tip;
    ASSERT_TRUE (shown());
    const auto paint = [&]
    { return renderWith (tip.getWidth(), tip.getHeight(), [&] (juce::Graphics& g) { tip.paint (g); }); };
    const auto titleInkAt = [] (const juce::Image& image, int x, int y)
    {
        bool ink = false;
        for (int end = x + 96; x < end; ++x)
            ink = ink || image.getPixelAt (x, y).getBrightness() < 0.3f;
        return ink;
    };

    ASSERT_FALSE (tip.isSeeThrough()) << "the private display runs no compositor";
    EXPECT_EQ (tip.getBounds(), tip.getBubbleBounds());
    EXPECT_EQ (tip.body.getPosition(), juce::Point<int> (9, 18 + 20));
    auto image = paint();
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getAlpha() < 255; }), 0) << "the corners too";
    EXPECT_TRUE (near (image.getPixelAt (tip.getWidth() - 6, tip.getHeight() - 6), juce::Colours::white));
    EXPECT_TRUE (near (image.getPixelAt (tip.getWidth() / 2, 3), juce::Colours::white)) << "no pointer";
    EXPECT_TRUE (titleInkAt (image, 10, 32 - 14)) << "the title is drawn in black";

    tip.setSeeThrough (true); // as a desktop with a compositor has it
    tip.setBounds (tip.getWindowBounds());
    EXPECT_EQ (tip.getBounds(), tip.getBubbleBounds().expanded (14));
    EXPECT_EQ (tip.body.getPosition(), juce::Point<int> (14 + 9, 18 + 20 + 14));
    image = paint();
    EXPECT_TRUE (near (image.getPixelAt (tip.getWidth() - 20, tip.getHeight() - 20), juce::Colours::white));
    EXPECT_TRUE (titleInkAt (image, 24, 32)) << "the title is drawn in black";
    // Side 0: the pointer rises from the bubble's top edge to the window's top at the middle.
    EXPECT_TRUE (near (image.getPixelAt (tip.getWidth() / 2, 12), juce::Colours::white));
    EXPECT_EQ (image.getPixelAt (20, 4).getAlpha(), 0);
}

// On the screen, over a window of a known colour: with a compositor the margin shows that window
// and holds the pointer; without one the window is the white bubble alone. Never a black band.
TEST_F (HoverFixture, OnTheScreenTheMarginShowsWhatIsBehindWhereACompositorBlends)
{
    const juce::Colour behind (0xff00c000);
    for (const bool composited : {false, true})
    {
        SCOPED_TRACE (composited ? "compositor" : "no compositor");
        std::optional<orvel::host::Compositor> compositor;
        if (composited)
        {
            compositor.emplace();
            ASSERT_TRUE (compositor->isRunning());
        }
        // Below the editor's window and the tip's.
        Backdrop backdrop (juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds(), behind);
        make(); // the tip is made after the compositor: it asks the desktop when it is made
        auto& tip = overlay->tip;
        ASSERT_EQ (tip.isSeeThrough(), composited);
        moveTo ({120, 20});
        for (int i = 0; i < 7; ++i)
            tick();
        ASSERT_TRUE (shown());
        // The bubble's white where it is checked below: the window has been painted.
        const int inset = composited ? 14 + 6 : 6;
        const auto screen = settledScreen (
            tip.getScreenBounds(),
            [inset] (const juce::Image& shot) {
                return near (shot.getPixelAt (shot.getWidth() - inset, shot.getHeight() - inset), juce::Colours::white);
            });
        const int w = screen.getWidth(), h = screen.getHeight();

        int blackRim = 0; // the texts are black: only the window's rim must not be
        for (int x = 0; x < w; ++x)
            blackRim += (screen.getPixelAt (x, 0).getBrightness() < 0.1f) +
                        (screen.getPixelAt (x, h - 1).getBrightness() < 0.1f);
        for (int y = 0; y < h; ++y)
            blackRim += (screen.getPixelAt (0, y).getBrightness() < 0.1f) +
                        (screen.getPixelAt (w - 1, y).getBrightness() < 0.1f);
        EXPECT_EQ (blackRim, 0) << "no black band round the window";
        if (composited)
        {
            for (auto p : {juce::Point<int> (1, 1), {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}})
                EXPECT_TRUE (near (screen.getPixelAt (p.x, p.y), behind, 2)) << "margin at " << p.toString();
            const int m = 14;
            const int ax = w / 2 - tip.screenOverlap.x;
            EXPECT_TRUE (near (screen.getPixelAt (ax, m - 3), juce::Colours::white, 10))
                << "the pointer rises toward the area above";
            EXPECT_TRUE (near (screen.getPixelAt (ax + 8, m - 3), behind, 2)) << "beside it";
            EXPECT_TRUE (near (screen.getPixelAt (w - m - 6, h - m - 6), juce::Colours::white)) << "the bubble";
        }
        else
        {
            EXPECT_TRUE (near (screen.getPixelAt (w - 6, h - 6), juce::Colours::white)) << "the bubble";
            EXPECT_EQ (countPixels (screen, [&] (juce::Colour c) { return near (c, behind, 30); }), 0);
        }
        TearDown();
    }
}

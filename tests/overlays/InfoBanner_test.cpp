/*
 * Checks the info banner through a fixture that builds one at a chosen scale and height, wires its
 * change and action messages into a MessageLog, and drives it by calling mouseUp, buttonClicked
 * and keyPressed directly. The messages arrive asynchronously, so each test pumps the message loop
 * before reading the log, where "close" marks a request to dismiss and any other entry is the
 * action string the banner was built with. Painting goes into an offscreen image so tests can
 * measure where dark text pixels land relative to the close strip on the right.
 */
#include "overlays/InfoBanner.h"

#include "OverlayTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
struct BannerFixture : testing::Test
{
    MessageLog log;
    std::unique_ptr<InfoBanner> banner;

    // Replacing banner destroys the previous one, so a loop can build a fresh banner for each case
    // on the same fixture; an autoHideMs of 0 starts no timer, as
    // WithoutAutoHideItStaysUntilClosed checks.
    void make (const juce::String& action, bool closable, int autoHideMs = 0, float scale = 1.0f, int height = 28)
    {
        banner =
            std::make_unique<InfoBanner> (juce::Colour (0xff204060), "Latency changed", action, closable, autoHideMs);
        banner->addChangeListener (&log);
        banner->addActionListener (&log);
        banner->setScale (scale);
        banner->setBounds (0, 0, 600, height);
    }

    // Sends only a mouseUp, whose press point is downX and release point upX; a negative upX, the
    // default, releases where it was pressed. Example: click (566, 100) presses at x 566, inside
    // the 34 px strip at the right of a 600 px banner, and releases over the text.
    void click (float downX, float upX = -1.0f)
    {
        const juce::Point<float> down (downX, 10.0f);
        const juce::Point<float> up (upX < 0 ? downX : upX, 10.0f);
        banner->mouseUp (mouseEventAt (*banner, up, down));
    }

    // Calls paint straight into a transparent ARGB image of the banner's size, so no window or
    // peer is needed.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, banner->getWidth(), banner->getHeight(), true);
        juce::Graphics g (image);
        banner->paint (g);
        return image;
    }
};
} // namespace

// A 150 ms auto-hide must not fire within the first 60 ms, must send exactly one close, and must
// stop its timer so that 400 ms more adds no second close.
TEST_F (BannerFixture, AutoHideSendsOneCloseRequest)
{
    make ({}, true, 150);
    pump (60);
    EXPECT_TRUE (log.events.isEmpty());
    ASSERT_TRUE (pumpUntil ([&] { return log.events.size() == 1; }));
    pump (400);
    EXPECT_EQ (log.events, juce::StringArray ({"close"}));
    EXPECT_FALSE (banner->isTimerRunning());
}

TEST_F (BannerFixture, WithoutAutoHideItStaysUntilClosed)
{
    make ({}, true, 0);
    EXPECT_FALSE (banner->isTimerRunning());
    pump (200);
    EXPECT_TRUE (log.events.isEmpty());
}

// With an action string, a click on the text sends that string; with an empty one, the same click
// asks to close instead.
TEST_F (BannerFixture, ClickOnTheText)
{
    const struct
    {
        const char* action;
        juce::StringArray expected;
    } cases[] = {
        {"latencyBanner_open", {"latencyBanner_open"}}, // the banner stays open
        {"", {"close"}},
    };
    for (auto& c : cases)
    {
        log.events.clear();
        make (c.action, true);
        click (100.0f);
        pump (50);
        EXPECT_EQ (log.events, c.expected) << c.action;
    }
}

// A press in the right strip, x 566 and up on a 600 px banner, sends nothing whether or not the
// banner is closable, even when released over the text; one pixel further left, at 565, a
// non-closable banner does respond.
TEST_F (BannerFixture, PressInTheCloseStripDoesNothing)
{
    for (bool closable : {true, false})
    {
        make ({}, closable);
        click (600.0f - 34.0f, 100.0f); // released over the text, pressed in the strip
        click (599.0f);
        pump (50);
        EXPECT_TRUE (log.events.isEmpty()) << closable;
    }
    make ({}, false);
    click (600.0f - 35.0f);
    ASSERT_TRUE (pumpUntil ([&] { return log.events.size() == 1; }));
}

// Expected rectangles per scale: at 1.0 a 20x22 button 23 px in from the right at y 3, at 1.5 a
// 30x33 button 35 px in at y 5; the button's ScalableLookAndFeel must also carry the banner's
// scale.
TEST_F (BannerFixture, CloseButtonLayoutAtScales)
{
    const struct
    {
        float scale;
        int height;
        juce::Rectangle<int> button;
    } cases[] = {
        {1.0f, 28, {600 - 23, 3, 20, 22}},
        {1.5f, 42, {600 - 35, 5, 30, 33}},
    };
    for (auto& c : cases)
    {
        make ({}, true, 0, c.scale, c.height);
        EXPECT_EQ (banner->getCloseButton().getBounds(), c.button) << c.scale;
        EXPECT_EQ (banner->getCloseButton().getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf00d));
        auto* style = dynamic_cast<juce::ScalableLookAndFeel*> (&banner->getCloseButton().getLookAndFeel());
        ASSERT_NE (style, nullptr);
        EXPECT_EQ (style->scale, c.scale);
    }
}

// A banner that is not closable never adds the button as a child, and even an explicit resized
// call leaves the button's bounds empty.
TEST_F (BannerFixture, NotClosableHasNoCloseButton)
{
    make ({}, false);
    EXPECT_EQ (banner->getNumChildComponents(), 0);
    banner->resized();
    EXPECT_TRUE (banner->getCloseButton().getBounds().isEmpty());
}

// Setting the scale it already has must not lay out again, so the hand-placed bounds survive.
TEST_F (BannerFixture, SameScaleKeepsTheLayout)
{
    make ({}, true, 0, 1.5f, 42);
    banner->getCloseButton().setBounds (1, 2, 3, 4);
    banner->setScale (1.5f);
    EXPECT_EQ (banner->getCloseButton().getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

// Both corners show the banner colour brightened by 2, and every dark pixel (brightness under 0.3)
// starts between x 6 and 9 and ends before 6 + 600 - 40 times the scale: 566 at scale 1, 546 at
// 1.5.
TEST_F (BannerFixture, PaintsABrightenedStripWithTheTextInItsBox)
{
    const struct
    {
        float scale;
        int height, textRight;
    } cases[] = {{1.0f, 28, 6 + 600 - 40}, {1.5f, 42, 6 + 600 - 60}};
    for (auto& c : cases)
    {
        make ({}, true, 0, c.scale, c.height);
        EXPECT_TRUE (banner->isOpaque());
        const auto image = paint();
        const auto fill = juce::Colour (0xff204060).brighter (2.0f);
        EXPECT_EQ (image.getPixelAt (599, c.height - 1), fill);
        EXPECT_EQ (image.getPixelAt (0, 0), fill);

        int left = 600, right = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.3f)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        SCOPED_TRACE (c.scale);
        EXPECT_GE (left, 6);
        EXPECT_LT (left, 10);
        EXPECT_LT (right, c.textRight);
    }
}

// Twenty repeats of the phrase cannot fit in 300 px, yet every pixel from x 266 (6 + 300 - 40) to
// the right edge must stay bright, so the text must end before the close area.
TEST_F (BannerFixture, LongTextStaysClearOfTheCloseButton)
{
    banner = std::make_unique<InfoBanner> (juce::Colours::darkred, juce::String::repeatedString ("very long text ", 20),
                                           juce::String(), true, 0);
    banner->setBounds (0, 0, 300, 28);
    const auto image = paint();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 6 + 300 - 40; x < 300; ++x)
            ASSERT_GT (image.getPixelAt (x, y).getBrightness(), 0.5f) << x << "," << y;
}

// The close button stops the auto-hide timer at once, so only one close arrives even after the 150
// ms has passed.
TEST_F (BannerFixture, CloseButtonClosesOnceAndStopsTheAutoHide)
{
    make ({}, true, 150);
    banner->buttonClicked (&banner->getCloseButton());
    EXPECT_FALSE (banner->isTimerRunning());
    pump (350);
    EXPECT_EQ (log.events, juce::StringArray ({"close"}));
}

// While the desktop animator reports an animation, a close click is dropped; once the animations
// are cancelled, the same click closes.
TEST_F (BannerFixture, CloseButtonIsIgnoredWhileAnAnimationRuns)
{
    make ({}, true);
    juce::Component moving;
    moving.setBounds (0, 0, 10, 10);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.animateComponent (&moving, {100, 0, 10, 10}, 1.0f, 300, false, 1.0, 1.0);
    ASSERT_TRUE (animator.isAnimating());
    banner->buttonClicked (&banner->getCloseButton());
    pump (50);
    EXPECT_TRUE (log.events.isEmpty());

    animator.cancelAllAnimations (false);
    banner->buttonClicked (&banner->getCloseButton());
    ASSERT_TRUE (pumpUntil ([&] { return log.events.size() == 1; }));
}

// Neither Escape nor Return is consumed, and neither one sends a close or the action.
TEST_F (BannerFixture, KeysDoNothing)
{
    make ("latencyBanner_open", true);
    for (auto key : {juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey)})
        EXPECT_FALSE (banner->keyPressed (key));
    pump (30);
    EXPECT_TRUE (log.events.isEmpty());
}

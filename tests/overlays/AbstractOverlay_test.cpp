/*
 * Tests AbstractOverlay through a small subclass that counts layouts and sends a choice followed
 * by a close. They cover the fresh state, relayout only when setScale changes the scale, how
 * scaled rounds, that the action arrives before the change message and both arrive asynchronously,
 * and how drawText and drawMultiLineText render. The drawText tests compare pixels against
 * reference images drawn straight into juce::Graphics with the same FontManager fonts. Any change
 * to the highlight offset, colours or font choice must show up in both drawings.
 */
#include "overlays/AbstractOverlay.h"

#include "OverlayTestHelpers.h"
#include "editor/FontManager.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** Counts layouts and reports a choice followed by a close, as the dialogs do. */
struct ProbeOverlay : AbstractOverlay
{
    // Incremented by each resized call, so the scale test can see whether setScale relaid the
    // overlay out.
    int layouts = 0;
    // Read by the action listener during delivery; seeing this value proves the overlay still
    // existed when the action arrived.
    juce::String name = "typed";
    void resized() override { ++layouts; }
    // Sends the action before the change message. The ordering test expects the log to read the
    // action string and then "close".
    void confirm()
    {
        sendActionMessage ("probeOverlay_ok");
        sendChangeMessage();
    }
};

// Draws into a cleared transparent ARGB image, so untouched pixels keep alpha 0 and any ink can be
// found by its alpha.
juce::Image render (const std::function<void (juce::Graphics&)>& draw, int w = 200, int h = 40)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}
} // namespace

TEST (AbstractOverlay, FreshOverlayIsUnscaledEmptyAndCached)
{
    ProbeOverlay overlay;
    EXPECT_EQ (overlay.getScale(), 1.0f);
    EXPECT_TRUE (overlay.getBounds().isEmpty());
    EXPECT_EQ (overlay.getNumChildComponents(), 0);
    EXPECT_TRUE (overlay.getName().isEmpty());
    EXPECT_NE (overlay.getCachedComponentImage(), nullptr);
    EXPECT_EQ (&overlay.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

    MessageLog log;
    overlay.addChangeListener (&log);
    overlay.addActionListener (&log);
    // Pumps the message loop so any message queued by construction or by adding listeners would
    // reach the log.
    pump (30);
    EXPECT_TRUE (log.events.isEmpty());
}

TEST (AbstractOverlay, SetScaleRelaysOutOnlyOnChange)
{
    ProbeOverlay overlay;
    overlay.setScale (1.0f);
    EXPECT_EQ (overlay.layouts, 0);
    overlay.setScale (1.25f);
    EXPECT_EQ (overlay.layouts, 1);
    EXPECT_EQ (overlay.getScale(), 1.25f);
    overlay.setScale (1.25f);
    EXPECT_EQ (overlay.layouts, 1);
}

TEST (AbstractOverlay, ScaledTruncatesEachProductAndKeepsTheHalfPixel)
{
    ProbeOverlay overlay;
    const struct
    {
        float scale;
        int expected;
    } cases[] = {{1.0f, 30}, {1.25f, 38}, {1.5f, 45}, {2.0f, 61}};
    for (auto c : cases)
    {
        overlay.setScale (c.scale);
        EXPECT_EQ (overlay.scaled (30.5f), c.expected) << c.scale;
    }
}

// The owner handles the choice while the overlay still lives, then deletes it on the close.
TEST (AbstractOverlay, ActionArrivesBeforeCloseAndOwnerCanStillReadTheOverlay)
{
    auto overlay = std::make_unique<ProbeOverlay>();
    MessageLog log;
    juce::String nameSeenAtAction;
    struct ActionReader : juce::ActionListener
    {
        ProbeOverlay*& target;
        juce::String& seen;
        ActionReader (ProbeOverlay*& t, juce::String& s) : target (t), seen (s) {}
        void actionListenerCallback (const juce::String&) override { seen = target != nullptr ? target->name : "gone"; }
    };
    // A raw alias that the change handler nulls once it has deleted the overlay, so a late action
    // would make the reader report "gone".
    ProbeOverlay* live = overlay.get();
    ActionReader reader (live, nameSeenAtAction);
    overlay->addActionListener (&reader);
    overlay->addActionListener (&log);
    overlay->addChangeListener (&log);
    log.onChange = [&]
    {
        overlay.reset();
        live = nullptr;
    };

    live->confirm();
    // confirm has returned but nothing has been delivered yet: both messages wait for the message
    // loop.
    EXPECT_TRUE (log.events.isEmpty()) << "delivery must be asynchronous";
    ASSERT_TRUE (pumpUntil ([&] { return log.events.size() == 2; }));
    EXPECT_EQ (log.events, juce::StringArray ({"probeOverlay_ok", "close"}));
    EXPECT_EQ (nameSeenAtAction, "typed");
    // The change handler has already reset the owning pointer, which is safe only because the
    // action was handled before it.
    EXPECT_EQ (overlay, nullptr);
}

TEST (AbstractOverlay, DrawTextWithoutColourUsesFaintBlackOverWhiteHighlight)
{
    ProbeOverlay overlay;
    const auto image = render (
        [&] (juce::Graphics& g)
        {
            // useColour is false, so red must not appear. bold is true, which the reference
            // matches with the bold font.
            overlay.drawText (g, "HHHH", 0, 10, 200, 20, true, juce::Justification::centredLeft, false,
                              juce::Colours::red, 16.0f);
        });
    const auto expected = render (
        [&] (juce::Graphics& g)
        {
            g.setFont (FontManager::getBoldFont (16.0f, false));
            // The reference draws a half-transparent white copy one pixel lower, then the text in
            // 0x55000000 over it.
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.drawText ("HHHH", 0, 11, 200, 20, juce::Justification::centredLeft, true);
            g.setColour (juce::Colour (0x55000000));
            g.drawText ("HHHH", 0, 10, 200, 20, juce::Justification::centredLeft, true);
        });
    ASSERT_TRUE (samePixels (image, expected));

    // The colour argument is ignored without useColour.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_LT (image.getPixelAt (x, y).getSaturation(), 0.05f);
}

TEST (AbstractOverlay, DrawTextUsesTheGivenColourAndFontWeight)
{
    ProbeOverlay overlay;
    auto draw = [&] (bool bold)
    {
        return render (
            [&] (juce::Graphics& g)
            {
                // useColour is true here, so the text takes the given red, and only the weight
                // differs between the two images.
                overlay.drawText (g, "Wide", 0, 0, 200, 30, bold, juce::Justification::centredLeft, true,
                                  juce::Colours::red, 20.0f);
            });
    };
    const auto regular = draw (false);
    const auto bold = draw (true);
    // Counts strongly red, low-green pixels. Thicker bold strokes should yield more of them than
    // the regular weight.
    auto redPixels = [] (const juce::Image& im)
    {
        int n = 0;
        for (int y = 0; y < im.getHeight(); ++y)
            for (int x = 0; x < im.getWidth(); ++x)
                n += im.getPixelAt (x, y).getRed() > 200 && im.getPixelAt (x, y).getGreen() < 60 ? 1 : 0;
        return n;
    };
    EXPECT_GT (redPixels (regular), 0);
    EXPECT_GT (redPixels (bold), redPixels (regular));
}

TEST (AbstractOverlay, DrawTextEndsOverlongTextWithAnEllipsisInBothPasses)
{
    ProbeOverlay overlay;
    const juce::String longText ("A very long preset name that cannot possibly fit");
    const auto clipped = render (
        [&] (juce::Graphics& g)
        {
            overlay.drawText (g, longText, 0, 0, 80, 20, false, juce::Justification::centredLeft, true,
                              juce::Colours::black, 14.0f);
        });
    // The final true passes the ellipsis flag in both the highlight and the text pass, so each
    // pass shortens the text to fit 80 px.
    const auto expected = render (
        [&] (juce::Graphics& g)
        {
            g.setFont (FontManager::getRegularFont (14.0f, false));
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.drawText (longText, 0, 1, 80, 20, juce::Justification::centredLeft, true);
            g.setColour (juce::Colours::black);
            g.drawText (longText, 0, 0, 80, 20, juce::Justification::centredLeft, true);
        });
    ASSERT_TRUE (samePixels (clipped, expected));
    // Nothing is drawn past the box.
    for (int y = 0; y < clipped.getHeight(); ++y)
        for (int x = 80; x < clipped.getWidth(); ++x)
            ASSERT_EQ (clipped.getPixelAt (x, y).getAlpha(), 0);
}

TEST (AbstractOverlay, MultiLineTextFontGrowsWithScale)
{
    ProbeOverlay overlay;
    // Returns the height of the rows holding dark, mostly opaque ink of a single "H", measured
    // after setting the scale.
    auto inkHeight = [&] (float scale)
    {
        overlay.setScale (scale);
        const auto image = render (
            [&] (juce::Graphics& g) { overlay.drawMultiLineText (g, "H", 0, 40, 200, juce::Colours::black); }, 200, 60);
        int top = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getAlpha() > 0x80 && p.getBrightness() < 0.3f)
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        return bottom - top + 1;
    };
    const auto capAt = [] (float height) { return FontManager::getRegularFont (height, false).getAscent(); };
    const int at1 = inkHeight (1.0f);
    const int at125 = inkHeight (1.25f);
    EXPECT_GT (at125, at1);
    // 14 × 1.25 = 17.5, so the ink height should grow roughly as the font ascent does between
    // those two sizes, within 0.2.
    EXPECT_NEAR ((float) at125 / (float) at1, capAt (17.5f) / capAt (14.0f), 0.2f);
}

TEST (AbstractOverlay, MultiLineTextWrapsAtTheGivenWidth)
{
    ProbeOverlay overlay;
    const auto image = render (
        [&] (juce::Graphics& g)
        { overlay.drawMultiLineText (g, "one two three four five six seven eight", 0, 16, 80, juce::Colours::black); },
        200, 120);
    const auto ink = [&]
    {
        int right = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                {
                    right = juce::jmax (right, x);
                    bottom = juce::jmax (bottom, y);
                }
        return juce::Point<int> (right, bottom);
    }();
    // Two pixels of slack past the 80 px wrap width allow for antialiased edges.
    EXPECT_LE (ink.x, 82);
    // Ink ending more than a 14 px line below the starting y of 16 means the text wrapped onto at
    // least a second line.
    EXPECT_GT (ink.y, 16 + 14); // more than one line
}

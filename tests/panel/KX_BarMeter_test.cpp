/*
 * Tests KX_BarMeter's value feed, its bar and peak ballistics, its idle decay on the timer and its
 * painting in each orientation. The meter keeps three numbers: the clamped value, a bar that rises
 * to a feed at once but falls at most 0.1 per feed, and a peak that holds for ten feeds and then
 * sinks 0.01 per feed. Decay tests stop the timer and call timerCallback by hand, so the tick
 * count is exact. Paint tests draw into transparent images that match the meter's size.
 */
#include "panel/KX_BarMeter.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 red = 0xffff0000u;

juce::Image renderMeter (KX_BarMeter& m)
{
    juce::Image image (juce::Image::ARGB, m.getWidth(), m.getHeight(), true);
    juce::Graphics g (image);
    m.paint (g);
    return image;
}

// Draws only the bar, at length a, without the peak mark.
juce::Image renderBar (KX_BarMeter& m, float a)
{
    juce::Image image (juce::Image::ARGB, m.getWidth(), m.getHeight(), true);
    juce::Graphics g (image);
    m.drawBar (g, a);
    return image;
}

// Requires an exact ARGB match, so antialiased edge pixels do not count as red.
bool isRed (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB() == red;
}
} // namespace

TEST (KX_BarMeter, FeedsAreClampedAndIgnoreTheMouse)
{
    KX_BarMeter m;
    // The constructor already starts the timer.
    EXPECT_TRUE (m.isTimerRunning());
    bool self = true, children = true;
    m.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    m.setValue (1.5f);
    EXPECT_EQ (m.getValue(), 1.0f);
    EXPECT_EQ (m.getBar(), 1.0f);
    EXPECT_EQ (m.getPeak(), 1.0f);

    // The held peak of 1 would otherwise survive the lower feed.
    m.resetValuesHold();
    m.setValue (-0.2f);
    EXPECT_EQ (m.getValue(), 0.0f);
    EXPECT_EQ (m.getBar(), 0.0f);
    EXPECT_EQ (m.getPeak(), 0.0f);
}

TEST (KX_BarMeter, BarFallsATenthPerFeedAndThePeakHoldsTenFeeds)
{
    KX_BarMeter m;
    m.setValue (1.0f);
    // At feed n the bar is 1 - 0.1n, down to 0 at feed 10. The peak holds 1 for ten feeds, then
    // drops to 1 - 0.01(n - 10), which gives 0.96 after feed 14.
    for (int feed = 1; feed <= 14; ++feed)
    {
        m.setValue (0.0f);
        EXPECT_NEAR (m.getBar(), juce::jmax (0.0f, 1.0f - 0.1f * (float) feed), 1e-5f) << "feed " << feed;
        const float expectedPeak = feed <= 10 ? 1.0f : 1.0f - 0.01f * (float) (feed - 10);
        EXPECT_NEAR (m.getPeak(), expectedPeak, 1e-5f) << "feed " << feed;
    }

    // Below the held peak the bar still jumps up to a higher feed; only a feed at or above the
    // peak lifts the peak.
    EXPECT_NEAR (m.getPeak(), 0.96f, 1e-5f);
    // The bar jumps up to 0.5 while the held peak keeps sinking, from 0.96 to 0.95.
    m.setValue (0.5f);
    EXPECT_EQ (m.getBar(), 0.5f);
    EXPECT_NEAR (m.getPeak(), 0.95f, 1e-5f);
    m.setValue (0.97f);
    EXPECT_EQ (m.getBar(), 0.97f);
    EXPECT_EQ (m.getPeak(), 0.97f);
    // The bar falls to the larger of the feed and bar - 0.1: 0.97 - 0.1 = 0.87 < 0.92, so 0.92.
    // The peak just lifted to 0.97 stays there.
    m.setValue (0.92f);
    EXPECT_NEAR (m.getBar(), 0.92f, 1e-6f);
    EXPECT_EQ (m.getPeak(), 0.97f);
}

TEST (KX_BarMeter, DecaysOnlyFromTheThirdIdleTick)
{
    KX_BarMeter m;
    m.stopTimer();
    m.setValue (0.8f);
    m.timerCallback();
    m.timerCallback();
    EXPECT_EQ (m.getValue(), 0.8f);
    EXPECT_EQ (m.getBar(), 0.8f);

    // On the third idle tick the value is multiplied by 0.85 (0.8 -> 0.68), the bar falls 0.1, and
    // the peak holds. The fourth tick gives 0.68 x 0.85 = 0.578.
    m.timerCallback();
    EXPECT_NEAR (m.getValue(), 0.68f, 1e-6f);
    EXPECT_NEAR (m.getBar(), 0.7f, 1e-6f);
    EXPECT_EQ (m.getPeak(), 0.8f);

    m.timerCallback();
    EXPECT_NEAR (m.getValue(), 0.578f, 1e-6f);
    EXPECT_NEAR (m.getBar(), 0.6f, 1e-6f);

    // A feed restarts the two kept ticks.
    m.setValue (0.3f);
    m.timerCallback();
    m.timerCallback();
    EXPECT_EQ (m.getValue(), 0.3f);

    // The feed of 0.3 lowered the bar only one step, from 0.6 to 0.5.
    EXPECT_NEAR (m.getBar(), 0.5f, 1e-6f);
    // updateValuesHold applies one more 0.1 bar step without a new feed.
    m.updateValuesHold();
    EXPECT_NEAR (m.getBar(), 0.4f, 1e-6f);
}

TEST (KX_BarMeter, EachOrientationFillsFromItsOwnSide)
{
    struct Case
    {
        int orientation;
        juce::Point<int> inside, outside;
    };
    // 40 x 20 meter, bar length 0.25.
    const Case cases[] = {
        {0, {20, 17}, {20, 13}}, // bottom 5 rows
        {1, {8, 10}, {12, 10}},  // left 10 columns
        {2, {20, 3}, {20, 7}},   // top 5 rows
        {3, {32, 10}, {28, 10}}, // right 10 columns
    };
    for (const auto& c : cases)
    {
        KX_BarMeter m;
        // The offset position checks that drawing uses local coordinates.
        m.setBounds (7, 9, 40, 20);
        m.setOrientation (c.orientation);
        auto image = renderBar (m, 0.25f);
        EXPECT_TRUE (isRed (image, c.inside.x, c.inside.y)) << "orientation " << c.orientation;
        EXPECT_EQ (image.getPixelAt (c.outside.x, c.outside.y).getAlpha(), 0) << "orientation " << c.orientation;
    }

    KX_BarMeter other;
    other.setBounds (0, 0, 40, 20);
    // 4 is outside 0 to 3 and paints nothing, even at full value.
    other.setOrientation (4);
    other.setValue (1.0f);
    EXPECT_TRUE (renderMeter (other).getPixelAt (20, 10).getAlpha() == 0);
}

TEST (KX_BarMeter, PaintsBarAndDarkerPeakMarkAndNothingBelowTheThreshold)
{
    KX_BarMeter m;
    m.setBounds (0, 0, 100, 10);
    // Orientation 3 fills from the right, so a 0.25 bar covers columns 75 to 99.
    m.setOrientation (3);
    m.setColor (juce::Colour (red));

    m.setValue (0.25f);
    auto image = renderMeter (m);
    EXPECT_TRUE (isRed (image, 90, 5));
    EXPECT_EQ (image.getPixelAt (60, 5).getAlpha(), 0);
    // The mark sits on the bar's edge, 3 pixels wide (0.3 x height).
    EXPECT_EQ (image.getPixelAt (75, 5), juce::Colour (red).darker (0.3f));
    // Column 71 lies left of both the bar and its 3-pixel mark.
    EXPECT_EQ (image.getPixelAt (71, 5).getAlpha(), 0);

    m.setValue (1.5f);
    image = renderMeter (m);
    EXPECT_TRUE (isRed (image, 50, 5));
    // At full length, the corner pixel may sit under the darker peak mark.
    EXPECT_TRUE (isRed (image, 0, 0) || image.getPixelAt (0, 0) == juce::Colour (red).darker (0.3f));

    // Clearing the held peak removes the mark, so any paint here could only come from the bar.
    // 5e-7 is below the drawing threshold.
    m.resetValuesHold();
    m.setValue (0.0000005f);
    image = renderMeter (m);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ (image.getPixelAt (x, 5).getAlpha(), 0) << x;
}

// The theme menu's rows: size, swatches, tick and name as the menu draws them.

#include "editor/KX_Palette.h"
#include "editor/ThemeMenuItem.h"

#include <gtest/gtest.h>

namespace
{
// Sizes the item to its ideal size and paints it into a cleared ARGB image of exactly that size,
// so any pixel the item leaves alone equals juce::Colour(), transparent black.
juce::Image paintRow (ThemeMenuItem& item, float scale)
{
    int w = 0, h = 0;
    item.getIdealSize (w, h);
    item.setSize (w, h);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    item.paint (g);
    return image;
}

// Counts pixels exactly equal to colour in area, right and bottom edges excluded; anti-aliased
// edges never match, so tick and text checks use a threshold.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++n;
    return n;
}

juce::LookAndFeel_V4 tickSource;
} // namespace

TEST (ThemeMenuItem, SizeFollowsTheScale)
{
    // Ideal size scales linearly from 220 by 22 at scale 1, to 330 by 33 at 1.5 and 440 by 44 at
    // 2.
    for (const auto& [scale, w, h] :
         std::vector<std::tuple<float, int, int>>{{1.0f, 220, 22}, {1.5f, 330, 33}, {2.0f, 440, 44}})
    {
        ThemeMenuItem item ("Classic", {}, false, scale, nullptr);
        int iw = 0, ih = 0;
        item.getIdealSize (iw, ih);
        EXPECT_EQ (iw, w) << scale;
        EXPECT_EQ (ih, h) << scale;
    }
}

// Each row's swatches, as the menu lists them, side by side without gaps from x = 120·s.
TEST (ThemeMenuItem, EveryRowDrawsItsSwatchesInOrder)
{
    // One list per row of themeNames, in that order; row r is built from swatchesOf (r) and must
    // paint exactly these colours from left to right.
    const std::vector<std::vector<juce::Colour>> expected{
        {KX::YELLOW, KX::BLUE, KX::PURPLE, KX::RED, KX::GREEN},
        {KX::BLUE, KX::RED, KX::YELLOW},
        {KX::YELLOW, KX::BLUE, KX::PURPLE},
        {KX::NO::YELLOW, KX::NO::BLUE, KX::NO::PURPLE},
        {KX::KE::RED, KX::KE::BROWN, KX::KE::TEAL, KX::KE::BEIGE},
        {KX::RED, KX::BLACK},
        {KX::MP::GOLD, KX::MP::TEAL, KX::MP::ORANGE},
        {KX::MN::PINK, KX::MN::CYAN, KX::MN::VIOLET},
        {KX::FO::MOSS, KX::FO::SAGE, KX::FO::BROWN},
        {KX::CO::COPPER, KX::CO::PATINA, KX::CO::BRASS},
    };
    ASSERT_EQ (ThemeMenuItem::themeNames.size(), 10);
    EXPECT_EQ (ThemeMenuItem::themeNames[0], "Classic");
    EXPECT_EQ (ThemeMenuItem::themeNames[1], "Fire & Ice");
    EXPECT_EQ (ThemeMenuItem::themeNames[9], "Copper");

    const float s = 1.5f; // swatches 24 pixels square from x = 180, at y = (33 - 24) / 2 = 4
    for (int row = 0; row < 10; ++row)
    {
        ThemeMenuItem item (ThemeMenuItem::themeNames[row], ThemeMenuItem::swatchesOf (row), false, s, nullptr);
        const auto image = paintRow (item, s);
        const auto& colours = expected[(size_t) row];
        for (size_t i = 0; i < colours.size(); ++i)
        {
            // Swatch i covers x from 180 + 24·i; for i = 2 that is 228 to 251. An exact count of
            // 576 demands every pixel in the square be that colour, edges included.
            const auto swatch = juce::Rectangle<int> (180 + 24 * (int) i, 4, 24, 24);
            EXPECT_EQ (countPixels (image, swatch, colours[i]), 24 * 24) << "row " << row << " swatch " << i;
        }
        // Everything right of the last swatch must stay transparent: with five swatches end is
        // 300, leaving 30 columns of a 330-wide row; with two it is 228.
        const int end = 180 + 24 * (int) colours.size();
        EXPECT_EQ (countPixels (image, {end, 0, image.getWidth() - end, image.getHeight()}, juce::Colour()),
                   (image.getWidth() - end) * image.getHeight())
            << "row " << row << ": nothing after the last swatch";
        EXPECT_EQ (image.getPixelAt (180, 3), juce::Colour()) << "row " << row << ": swatches start at y = 4";
    }
}

TEST (ThemeMenuItem, TickOnlyOnTheCurrentThemeAndNameInItsColumn)
{
    const float s = 2.0f; // tick square x 20..36, y (44 - 16) / 2 = 14; name from x = 50, 200 wide
    const juce::Rectangle<int> tickBox (20, 14, 16, 16);
    const juce::Rectangle<int> nameColumn (50, 0, 200, 44);

    ThemeMenuItem current ("Nordic", ThemeMenuItem::swatchesOf (3), true, s, &tickSource);
    const auto ticked = paintRow (current, s);
    // More than 20 label-coloured pixels in the 16-pixel square show a tick was drawn, without
    // depending on its exact anti-aliased shape.
    EXPECT_GT (countPixels (ticked, tickBox, KX::TEXT_LABEL), 20);
    EXPECT_EQ (countPixels (ticked, {0, 0, 20, 44}, KX::TEXT_LABEL), 0) << "the tick stays inside its square";

    ThemeMenuItem other ("Nordic", ThemeMenuItem::swatchesOf (3), false, s, &tickSource);
    const auto plain = paintRow (other, s);
    EXPECT_EQ (countPixels (plain, {0, 0, 50, 44}, KX::TEXT_LABEL), 0);
    EXPECT_GT (countPixels (plain, nameColumn, KX::TEXT_LABEL), 20) << "the name is drawn in the label colour";

    ThemeMenuItem noSource ("Nordic", ThemeMenuItem::swatchesOf (3), true, s, nullptr);
    EXPECT_EQ (countPixels (paintRow (noSource, s), tickBox, KX::TEXT_LABEL), 0) << "no tick without a tick shape";

    // The editor that owns the tick's look-and-feel may close while its menu still shows.
    auto shortLived = std::make_unique<juce::LookAndFeel_V4>();
    ThemeMenuItem orphan ("Nordic", ThemeMenuItem::swatchesOf (3), true, s, shortLived.get());
    // Deleted after the item is built and before it paints, so the row must then draw as if no
    // look-and-feel had been given.
    shortLived.reset();
    EXPECT_EQ (countPixels (paintRow (orphan, s), tickBox, KX::TEXT_LABEL), 0);
}

// A long name is cut with an ellipsis inside its column instead of running into the swatches.
TEST (ThemeMenuItem, LongNameStaysInItsColumn)
{
    ThemeMenuItem item ("A theme name far too long for the menu column", {KX::RED}, false, 1.0f, nullptr);
    const auto image = paintRow (item, 1.0f);
    // At scale 1 the row is 220 by 22; the checked strip runs from x = 125 to that right edge, so
    // any label-coloured pixel there is the name spilling past its column.
    EXPECT_EQ (countPixels (image, {125, 0, 95, 22}, KX::TEXT_LABEL), 0);
}

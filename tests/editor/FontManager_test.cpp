/*
 * Tests the shared font store: each weight and slant gives its own typeface with the expected
 * family and style, fonts carry the requested height, and the icon font uses the icon typeface. A
 * table of member-function and static-function pointers drives the face checks for all ten weight
 * and slant combinations. The last test shows the store is created on first request and deleted
 * when the last processor goes away. The fixture deletes the store after each test, so no test
 * sees another's instance.
 */
#include "editor/FontAwesomeIcons.h"
#include "editor/FontManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
using TypefacePtr = FontManager::TypefacePtr;

struct FaceCase
{
    // A store member that returns the typeface for upright (false) or italic (true).
    TypefacePtr (FontManager::*face) (bool) const;
    // A static factory that takes the height and the italic flag.
    juce::Font (*font) (float, bool);
    bool italic;
    const char* style;
};

// Five weights, each upright and italic, with the style name each must report; the regular
// italic's style is just "Italic".
const FaceCase faceCases[] = {
    {&FontManager::getLightTypeFace, &FontManager::getLightFont, false, "Light"},
    {&FontManager::getLightTypeFace, &FontManager::getLightFont, true, "Light Italic"},
    {&FontManager::getRegularTypeFace, &FontManager::getRegularFont, false, "Regular"},
    {&FontManager::getRegularTypeFace, &FontManager::getRegularFont, true, "Italic"},
    {&FontManager::getSemiBoldTypeFace, &FontManager::getSemiBoldFont, false, "Semibold"},
    {&FontManager::getSemiBoldTypeFace, &FontManager::getSemiBoldFont, true, "Semibold Italic"},
    {&FontManager::getBoldTypeFace, &FontManager::getBoldFont, false, "Bold"},
    {&FontManager::getBoldTypeFace, &FontManager::getBoldFont, true, "Bold Italic"},
    {&FontManager::getExtraBoldTypeFace, &FontManager::getExtraBoldFont, false, "Extrabold"},
    {&FontManager::getExtraBoldTypeFace, &FontManager::getExtraBoldFont, true, "Extrabold Italic"},
};
/** Each test leaves no store behind, as the last processor would. */
struct FontManagerTest : public ::testing::Test
{
    ~FontManagerTest() override { FontManager::deleteInstance(); }
};
} // namespace

TEST_F (FontManagerTest, EveryFaceIsItsOwnOpenSansStyleAndFontsCarryTheHeight)
{
    auto* store = FontManager::getInstance();
    std::set<juce::Typeface*> distinct;
    for (const auto& c : faceCases)
    {
        SCOPED_TRACE (c.style);
        // The member pointer is called on the store through ->*.
        const auto face = (store->*c.face) (c.italic);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), "Open Sans");
        EXPECT_EQ (face->getStyle(), c.style);
        distinct.insert (face.get());

        const auto font = c.font (14.0f, c.italic);
        EXPECT_EQ (font.getTypefacePtr(), face);
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        EXPECT_GT (font.getStringWidthFloat ("Orvel"), 0.0f);
    }
    // Ten distinct pointers prove that no two weight and slant pairs share a typeface.
    EXPECT_EQ (distinct.size(), std::size (faceCases));
}

TEST_F (FontManagerTest, RegularItalicBoldAndExtraBold)
{
    const auto italic = FontManager::getRegularFont (14.0f, true);
    EXPECT_EQ (italic.getTypefaceName(), "Open Sans");
    EXPECT_EQ (italic.getTypefaceStyle(), "Italic");
    EXPECT_FLOAT_EQ (italic.getHeight(), 14.0f);

    const auto bold = FontManager::getBoldFont (14.0f, false);
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
    // Bold must measure wider than regular at the same height, which shows the weight really
    // changes the glyphs.
    EXPECT_GT (bold.getStringWidthFloat ("Orvel"), FontManager::getRegularFont (14.0f).getStringWidthFloat ("Orvel"));

    auto* store = FontManager::getInstance();
    // Extra bold must be its own typeface, not a fallback to bold.
    EXPECT_NE (store->getExtraBoldTypeFace (false), store->getBoldTypeFace (false));
    EXPECT_EQ (store->getExtraBoldTypeFace (false)->getStyle(), "Extrabold");
}

TEST_F (FontManagerTest, IconFontUsesTheOneIconTypeface)
{
    const auto icons = FontAwesomeIcons::getTypeface();
    ASSERT_NE (icons, nullptr);
    EXPECT_EQ (FontAwesomeIcons::getTypeface(), icons);
    EXPECT_EQ (icons->getName(), "FontAwesome");

    const auto font = FontManager::getIconFont (20.0f);
    EXPECT_EQ (font.getTypefacePtr(), icons);
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
    // The cog of the toolbar's settings button.
    EXPECT_GT (font.getStringWidthFloat (juce::String::charToString (0xf013)), 0.0f);
}

TEST_F (FontManagerTest, SharedByInstancesAndDeletedWithTheLastProcessor)
{
    // Two processors exist together, so the store is shared and outlives the first one.
    auto first = std::make_unique<OrvelProcessor>();
    auto second = std::make_unique<OrvelProcessor>();

    // This font is taken while the store exists and is used again after the store is deleted.
    const auto heldFont = FontManager::getRegularFont (12.0f);
    auto* store = FontManager::getInstanceWithoutCreating();
    ASSERT_NE (store, nullptr);
    EXPECT_EQ (FontManager::getInstance(), store);

    first.reset();
    EXPECT_EQ (FontManager::getInstanceWithoutCreating(), store);

    second.reset();
    // Deleting the last processor deletes the store.
    EXPECT_EQ (FontManager::getInstanceWithoutCreating(), nullptr);
    // A font taken earlier keeps its typeface alive.
    EXPECT_GT (heldFont.getStringWidthFloat ("Orvel"), 0.0f);

    // A later instance's first request builds a new store, and the last processor deletes it again.
    auto third = std::make_unique<OrvelProcessor>();
    // The store is built on this request, not when the processor is constructed.
    EXPECT_EQ (FontManager::getBoldFont (14.0f).getTypefaceStyle(), "Bold");
    EXPECT_NE (FontManager::getInstanceWithoutCreating(), nullptr);
    third.reset();
    // The third processor is again the last one, so its deletion removes the new store.
    EXPECT_EQ (FontManager::getInstanceWithoutCreating(), nullptr);
}

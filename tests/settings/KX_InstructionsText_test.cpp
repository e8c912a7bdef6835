// The small markup of the About and Local Data texts: headings, bold spans and unmatched markers.

#include "RenderTestHelpers.h"
#include "settings/KX_InstructionsText.h"

#include <gtest/gtest.h>

TEST (InstructionsText, MarkupPicksTheFonts)
{
    // Each case: the text, then what is shown with the font of each shown piece.
    struct Case
    {
        // The piece's text exactly as it should appear once the markers are taken out.
        const char* text;
        // Each piece with its font: 'R' for regular, 'B' for bold and 'H' for heading; pieces are
        // joined in order to form the whole expected text.
        std::vector<std::pair<const char*, char>> pieces;
    };
    const Case cases[] = {
        {"affect **all** plugins", {{"affect ", 'R'}, {"all", 'B'}, {" plugins", 'R'}}},
        {"### Software Evaluation", {{"Software Evaluation", 'H'}}},
        {"one **unmatched marker", {{"one ", 'R'}, {"**unmatched marker", 'R'}}},
        {"**Beta 1**", {{"Beta 1", 'B'}}},
        {"line one\n**two**", {{"line one", 'R'}, {"\n", 'R'}, {"two", 'B'}}},
    };
    for (const auto& c : cases)
    {
        KX_InstructionsText t;
        t.text = c.text;
        juce::String expected;
        juce::String kinds;
        for (const auto& [piece, kind] : c.pieces)
        {
            expected << piece;
            // One kind letter for each character, so `kinds` is as long as `expected`. For
            // example, "affect **all** plugins" gives 7 R, then 3 B, then 8 R.
            for (int i = 0; i < juce::String (piece).length(); ++i)
                kinds << juce::String::charToString ((juce::juce_wchar) kind);
        }

        const auto s = t.createAttributedString();
        EXPECT_EQ (s.getText(), expected) << c.text;
        juce::String actual;
        for (int i = 0; i < s.getNumAttributes(); ++i)
        {
            const auto& a = s.getAttribute (i);
            // A heading is told apart by a font taller than 14. Otherwise the font's weight
            // decides between bold and regular.
            const char kind = a.font.getHeight() > 14.0f ? 'H' : (a.font.isBold() ? 'B' : 'R');
            // Each attribute repeats its letter over its own range, so `actual` equals `kinds`
            // only if the attributes cover the text in order, with no gaps or overlaps.
            for (int k = a.range.getStart(); k < a.range.getEnd(); ++k)
                actual << juce::String::charToString ((juce::juce_wchar) kind);
        }
        EXPECT_EQ (actual, kinds) << c.text;
    }
}

TEST (InstructionsText, PaintsNothingWhenEmptyAndWrapsAtItsWidth)
{
    KX_InstructionsText t;
    t.setBounds (0, 0, 120, 200);
    auto empty = t.createComponentSnapshot (t.getLocalBounds());
    // With no text set, the snapshot has no visible pixels at all.
    EXPECT_TRUE (orvel::test::inkBounds (empty, orvel::test::isVisible).isEmpty());

    t.text = "Important: These operations affect **all** QLN plugins, not just Orvel";
    auto image = t.createComponentSnapshot (t.getLocalBounds());
    const auto ink = orvel::test::inkBounds (image, orvel::test::isVisible);
    // Wrapped text stays inside the 120-pixel width.
    EXPECT_LE (ink.getRight(), 120);
    // At this width the sentence cannot fit on one line, so the ink is taller than a single line.
    EXPECT_GT (ink.getHeight(), 30) << "wrapped onto several lines";
}

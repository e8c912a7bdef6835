/*
 * Draws the pieces of popup menus and tooltips for any LookAndFeel passed in. Colours are read
 * from that look-and-feel's PopupMenu and TooltipWindow ids, and a MenuItemStyle supplies the
 * fonts and spacing. No state is kept between calls.
 */
#include "lookandfeel/PopupMenuDrawing.h"

namespace PopupMenuDrawing
{
void drawSeparator (juce::Graphics& g, juce::Rectangle<int> area, int inset, juce::Colour dark, juce::Colour light)
{
    auto r = area.reduced (inset, 0);
    // The dark and light one-pixel lines sit around the middle; for example, a height of 9 skips 3
    // rows, then draws dark on row 3 and light on row 4.
    r.removeFromTop (r.getHeight() / 2 - 1);
    g.setColour (dark);
    g.fillRect (r.removeFromTop (1));
    g.setColour (light);
    g.fillRect (r.removeFromTop (1));
}

void drawItem (juce::Graphics& g, juce::LookAndFeel& lf, const MenuItemStyle& style, const juce::Rectangle<int>& area,
               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    auto colour = textColour != nullptr ? *textColour : lf.findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // The highlight colour wins over a colour the menu passes, so the text stays readable.
        colour = lf.findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);
    // setOpacity changes the current colour's alpha, so the text and a tick of an inactive item
    // draw at 30 %. An icon is unaffected, because it is drawn with its own opacity of 1.
    if (! isActive)
        g.setOpacity (0.3f);
    g.setFont (style.font);

    // The icon column is 5/4 of the row height, capped at the row width; for example, a 24 × 200
    // row gives a 30 px column before the inset. The text starts after this column even when there
    // is no icon or tick.
    const auto iconArea =
        r.removeFromLeft (juce::jmin (5 * r.getHeight() / 4, r.getWidth())).reduced (style.iconInset).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        const auto tick = lf.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        const auto a = style.arrowSize;
        const auto x = (float) r.removeFromRight ((int) a).getX();
        const auto cy = (float) r.getCentreY();
        juce::Path arrow;
        // The submenu arrow points right and is a tall and 0.6 a wide; for example, a = 8 spans 8
        // px high with its tip 4.8 px to the right.
        arrow.addTriangle (x, cy - a * 0.5f, x, cy + a * 0.5f, x + 0.6f * a, cy);
        g.fillPath (arrow);
    }

    r.removeFromRight (style.textRightGap);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (style.shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void drawUpDownArrow (juce::Graphics& g, juce::LookAndFeel& lf, int width, int height, bool isScrollUpArrow)
{
    const auto background = lf.findColour (juce::PopupMenu::backgroundColourId);
    const auto fh = (float) height;
    g.setGradientFill (
        {background, 0.0f, fh * 0.5f, background.withAlpha (0.0f), 0.0f, isScrollUpArrow ? fh : 0.0f, false});
    g.fillRect (1, 1, width - 2, height - 2);

    const float hw = (float) width * 0.5f;
    // The up arrow has its base at 0.6 of the height and its tip at 0.3, so it points up; the down
    // arrow swaps these values.
    const float y1 = fh * (isScrollUpArrow ? 0.6f : 0.3f);
    const float y2 = fh * (isScrollUpArrow ? 0.3f : 0.6f);
    juce::Path arrow;
    arrow.addTriangle (hw - fh * 0.3f, y1, hw + fh * 0.3f, y1, hw, y2);
    g.setColour (lf.findColour (juce::PopupMenu::textColourId).withAlpha (0.5f));
    g.fillPath (arrow);
}

void drawTooltip (juce::Graphics& g, juce::LookAndFeel& lf, const juce::TextLayout& layout, int width, int height)
{
    g.fillAll (lf.findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (lf.findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
    // The caller lays out the text beforehand, and the layout draws over the whole tooltip area,
    // on top of the one-pixel outline.
    layout.draw (g, juce::Rectangle<float> ((float) width, (float) height));
}
} // namespace PopupMenuDrawing

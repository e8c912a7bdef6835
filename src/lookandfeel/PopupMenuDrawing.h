#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the menu styles differ in when they draw an item. */
struct MenuItemStyle
{
    juce::Font font, shortcutFont;
    int iconInset = 0;
    float arrowSize = 0.0f; // the sub-menu triangle's height
    int textRightGap = 0;
};

/** Drawing shared by the menu styles, with the colours read from the given look-and-feel. */
namespace PopupMenuDrawing
{
/** The two-row separator line, inset on both sides, in the middle of the area. */
void drawSeparator (juce::Graphics&, juce::Rectangle<int> area, int inset, juce::Colour dark, juce::Colour light);

/** Highlight, tick or icon, sub-menu arrow, text and shortcut of one item. */
void drawItem (juce::Graphics&, juce::LookAndFeel&, const MenuItemStyle&, const juce::Rectangle<int>& area,
               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour);

/** The fading scroll band with its half-transparent triangle. */
void drawUpDownArrow (juce::Graphics&, juce::LookAndFeel&, int width, int height, bool isScrollUpArrow);

/** Tooltip background, one-pixel outline and the laid-out text. */
void drawTooltip (juce::Graphics&, juce::LookAndFeel&, const juce::TextLayout&, int width, int height);
} // namespace PopupMenuDrawing

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvel::test
{
/** A transparent image of the given size to draw into. */
inline juce::Image blankImage (int w, int h)
{
    return {juce::Image::ARGB, w, h, true};
}

/** A transparent image of the given size with whatever paint (a callable taking the graphics) draws. */
template <typename Paint> juce::Image renderWith (int w, int h, Paint&& paint)
{
    auto image = blankImage (w, h);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** The smallest rectangle holding every pixel the predicate accepts (empty when none does). */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, const std::function<bool (juce::Colour)>& accept)
{
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (accept (image.getPixelAt (x, y)))
            {
                x0 = juce::jmin (x0, x);
                y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x);
                y1 = juce::jmax (y1, y);
            }
    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

/** How many pixels of the image the predicate accepts. */
inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& accept)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += accept (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

inline bool isVisible (juce::Colour c)
{
    return c.getAlpha() > 0;
}
inline bool isDark (juce::Colour c)
{
    return c.getAlpha() > 128 && c.getBrightness() < 0.4f;
}
inline bool isWhite (juce::Colour c)
{
    return c.getAlpha() > 128 && c.getBrightness() > 0.9f && c.getSaturation() < 0.1f;
}

/** The toggle button as the look-and-feel draws it, with the given hover flag. */
inline juce::Image renderToggle (juce::LookAndFeel& lf, juce::ToggleButton& toggle, bool highlighted = false)
{
    auto image = blankImage (toggle.getWidth(), toggle.getHeight());
    juce::Graphics g (image);
    lf.drawToggleButton (g, toggle, highlighted, false);
    return image;
}

/** Whether two images have the same pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
/** A button (or other component with a text) that draws with the look-and-feel under test and lets go of it first. */
template <typename ButtonType> struct Styled : ButtonType
{
    Styled (juce::LookAndFeel& lf, int w, int h, const juce::String& text = {})
    {
        this->setLookAndFeel (&lf);
        this->setBounds (0, 0, w, h);
        this->setButtonText (text);
    }
    ~Styled() override { this->setLookAndFeel (nullptr); }
};
} // namespace orvel::test

/*
 * Draws sliders, labels, popup menus and buttons for the panel. Construction loads a fixed colour
 * table. Slider drawing goes through an optional attached asset, which is rotated for rotary
 * sliders and moved, resized or faded for linear ones according to the direction setting. Most
 * text sizes come from the font manager, multiplied by the effective scale. setScale also passes
 * the scale to the asset, so an asset attached after a scale change gets that scale only at the
 * next setScale.
 */
#include "panel/KX_LookAndFeel.h"

#include "editor/FontManager.h"
#include "editor/KX_Palette.h"

namespace
{
// One colour assignment: a colour id and the colour as a 32-bit ARGB value.
struct ColourEntry
{
    int id;
    juce::uint32 argb;
};

// Applied in this order: later entries win where the framework aliases ids.
const ColourEntry colourTable[] = {
    {0x1000100, 0xFFFFFFFF}, {0x1000101, 0xFFFFFFFF}, {0x1000103, 0xFFFFFFFF}, {0x1000102, 0xFFFFFFFF},
    {0x1006501, 0xFFFFFFFF}, {0x1000200, 0xFFE0E0E0}, {0x1000201, 0xFF000000}, {0x1000202, 0xFFAAAAAA},
    {0x1000203, 0xFF000000}, {0x1000205, 0x00000000}, {0x1000206, 0x00000000}, {0x1000207, 0x38000000},
    {0x1000204, 0xFF000000}, {0x1000280, 0x00000000}, {0x1000281, 0xFFD9D8D9}, {0x1000282, 0xFF111111},
    {0x1000284, 0xFF000000}, {0x1000300, 0x00000000}, {0x1000400, 0xFFFFFFFF}, {0x1000501, 0x4C000000},
    {0x1000500, 0x00000000}, {0x1000502, 0x80FF0000}, {0x1000700, 0xFF151515}, {0x1000600, 0xFFFFFFFF},
    {0x1000601, 0x66FFFFFF}, {0x1000800, 0xFFFFFFFF}, {0x1000900, 0xFF323232}, {0x1000d00, 0xFFBBBBFF},
    {0x1000c00, 0xB2808080}, {0x1000a00, 0xFFFFFFFF}, {0x1000b00, 0xFF000000}, {0x1000e00, 0x99000000},
    {0x100e401, 0xFFFFFFFF}, {0x100e402, 0xFF000000}, {0x100e403, 0xB2808080}, {0x1002800, 0xFFFFFFFF},
    {0x1002810, 0xB2808080}, {0x1002820, 0xFF000000}, {0x1001200, 0x00000000}, {0x1001300, 0xFFFFFFFF},
    {0x1001310, 0x7FFFFFFF}, {0x1001311, 0x7F0000FF}, {0x1001312, 0x66000000}, {0x1001400, 0xFF000000},
    {0x1001500, 0xFFFFFFFF}, {0x1001600, 0xFFAAAAAA}, {0x1001700, 0xB2808080}, {0x1005700, 0xFF777777},
    {0x1001800, 0xFFEDEDED}, {0x1001810, 0xFF000000}, {0x1001820, 0xFF666666}, {0x1001900, 0xFFEEEEEE},
    {0x1001a00, 0xFFAAAAEE}, {0x1001b00, 0xFFFFFFFF}, {0x1001c00, 0xFF000000}, {0x1001c10, 0x4C000000},
    {0x1005800, 0x00000000}, {0x1005801, 0xFF777777}, {0x1005812, 0x80000000}, {0x1005814, 0x90000000},
    {0x1003200, 0xFFF6F8F9}, {0x1003210, 0x4C000000}, {0x1003220, 0x4C0000FF}, {0x1003230, 0x800000FF},
    {0x1003240, 0xFF000000}, {0x1003250, 0xFFFF0000}, {0x1004010, 0xFF000000}, {0x1004013, 0xFF000000},
    {0x1004011, 0x00000000}, {0x1004012, 0xAABBBBFF}, {0x1001f00, 0xCC1111EE}, {0x1005400, 0x66000000},
    {0x1005410, 0xFF000000}, {0x1000af0, 0xEEEEEEBB}, {0x1000af1, 0x77000000}, {0x1000540, 0xFFAAAAAA},
    {0x1000541, 0xFF000000}, {0x1000440, 0x66DDDDDD}, {0x1000441, 0x99111111}, {0x1005000, 0xFFFFFFFF},
    {0x1005001, 0xFF000000}, {0x1005002, 0x66000000}, {0x1005003, 0x80FFFF00}, {0x1005004, 0xFFB6B600},
    {0x1005005, 0xFF000000}, {0x1005006, 0xFFD3D3D3}, {0x1005007, 0xFF000000}, {0x1004500, 0xFFFFFFFF},
    {0x1004502, 0xFFAAAAAA}, {0x1004503, 0xFF000000}, {0x1004504, 0x44999999}, {0x1004505, 0x44000000},
    {0x1007000, 0xFFE5E5E5}, {0x1007001, 0xFFFFFFFF}, {0x100ad00, 0x00000000}, {0x100ad01, 0xFF000000},
    {0x1004100, 0xFFFFFFFF}, {0x1000850, 0xFF000000},
};

// Menu text height before scaling; combo boxes use it unscaled.
constexpr float menuFontHeight = 14.0f;
constexpr juce::juce_wchar infinitySign = 0x221e;
// The infinity sign is drawn this much larger than the rest of a value text.
constexpr float infinityScale = 1.7f;

/** Removes an amount from one side of r, keeping its width and height at 0 or more. */
} // namespace

// Menu background, accent and highlight come from the palette; the highlight is the background
// brightened by 0.25.
KX_LookAndFeel::KX_LookAndFeel()
    : menuBackground (KX::BG), accentColour (KX::YELLOW), highlightColour (KX::BG.brighter (0.25f))
{
    init();
}

void KX_LookAndFeel::init()
{
    // Base text height for slider text boxes, labels and toggle buttons, before scaling.
    fontHeight = 16.0f;
    // Calling init again restores every table colour, dropping any colour set in between.
    for (const auto& c : colourTable)
        setColour (c.id, juce::Colour (c.argb));
}

void KX_LookAndFeel::setAsset (std::shared_ptr<KX_Asset> newAsset, int index)
{
    // Replaces any earlier asset; ownership is shared with whoever else holds it.
    asset = std::move (newAsset);
    assetIndex = index;
}

// Each pad is a fraction of the slider's full width or height, taken off that side in
// drawLinearSlider.
void KX_LookAndFeel::setPadding (float left, float right, float top, float bottom)
{
    padLeft = left;
    padRight = right;
    padTop = top;
    padBottom = bottom;
}

void KX_LookAndFeel::setScale (float newScale)
{
    KX_Rescale::setScale (newScale);
    // Without an asset, only the stored scale changes.
    if (asset != nullptr)
        asset->setScale (newScale);
}

juce::Typeface::Ptr KX_LookAndFeel::getTypefaceForFont (const juce::Font&)
{
    // Every font this look-and-feel resolves uses the font manager's regular typeface, whatever
    // family or style was asked for.
    return FontManager::getInstance()->getRegularTypeFace (false);
}

void KX_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float position, float, float,
                                       juce::Slider&)
{
    // Without an asset, a rotary slider draws nothing.
    if (asset == nullptr)
        return;
    const auto core = asset->getCoreBounds();
    const float assetScale = asset->getScale() > 0.0f ? asset->getScale() : 1.0f;
    // The asset sits at the origin at half its core size times its scale, as
    // KX_Geometry::scaleCore would give: 80 x 80 at scale 1 becomes 40 x 40, and a scale of 0 or
    // below counts as 1.
    asset->setModifiedBounds ({0.0f, 0.0f, core.getWidth() * assetScale * 0.5f, core.getHeight() * assetScale * 0.5f},
                              true);
    // The angle is linear between the two limits: position 0.25 lands a quarter of the way from
    // rotaryStart to rotaryEnd.
    currentAngle = rotaryStart + position * (rotaryEnd - rotaryStart);
    asset->setAngle (currentAngle);
    asset->paint (g);
}

void KX_LookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (asset == nullptr)
        return;
    const auto w = (float) width;
    const auto h = (float) height;
    juce::Rectangle<float> r (0.0f, 0.0f, w, h);
    const auto trim = [] (float size, float amount) { return juce::jmax (0.0f, size - amount); };
    // Pads come off the top, left, right and bottom in turn. Each is measured on the full size and
    // never drives a side below 0: width 200 with left and right pads of 0.1 leaves x0 at 20 and W
    // at 160.
    r = {r.getX(), r.getY() + padTop * h, r.getWidth(), trim (r.getHeight(), padTop * h)};
    r = {r.getX() + padLeft * w, r.getY(), trim (r.getWidth(), padLeft * w), r.getHeight()};
    r = {r.getX(), r.getY(), trim (r.getWidth(), padRight * w), r.getHeight()};
    r = {r.getX(), r.getY(), r.getWidth(), trim (r.getHeight(), padBottom * h)};
    const float x0 = r.getX(), y0 = r.getY(), W = r.getWidth(), H = r.getHeight();

    const float aw = asset->getWidth (0);
    const double span = slider.getMaximum() - slider.getMinimum();
    // Maps the slider's position in its range onto minValue..maxValue: range 0..10 at 5, with
    // limits 0 and 1, gives 0.5. An empty range gives minValue.
    const float v = minValue + (maxValue - minValue) *
                                   (span != 0.0 ? (float) ((slider.getValue() - slider.getMinimum()) / span) : 0.0f);
    currentPosition = v;
    asset->setRectanglePlacement (juce::RectanglePlacement (juce::RectanglePlacement::centred));

    auto area = r;
    float opacity = -1.0f;
    switch (direction)
    {
    case slideLeftToRight:
        // The asset keeps its own width and slides so that v 0 touches the left edge and v 1 the
        // right: W 160, aw 20 and v 0.5 put it at x0 + 70.
        area = {x0 + (W - aw) * v, y0, aw, H};
        break;
    case slideRightToLeft:
        area = {x0 + (W - aw) * (1.0f - v), y0, aw, H};
        break;
    case growDown:
        area = {x0, y0, W, trim (H, (1.0f - v) * H)};
        break;
    case growUp:
        // The top edge moves down as v falls: H 100 and v 0.25 give a 25-high area at y0 + 75.
        area = {x0, y0 + (1.0f - v) * H, W, trim (H, (1.0f - v) * H)};
        break;
    case growRight:
        area = {x0, y0, trim (W, (1.0f - v) * W), H};
        break;
    case growLeft:
        area = {x0 + (1.0f - v) * W, y0, trim (W, (1.0f - v) * W), H};
        break;
    case growHorizontallyFromCentre:
    {
        // Half the missing length comes off each side, so the area stays centred.
        const float t = (1.0f - v) * 0.5f * W;
        area = {x0 + t, y0, trim (W, 2.0f * t), H};
        break;
    }
    case growVerticallyFromCentre:
    {
        const float t = (1.0f - v) * 0.5f * H;
        area = {x0, y0 + t, W, trim (H, 2.0f * t)};
        break;
    }
    // Fade modes keep the whole padded area and change only the opacity.
    case fadeIn:
        opacity = v;
        break;
    case fadeOut:
        opacity = 1.0f - v;
        break;
    case fadeInLowerHalf:
        // Reaches full opacity at v 0.5, so v 0.25 gives 0.5.
        opacity = v < 0.5f ? 2.0f * v : 1.0f;
        break;
    case fadeOutUpperHalf:
        // Stays full until v 0.5, then falls to 0 at v 1, so v 0.75 gives 0.5.
        opacity = v < 0.5f ? 1.0f : 2.0f * (1.0f - v);
        break;
    // Other direction values draw the asset over the whole padded area at its current opacity.
    default:
        break;
    }
    // An unchanged opacity is not set again: its repaint request would schedule the next paint.
    if (opacity >= 0.0f && opacity != asset->getCurrentAlpha())
        asset->setAlphaDirect (opacity);
    asset->setModifiedBounds (area, false);
    asset->paint (g);
}

juce::Label* KX_LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asks for the text box owns the returned label.
    auto* l = new juce::Label();
    l->setFont (FontManager::getSemiBoldFont (fontHeight * getEffectiveScale(), false));
    l->setJustificationType (juce::Justification::centred);
    // Colours are copied from the slider once, here. The TextEditor ids cover the editor the label
    // opens for typing.
    l->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    l->setColour (juce::Label::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    l->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    l->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    l->setColour (juce::TextEditor::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    l->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    l->setSize (slider.getTextBoxWidth(), slider.getTextBoxHeight());
    return l;
}

void KX_LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const float s = getEffectiveScale();
    // The background colour comes from this look-and-feel, not from the label.
    g.setColour (findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (label.getBounds().toFloat(), 3.0f * s);

    auto textColour = label.findColour (juce::Label::textColourId);
    if (! label.isEnabled())
        textColour = textColour.withMultipliedAlpha (0.5f);
    g.setColour (textColour);

    const auto text = label.getText();
    const auto fontA = FontManager::getSemiBoldFont (fontHeight * s, false);
    // The label's own font is also set, on every paint.
    label.setFont (fontA);
    // Text with an infinity sign is laid out glyph by glyph, with the sign 1.7 times larger and
    // the whole run centred across the label, ignoring its justification. 60 pixels of text in a
    // 100-wide label start at x 20.
    if (text.containsChar (infinitySign))
    {
        const auto fontB = FontManager::getSemiBoldFont (infinityScale * fontHeight * s, false);
        const auto widthOf = [&] (juce::juce_wchar c)
        { return (c == infinitySign ? fontB : fontA).getStringWidthFloat (juce::String::charToString (c)); };
        float total = 0.0f;
        for (auto c : text)
            total += widthOf (c);
        float x = ((float) label.getWidth() - total) / 2.0f;
        for (auto c : text)
        {
            g.setFont (c == infinitySign ? fontB : fontA);
            g.drawText (juce::String::charToString (c),
                        juce::Rectangle<float> (x, 0.0f, (float) label.getWidth(), (float) label.getHeight()),
                        juce::Justification::centredLeft, false);
            x += widthOf (c);
        }
    }
    else
    {
        g.setFont (fontA);
        // Allows as many lines as whole font heights fit, with a minimum of 1: height 40 with a
        // 16-high font gives 2.
        g.drawFittedText (text, 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(),
                          juce::jmax (1, (int) ((float) label.getHeight() / fontA.getHeight())),
                          label.getMinimumHorizontalScale());
    }

    g.setColour (findColour (juce::Label::outlineColourId));
    // Outline thickness is the whole part of the scale, or 1 for a scale of 0 or below: 1.5 gives
    // 1 and 2 gives 2.
    g.drawRect (label.getLocalBounds(), getScale() > 0.0f ? (int) getScale() : 1);
}

void KX_LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Disabled editors get no outline.
    if (! editor.isEnabled())
        return;
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

void KX_LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (menuBackground);
    // A faint dark border, plus a light line along the top and left edges.
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

void KX_LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    const float s = getEffectiveScale();
    if (isSeparator)
    {
        // A separator is a dark and a light 1-pixel line at mid-height, 5 pixels in from each
        // side.
        auto r = area.reduced (5, 0);
        r.removeFromTop (area.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x22000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x10ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    // An inactive item, its highlight included, is drawn at this opacity.
    const float opacity = isActive ? 1.0f : 0.3f;
    // A highlighted item always uses the label text colour, whatever colour was passed.
    auto textColour = textColourToUse != nullptr ? *textColourToUse : KX::TEXT_LABEL;
    if (isHighlighted)
    {
        g.setColour (KX::WHITE_DARK.withAlpha (0.3f * opacity));
        g.fillRect (r);
        textColour = KX::TEXT_LABEL;
    }
    textColour = textColour.withMultipliedAlpha (opacity);
    const auto font = FontManager::getRegularFont (menuFontHeight * s);

    // The icon square is 0.8 of the row height wide, capped at the row width, then inset by 4
    // scaled pixels on each side.
    auto iconArea = r.removeFromLeft (juce::jmin ((int) (0.8f * (float) r.getHeight()), r.getWidth()))
                        .reduced ((int) (4.0f * s))
                        .toFloat();
    g.setColour (textColour);
    if (icon != nullptr)
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          opacity);
    else if (isTicked)
    {
        // A tick is drawn only when no icon is given, inset from each side by 15 % of the icon
        // square's width.
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() * 0.15f), true));
    }

    // The submenu arrow's size follows the font's ascent. Its strip is removed afterwards so the
    // text does not run under it.
    if (hasSubMenu)
    {
        const float a = 0.6f * font.getAscent();
        const float rx = (float) (r.getRight() - (int) a);
        const float cy = (float) r.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (rx, cy - a / 2.0f, rx, cy + a / 2.0f, rx + 0.6f * a, cy);
        g.fillPath (arrow);
        r.removeFromRight ((int) a);
    }

    r.removeFromRight (3);
    g.setFont (font);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    // Shortcut text shares the row, right-aligned, at three quarters of the item font height.
    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f));
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void KX_LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 const juce::String& sectionName)
{
    const float s = getEffectiveScale();
    const int m = (int) (5.0f * s);
    const auto r = area.reduced (m, 0);
    g.setFont (FontManager::getBoldFont (menuFontHeight * s));
    g.setColour (KX::TEXT_LABEL);
    g.drawFittedText (sectionName, r, juce::Justification::centredLeft, 1);
    g.setColour (KX::FFT_LINES);
    // A 1-pixel underline along the bottom of the inset header area.
    g.fillRect (r.getX(), r.getBottom() - 1, r.getWidth(), 1);
}

void KX_LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    const float s = getEffectiveScale();
    if (isSeparator)
    {
        idealWidth = (int) (50.0f * s);
        // Separators are half the standard item height, or 10 scaled pixels when no standard
        // height is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : (int) (10.0f * s);
        return;
    }
    idealHeight = (int) (22.0f * s);
    // The width leaves one item height of room on each side of the text: at scale 1, text 80 wide
    // gives 124.
    idealWidth = FontManager::getRegularFont (menuFontHeight * s).getStringWidth (text) + 2 * idealHeight;
}

juce::Font KX_LookAndFeel::getPopupMenuFont (juce::PopupMenu&)
{
    return FontManager::getRegularFont (menuFontHeight * getEffectiveScale());
}

juce::Font KX_LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // Unlike the popup menu font, this one is not multiplied by the scale.
    return FontManager::getRegularFont (menuFontHeight);
}

void KX_LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text label fills the box, less a 1-pixel border.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void KX_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                           bool isHighlighted, bool isDown)
{
    // The colour is cut to 30 % saturation. Pressed while hovered brightens it; hover alone moves
    // light colours darker and dark colours lighter.
    auto base = colour.withMultipliedSaturation (0.3f);
    if (isHighlighted && isDown)
        base = base.brighter (0.4f);
    else if (isHighlighted)
        base = base.getBrightness() > 0.5f ? base.darker (0.1f) : base.brighter (0.1f);

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const juce::Rectangle<float> r (2.0f, 2.0f, w - 4.0f, h - 4.0f);
    // The corner radius is 40 % of the smaller side, rounded: 50 x 20 gives 8.
    const float corner = (float) juce::jmin (juce::roundToInt (0.4f * w), juce::roundToInt (0.4f * h));
    g.setColour (base);
    g.fillRoundedRectangle (r, corner);
    // The outline is in a contrasting colour, bolder and more opaque while hovered.
    g.setColour (base.contrasting (1.0f).withAlpha (isHighlighted ? 0.6f : 0.4f));
    g.drawRoundedRectangle (r, corner, isHighlighted ? 2.0f : 1.4f);
}

void KX_LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const float h = fontHeight * getEffectiveScale();
    // The tick box is at most 20 pixels and at most 0.75 of the height, centred vertically and
    // placed 4 pixels in: height 24 gives an 18-pixel box at y 3.
    const float tickWidth = juce::jmin (20.0f, (float) button.getHeight() * 0.75f);
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isHighlighted, isDown);
    g.setColour (
        button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (juce::Font ("Arial", h, juce::Font::bold));
    // The text starts 5 pixels after the tick width and keeps 2 pixels clear at the right.
    const int textX = (int) tickWidth + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void KX_LookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h,
                                  bool ticked, bool isEnabled, bool isHighlighted, bool isDown)
{
    // Uses LookAndFeel_V2's tick box, unchanged.
    juce::LookAndFeel_V2::drawTickBox (g, c, x, y, w, h, ticked, isEnabled, isHighlighted, isDown);
}

void KX_LookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                        bool isMouseDown)
{
    // Uses LookAndFeel_V2's tab text, unchanged.
    juce::LookAndFeel_V2::drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

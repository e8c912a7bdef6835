/*
 * Holds one drawing of a control, loaded as SVG text, a juce::Path stream or an image, and paints
 * it into boundsFloat at alpha times the opacity its owner passes down, with kind choosing what
 * paint draws. SVG text can first be recoloured by plain text substitution of colour literals. A
 * theme-coloured layer keeps its unowned source, so updateTheme can rebuild the drawable when the
 * theme slots change. Opacity changes run through a KX_LinearFade_Timer whose callback writes
 * alpha and tells the listeners, and setAlphaDirect and reset keep the fade's value equal to
 * alpha.
 */
#include "panel/KX_AssetLayer.h"

namespace
{
// Gives lower-case "#rrggbb" without alpha, so 0xffff8800 gives "#ff8800". Matching is
// case-sensitive, so "#FF8800" in the text is not found.
juce::String longForm (juce::Colour c)
{
    return "#" + c.toDisplayString (false).toLowerCase();
}

// Gives upper-case "AARRGGBB" with no "#", so 0xffff8800 gives "FFFF8800". A lower-case alpha form
// in the text is not matched.
juce::String alphaForm (juce::Colour c)
{
    return c.toDisplayString (true).toUpperCase();
}

bool isHexDigit (juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue (c) >= 0;
}

// Replaces `form` only where it stands as a whole colour: never followed by another hex digit
// (so "#f0f" inside "#f0f0f0" stays), and with checkBefore, never preceded by one either.
// Scans left to right and never rescans inserted text.
juce::String replaceWholeColour (const juce::String& text, const juce::String& form, const juce::String& replacement,
                                 bool checkBefore)
{
    const int formLength = form.length();
    juce::String result;
    int copiedUpTo = 0;
    for (int at = text.indexOf (form); at >= 0; at = text.indexOf (at, form))
    {
        const bool hexBefore = checkBefore && at > 0 && isHexDigit (text[at - 1]);
        // At the end of the text this reads the terminating zero, which is no hex digit, so a
        // colour at the very end is still replaced.
        const bool hexAfter = isHexDigit (text[at + formLength]);
        if (hexBefore || hexAfter)
        {
            // A rejected hit moves on one character, so the loop's next search starts just past
            // it.
            ++at;
            continue;
        }
        result << text.substring (copiedUpTo, at) << replacement;
        copiedUpTo = at + formLength;
        // The search resumes in the source after the matched text, so replacement text that itself
        // contains form is never matched again.
        at = copiedUpTo;
    }
    // When no match was replaced, the input string is returned as it was.
    if (copiedUpTo == 0)
        return text;
    return result + text.substring (copiedUpTo);
}
} // namespace

KX_AssetLayer::KX_AssetLayer()
{
    fade.setValue (alpha);
    reset();
    setRepaintsOnMouseActivity (false);
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    setPaintingIsUnclipped (true);
}

KX_AssetLayer::~KX_AssetLayer()
{
    // The fade is stopped and its callback, which captures this, is dropped before the members are
    // destroyed.
    fade.stopTimedFade();
    fade.onValue = nullptr;
    reset();
}

void KX_AssetLayer::setSvg (const char* svgText, bool shouldRotate, float newBypassAlpha)
{
    // These are stored before any check, so null or unparsable text still changes rotation and
    // bypass alpha while keeping the previous drawing.
    rotates = shouldRotate;
    bypassAlpha = newBypassAlpha;
    if (svgText == nullptr)
        return;

    auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (svgText));
    if (xml == nullptr)
        return;

    // The size is read from the root's width and height attributes through getFloatValue, so
    // "48px" gives 48 and a missing attribute gives 0. setAngle pivots on half of these.
    width = xml->getStringAttribute ("width").getFloatValue();
    height = xml->getStringAttribute ("height").getFloatValue();
    kind = kindSvg;
    // XML that is no SVG yields no drawable: the layer then draws and turns nothing.
    svgDrawable = juce::Drawable::createFromSVG (*xml);
}

juce::String KX_AssetLayer::replaceSvgColor (const juce::String& svg, juce::Colour from, juce::Colour to)
{
    // The long form is replaced first, then the alpha form, then the short form. The short pass
    // cannot hit the six-digit colours just written, because a hex digit follows the match. For
    // example, from 0xffff8800 to 0xff112233, "#ff8800" becomes "#112233", "FFFF8800" becomes
    // "FF112233" and "#f80" becomes "#112233".
    auto text = replaceWholeColour (svg, longForm (from), longForm (to), false);
    text = replaceWholeColour (text, alphaForm (from), alphaForm (to), true);

    const auto digits = from.toDisplayString (false).toLowerCase();
    // A short form exists only when each digit pair repeats: "ff8800" qualifies, and "ff8801" does
    // not.
    if (digits[0] == digits[1] && digits[2] == digits[3] && digits[4] == digits[5])
    {
        const auto shortForm = juce::String ("#") + digits[0] + digits[2] + digits[4];
        text = replaceWholeColour (text, shortForm, longForm (to), false);
    }
    return text;
}

void KX_AssetLayer::setSvgWithColorReplacement (const char* svgText, juce::Colour from, juce::Colour to,
                                                bool shouldRotate, float newBypassAlpha)
{
    // A null text becomes an empty string, which fails to parse, so only rotation and bypass alpha
    // change.
    const auto text = replaceSvgColor (juce::String::fromUTF8 (svgText != nullptr ? svgText : ""), from, to);
    setSvg (text.toRawUTF8(), shouldRotate, newBypassAlpha);
}

void KX_AssetLayer::setSvgWithThemeColors (const char* source, int sourceSize,
                                           const std::vector<juce::Colour>& newSourceColours,
                                           const std::vector<const juce::Colour*>& newThemeColours, bool shouldRotate,
                                           float newBypassAlpha)
{
    // Only the pointer and size are kept, and updateTheme rereads these bytes on every call.
    svgSource = source;
    svgSourceSize = sourceSize;
    sourceColours = newSourceColours;
    themeColours = newThemeColours;
    rotates = shouldRotate;
    bypassAlpha = newBypassAlpha;
    updateTheme();
}

void KX_AssetLayer::updateTheme()
{
    // Layers loaded without a theme source make this do nothing.
    if (svgSource == nullptr || svgSourceSize <= 0)
        return;

    auto text = juce::String::fromUTF8 (svgSource, svgSourceSize);
    // Extra entries in the longer of the two lists are ignored, and a null slot leaves its source
    // colour unchanged.
    const auto n = std::min (sourceColours.size(), themeColours.size());
    // Every step works on the previous result, so a slot colour equal to a later source colour
    // is itself rewritten by that later step.
    for (size_t i = 0; i < n; ++i)
        if (themeColours[i] != nullptr)
            text = replaceSvgColor (text, sourceColours[i], *themeColours[i]);

    setSvg (text.toRawUTF8(), rotates, bypassAlpha);
}

void KX_AssetLayer::setAngle (float degrees)
{
    if (! rotates || kind != kindSvg || svgDrawable == nullptr)
        return;
    // The angle is absolute, since setTransform replaces the previous rotation; 90 degrees gives
    // about 1.5708 radians. With no width or height attributes, the pivot is the origin.
    const float radians = degrees * 3.1415927f / 180.0f;
    svgDrawable->setTransform (juce::AffineTransform::rotation (radians, width * 0.5f, height * 0.5f));
}

void KX_AssetLayer::setPath (const void* data, juce::uint64 numBytes)
{
    // The old path is cleared first. With no data the layer still becomes a path layer, and paint
    // skips it because the path is empty.
    path.clear();
    if (data != nullptr && numBytes > 0)
        path.loadPathFromData (data, (size_t) numBytes);
    kind = kindPath;
    const auto b = path.getBounds();
    width = b.getWidth();
    height = b.getHeight();
}

void KX_AssetLayer::addImage (const juce::Image& image)
{
    if (! image.isValid())
        return;
    // Only an image arriving while kind is kindNone becomes the picture and sets the artwork size.
    if (kind == kindNone)
    {
        imageDrawable.setImage (image);
        width = (float) image.getWidth();
        height = (float) image.getHeight();
    }
    kind = kindImage;
}

juce::Image KX_AssetLayer::getImage (int) const
{
    return imageDrawable.getImage();
}

void KX_AssetLayer::paint (juce::Graphics& g, float parentOpacity)
{
    // With alpha 0.5 and parentOpacity 0.8, the drawing is painted at 0.4.
    const float opacity = alpha * parentOpacity;
    switch (kind)
    {
    case kindSvg:
        if (svgDrawable != nullptr)
            svgDrawable->drawWithin (g, boundsFloat, placement, opacity);
        break;
    case kindImage:
        imageDrawable.drawWithin (g, boundsFloat, placement, opacity);
        break;
    case kindPath:
    {
        if (path.isEmpty() || boundsFloat.isEmpty())
            break;
        // A copy is stretched to fill boundsFloat without keeping its proportions, so the stored
        // path keeps its own coordinates.
        auto p = path;
        p.applyTransform (p.getTransformToScaleToFit (boundsFloat, false, juce::Justification::centred));
        // A scale of 0 or less falls back to the unscaled width. The stroke is half of the result,
        // so width 4 at scale 1.5 strokes 6 * 0.5 = 3.
        const float lineWidth = scale > 0.0f ? pathLineWidth * scale : pathLineWidth;
        // Path layers are outlines that stay at full strength whatever the opacities.
        g.setColour (pathColour);
        g.strokePath (p, juce::PathStrokeType (lineWidth * 0.5f));
        break;
    }
    default:
        break;
    }
}

void KX_AssetLayer::fadeToAlpha (float targetAlpha, float durationMs)
{
    // The callback is replaced on every call. Each tick writes alpha and asks the listeners, such
    // as the stack that added this layer, to repaint.
    fade.onValue = [this] (float v)
    {
        alpha = v;
        listeners.call ([this] (Listener& l) { l.layerNeedsRepaint (this); });
    };
    fade.retargetTimedFade (targetAlpha, durationMs, 0.0f, fadeRateHz);
}

void KX_AssetLayer::setAlphaDirect (float newAlpha)
{
    // The fade is stopped first so a running fade cannot overwrite the new alpha on its next tick.
    // setValue moves the fade's start point to the new alpha.
    fade.stopTimedFade();
    alpha = newAlpha;
    fade.setValue (newAlpha);
}

void KX_AssetLayer::reset()
{
    images.clear();
    svgDrawable.reset();
    path.clear();
    kind = kindNone;
    placement = juce::RectanglePlacement (juce::RectanglePlacement::centred);
    pathColour = juce::Colour (0xffffffff);
    rotates = true;
    pathLineWidth = 4.0f;
    // Alpha survives reset, and the fade is set to it again so that both agree.
    fade.setValue (alpha);
}

void KX_AssetLayer::setName (const juce::String& newName)
{
    juce::Component::setName (newName);
    // The fade carries the same name as the component.
    fade.setName (newName.toStdString());
}

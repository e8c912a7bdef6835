/*
 * Shows an integer state either as one stack of an attached asset or, when an icon code is set, as
 * a drawn face with a single glyph. setValue is where the state changes: it maps a value to a
 * state (directly, through one on-value, or through a value map), then switches or cross-fades the
 * asset and fades the glyph colour. toggleState picks the next value and goes through setValue,
 * and unPress records the last positive state for it. Scale changes place the button from the
 * asset's core bounds until setModifiedBounds fixes them.
 */
#include "panel/KX_Button.h"

#include "editor/FontAwesomeIcons.h"

#include <cmath>

namespace
{
// Rounds to the nearest integer, halves to the even neighbour.
int roundHalfEven (float v)
{
    return (int) std::nearbyint (v);
}
} // namespace

KX_Button::KX_Button (const juce::String& name) : juce::Button (name)
{
    setLookAndFeel (&transparentLookAndFeel.get());
    setWantsKeyboardFocus (false);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    setRepaintsOnMouseActivity (false);
    setBufferedToImage (false);
    setInterceptsMouseClicks (true, false);
}

KX_Button::~KX_Button()
{
    // Stops the asset from calling back into a button that is being destroyed.
    if (asset != nullptr)
        asset->removeListener (this);
    setLookAndFeel (nullptr);
}

void KX_Button::setAsset (std::shared_ptr<KX_Asset> newAsset)
{
    jassert (newAsset != nullptr);
    // With assertions off, a null asset leaves the current one in place.
    if (newAsset == nullptr)
        return;

    setName (newAsset->getName());
    if (asset != nullptr)
        asset->removeListener (this);
    asset = std::move (newAsset);
    numStates = asset->getNumStacks();
    asset->addListener (this);
}

void KX_Button::setParamIndex (int index, int newOnValue)
{
    paramIndex = index;
    onValue = newOnValue;
    mapMode = false;
}

void KX_Button::setParamIndex (int index, const std::vector<int>& values)
{
    paramIndex = index;
    mapMode = true;
    valueMap.clear();
    // values[i] maps to state i + 1, so {3, 7} gives 3 → 1 and 7 → 2. A repeated value keeps its
    // later index.
    for (size_t i = 0; i < values.size(); ++i)
        valueMap[values[i]] = (int) i + 1;
    // The first listed value is what toggleState returns to from state 0, until setValue remembers
    // another.
    if (! values.empty())
        rememberedValue = values.front();
}

int KX_Button::getStackIndexForValue (int v) const
{
    if (! mapMode)
        return v;
    auto it = valueMap.find (v);
    return it != valueMap.end() ? it->second : 0;
}

void KX_Button::setValue (float newValue)
{
    // Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    const int n = roundHalfEven (newValue);

    int state = n;
    // In map mode unlisted values show as 0. With onValue 5, only 5 shows as state 1 and every
    // other value as 0.
    if (mapMode)
        state = getStackIndexForValue (n);
    else if (onValue != -1)
        state = n == onValue ? 1 : 0;

    if (state == value)
        return;

    if (mapMode && state > 0)
        rememberedValue = n;

    if (asset != nullptr)
    {
        // The first shown state (value still -1) switches at once, with no fade.
        if (value == -1)
            asset->setStack (state, true);
        else
            asset->crossFadeToStack (state, crossFadeMs);
    }

    // The first call leaves the glyph fade where it stands.
    if (iconCode != 0 && value != -1)
    {
        iconFade.onValue = [this] (float) { repaint(); };
        iconFade.retargetTimedFade (state > 0 ? 1.0f : 0.0f, iconFadeMs, 0.0f, 60);
    }

    value = state;
    repaint();
}

int KX_Button::toggleState()
{
    // Without states there is nothing to step to.
    if (numStates <= 0)
        return value;

    if (! mapMode || valueMap.empty())
    {
        // From state 0 with a start state set, the state last cleared by unPress comes back.
        if (value == 0 && toggleStartState > 0)
        {
            setValue ((float) lastNonZeroState);
            return value;
        }
        // The double modulo keeps the result in 0..numStates-1 even from -1. With 3 states, 2
        // wraps to 0, and a toggleStartState of 1 then lifts it to 1, so 0 is skipped.
        int next = ((value + 1) % numStates + numStates) % numStates;
        next = juce::jmax (next, toggleStartState);
        setValue ((float) next);
        return value;
    }

    auto found = valueMap.end();
    for (auto it = valueMap.begin(); it != valueMap.end(); ++it)
        if (it->second == value)
        {
            found = it;
            break;
        }

    // Falls back to the smallest mapped value when nothing better is found.
    int target = valueMap.begin()->first;
    if (value == 0)
    {
        if (valueMap.count (rememberedValue) != 0)
            target = rememberedValue;
    }
    else if (found != valueMap.end() && found->first != -1)
    {
        // Steps to the next larger mapped value, wrapping at the end: with {3, 7}, showing 7 leads
        // to 3.
        auto next = std::next (found);
        target = next != valueMap.end() ? next->first : valueMap.begin()->first;
    }

    setValue ((float) target);
    return value;
}

void KX_Button::unPress()
{
    if (value > 0)
        lastNonZeroState = value;
    setValue (0.0f);
    repaint();
}

void KX_Button::setHoldType (bool hold)
{
    holdType = hold;
    if (hold)
        setRepaintsOnMouseActivity (true);
}

juce::Rectangle<int> KX_Button::reducedHitArea() const
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return {};
    // Each padding is a fraction taken off both sides: 100 pixels wide with 0.25 leaves the middle
    // 50.
    return getLocalBounds().reduced ((int) ((float) w * hitPadX), (int) ((float) h * hitPadY));
}

bool KX_Button::hitTest (int x, int y)
{
    auto r = reducedHitArea();
    return ! r.isEmpty() && r.contains (x, y);
}

juce::Rectangle<int> KX_Button::getHitBounds() const
{
    return reducedHitArea() + getPosition();
}

void KX_Button::setBypass (bool bypassed, int ms)
{
    if (asset != nullptr)
        asset->setBypass (bypassed, ms);
}

void KX_Button::updateTheme()
{
    if (asset != nullptr)
        asset->updateTheme();
}

void KX_Button::setModifiedBounds (const juce::Rectangle<int>& bounds)
{
    // From here on, setScale leaves the button where it is.
    boundsFixed = true;
    setBounds (bounds);
    if (asset != nullptr)
        asset->setModifiedBounds (bounds.toFloat(), true);
}

void KX_Button::setScale (float newScale)
{
    if (boundsFixed)
        return;
    KX_Rescale::setScale (newScale);
    // Without an asset there is nothing to place the button from.
    if (asset == nullptr)
        return;
    asset->setScale (newScale);
    setBounds (KX_Geometry::toPixelBounds (asset->getCoreBounds(), asset->getScale()));
}

void KX_Button::mouseDown (const juce::MouseEvent& e)
{
    // A right press with a handler goes only to the handler and never toggles.
    if (e.mods.isRightButtonDown() && onRightClick)
    {
        onRightClick (e);
        return;
    }
    juce::Button::mouseDown (e);
}

void KX_Button::paint (juce::Graphics& g)
{
    if (iconCode != 0)
    {
        paintIcon (g);
        return;
    }
    if (asset == nullptr)
        return;

    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), isOver(), isDown());
    asset->paint (g);

    // In hold mode each paint forces the shown stack to heldFlag, writing value directly rather
    // than through setValue.
    if (holdType && value != (int) heldFlag)
    {
        asset->crossFadeToStack ((int) heldFlag, crossFadeMs);
        value = (int) heldFlag;
    }
}

void KX_Button::paintIcon (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float k = getEffectiveScale();

    // The button's own colour or its look-and-feel's, never an ancestor's.
    const auto base = isColourSpecified (juce::TextButton::buttonColourId)
                          ? findColour (juce::TextButton::buttonColourId)
                          : getLookAndFeel().findColour (juce::TextButton::buttonColourId);

    // Three pairs of top and bottom shades, one pair for each of the three gradient layers below.
    juce::Colour c[6] = {base.withMultipliedBrightness (0.52f),
                         base.withMultipliedBrightness (0.34f),
                         base,
                         base.withMultipliedBrightness (0.7f),
                         base.withMultipliedBrightness (0.64f),
                         base.withMultipliedBrightness (0.36f)};
    if (isDown())
        for (auto& col : c)
            col = col.withMultipliedBrightness (0.7f);
    // When disabled, the outer layer goes half transparent and the other layers half as bright.
    if (! isEnabled())
    {
        c[0] = c[0].withMultipliedAlpha (0.5f);
        for (int i = 1; i < 6; ++i)
            c[i] = c[i].withMultipliedBrightness (0.5f);
    }

    const float radius = 3.0f * k;
    auto layer = [&] (juce::Colour top, float y0, juce::Colour bottom, float y1, juce::Rectangle<float> r)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, y0, bottom, 0.0f, y1, false));
        g.fillRoundedRectangle (r, radius);
    };
    layer (c[0], 1.0f, c[1], h - 1.0f, {1.0f, 1.0f, w - 2.0f, h - 1.0f});
    layer (c[2], 1.0f, c[3], h - 3.0f, {1.0f, 1.0f, w - 4.0f, h - 2.0f});
    layer (c[4], 2.0f, c[5], h - 3.0f, {2.0f, 2.0f, w - 4.0f, h - 3.0f});

    // The glyph straight from the icon typeface.
    const auto glyph = juce::String::charToString ((juce::juce_wchar) iconCode);
    g.setFont (juce::Font (FontAwesomeIcons::getTypeface()).withHeight (h * 0.63f));
    const int iw = getWidth();
    const int ih = getHeight();
    // The margin grows one pixel per 22 pixels of height, with a minimum of 1: h 44 gives 2.
    const int m = juce::jmax (1, (int) (h / 22.0f + 0.5f));

    // A faint shadow, one pixel down and right, drawn only while the button is off and neither
    // pressed nor hovered.
    if (value <= 0 && ! isDown() && ! isOver())
    {
        g.setColour (juce::Colours::black.withAlpha (0.15f));
        g.drawFittedText (glyph, m + 1, m + 1, iw - 2 * m, ih - 2 * m, juce::Justification::centred, 2);
    }
    // The glyph colour moves from the off colour to the on colour as the fade goes from 0 to 1.
    g.setColour (iconOffColor.interpolatedWith (iconOnColor, iconFade.getValue()));
    g.drawFittedText (glyph, m, m, iw - 2 * m, ih - 2 * m, juce::Justification::centred, 2);
}

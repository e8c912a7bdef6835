/*
 * Component that holds the stacks of a control's drawing. Core bounds and scale give its pixel
 * bounds and the stacks' area; setStack, crossFadeToStack and setBypass choose which stacks and
 * layers show; and its own fade timer animates the asset's alpha. Changes of alpha or theme and
 * any stack's repaint request reach the listeners through notifyListeners, and paint draws each
 * stack at that alpha.
 */
#include "panel/KX_Asset.h"

KX_Asset::KX_Asset (const juce::String& assetName)
{
    juce::Component::setName (assetName);
    setRepaintsOnMouseActivity (false);
    setInterceptsMouseClicks (false, false);
    setScale (1.0f);
    juce::Component::setAlpha (1.0f);
    fade.setName (assetName.toStdString());
    fade.setValue (alpha);
}

KX_Asset::~KX_Asset()
{
    // The fade is stopped and its callback dropped first, so no fade step reaches an asset that is
    // being torn down.
    fade.stopTimedFade();
    fade.onValue = nullptr;
    listeners.clear();
    stacks.clear();
}

void KX_Asset::addAssetStack (std::unique_ptr<KX_AssetStack> stack)
{
    if (stack == nullptr)
        return;
    stack->addListener (this);
    stacks.push_back (std::move (stack));

    // Only the first stack's first layer sets the size, even when a later stack is the one being
    // added.
    if ((coreBounds.getWidth() <= 0.0f || coreBounds.getHeight() <= 0.0f) && ! stacks.front()->layers.empty())
    {
        const auto& first = *stacks.front()->layers.front();
        setCoreBounds ({0.0f, 0.0f, first.getArtworkWidth(), first.getArtworkHeight()});
    }
    // Every added stack returns the display to stack 0 and hides the others.
    setStack (0, true);
}

void KX_Asset::setScale (float newScale)
{
    scale = newScale;
    if (coreBounds.getWidth() > 0.0f && coreBounds.getHeight() > 0.0f)
        updateBounds();
    for (auto& s : stacks)
        s->setScale (newScale);
}

void KX_Asset::updateBounds()
{
    setBounds (toPixelBounds (coreBounds, scale));
    // The stacks get the float area moved to 0, 0, since they paint in the asset's own
    // coordinates.
    setModifiedBounds (scaleCore (coreBounds, scale), true);
}

void KX_Asset::setModifiedBounds (juce::Rectangle<float> r, bool local)
{
    const auto b = local ? r.withPosition (0.0f, 0.0f) : r;
    for (auto& s : stacks)
        s->setBoundsFloat (b);
}

void KX_Asset::paint (juce::Graphics& g)
{
    for (auto& s : stacks)
        s->paint (g, alpha);
}

int KX_Asset::getNumLayers (int stackIndex) const noexcept
{
    return isValidStack (stackIndex) ? (int) stacks[(size_t) stackIndex]->layers.size() : 0;
}

float KX_Asset::firstLayerSize (int stackIndex, bool wantWidth) const noexcept
{
    if (! isValidStack (stackIndex) || stacks[(size_t) stackIndex]->layers.empty())
        return 0.0f;
    const auto& layer = *stacks[(size_t) stackIndex]->layers.front();
    const float size = wantWidth ? layer.getArtworkWidth() : layer.getArtworkHeight();
    // Example: artwork 100 wide at scale 2 gives 100; at scale 0 or below it gives the unscaled
    // 50.
    return (scale > 0.0f ? size * scale : size) * 0.5f;
}

float KX_Asset::getWidth (int stackIndex) const noexcept
{
    return firstLayerSize (stackIndex, true);
}

float KX_Asset::getHeight (int stackIndex) const noexcept
{
    return firstLayerSize (stackIndex, false);
}

void KX_Asset::setRectanglePlacement (juce::RectanglePlacement p)
{
    for (auto& s : stacks)
        s->setRectanglePlacement (p);
}

void KX_Asset::setPathLineWidth (float w)
{
    for (auto& s : stacks)
        s->setPathLineWidth (w);
}

void KX_Asset::setAngle (float degrees)
{
    for (auto& s : stacks)
        s->setAngle (degrees);
}

void KX_Asset::setStack (int index, bool exclusive)
{
    for (int i = 0; i < (int) stacks.size(); ++i)
    {
        // An index outside the list shows no stack, and with exclusive set it hides all of them.
        if (i == index)
            stacks[(size_t) i]->setAlphaDirect (1.0f);
        else if (exclusive)
            stacks[(size_t) i]->setAlphaDirect (0.0f);
    }
    repaint();
}

void KX_Asset::crossFadeToStack (int index, float durationMs)
{
    for (int i = 0; i < (int) stacks.size(); ++i)
        stacks[(size_t) i]->fadeToAlpha (i == index ? 1.0f : 0.0f, durationMs);
}

void KX_Asset::setStackLayer (int stackIndex, int layerIndex)
{
    if (isValidStack (stackIndex))
        stacks[(size_t) stackIndex]->setActive (true, layerIndex);
}

void KX_Asset::setBypass (bool bypass, int durationMs)
{
    // Repeating the current state starts no fade.
    if (bypass == bypassed)
        return;
    bypassed = bypass;
    for (auto& s : stacks)
        for (auto& l : s->layers)
            l->fadeToAlpha (bypass ? l->getBypassAlpha() : 1.0f, (float) durationMs);
}

void KX_Asset::fadeToAlpha (float targetAlpha, float durationMs)
{
    // The first call always fades, since the last target starts at -1 before any target is
    // accepted.
    if (targetAlpha == lastFadeTarget)
        return;
    lastFadeTarget = targetAlpha;
    // The callback is set on each accepted fade; each step stores the alpha, tells the listeners
    // and repaints.
    fade.onValue = [this] (float v)
    {
        alpha = v;
        notifyListeners();
        repaint();
    };
    fade.retargetTimedFade (targetAlpha, durationMs, 0.0f, KX_AssetLayer::fadeRateHz);
}

void KX_Asset::setAlphaDirect (float newAlpha)
{
    fade.stopTimedFade();
    alpha = newAlpha;
    fade.setValue (newAlpha);
    notifyListeners();
    repaint();
}

void KX_Asset::updateTheme()
{
    for (auto& s : stacks)
        for (auto& l : s->layers)
            l->updateTheme();
    // Listeners hear once, after every layer has been re-themed.
    notifyListeners();
}

void KX_Asset::reset()
{
    stacks.clear();
}

void KX_Asset::stackNeedsRepaint (KX_AssetStack*)
{
    notifyListeners();
}

void KX_Asset::notifyListeners()
{
    listeners.call ([this] (Listener& l) { l.assetNeedsRepaint (this); });
}

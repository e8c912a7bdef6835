/*
 * Holds the layers of one control state, bottom to top, and passes bounds, scale, placement, line
 * width and angle on to each of them. It paints them at its own alpha times the opacity passed
 * down. It listens to every layer it owns, so a layer's fade tick reaches the stack's own
 * listeners as stackNeedsRepaint.
 */
#include "panel/KX_AssetStack.h"

KX_AssetStack::KX_AssetStack (const juce::String& stackName) : name (stackName)
{
    juce::Component::setName (stackName);
    fade.setName (stackName.toStdString());
    // Alpha starts at 0, so a new stack paints nothing until it is faded in or set directly.
    fade.setValue (alpha);
    setInterceptsMouseClicks (false, false);
    setRepaintsOnMouseActivity (false);
}

KX_AssetStack::~KX_AssetStack()
{
    fade.stopTimedFade();
    fade.onValue = nullptr;
    listeners.clear();
    layers.clear();
}

void KX_AssetStack::addAssetLayer (std::unique_ptr<KX_AssetLayer> layer)
{
    if (layer == nullptr)
        return;
    layer->addListener (this);
    layers.push_back (std::move (layer));
}

void KX_AssetStack::setScale (float newScale)
{
    scale = newScale;
    // The qualified call runs KX_Rescale's own setScale on each layer.
    for (auto& l : layers)
        l->KX_Rescale::setScale (newScale);
    if (boundsFloat.getWidth() > 0.0f && boundsFloat.getHeight() > 0.0f)
        for (auto& l : layers)
            l->setBoundsFloat (boundsFloat);
}

void KX_AssetStack::setBoundsFloat (juce::Rectangle<float> r)
{
    boundsFloat = r;
    for (auto& l : layers)
        l->setBoundsFloat (r);
}

void KX_AssetStack::setRectanglePlacement (juce::RectanglePlacement p)
{
    for (auto& l : layers)
        l->setRectanglePlacement (p);
}

void KX_AssetStack::setPathLineWidth (float w)
{
    for (auto& l : layers)
        l->setPathLineWidth (w);
}

void KX_AssetStack::setAngle (float degrees)
{
    for (auto& l : layers)
        l->setAngle (degrees);
}

void KX_AssetStack::paint (juce::Graphics& g, float parentOpacity)
{
    for (auto& l : layers)
        l->paint (g, parentOpacity * alpha);
}

void KX_AssetStack::fadeToAlpha (float targetAlpha, float durationMs)
{
    fade.onValue = [this] (float v)
    {
        alpha = v;
        listeners.call ([this] (Listener& l) { l.stackNeedsRepaint (this); });
    };
    fade.retargetTimedFade (targetAlpha, durationMs, 0.0f, KX_AssetLayer::fadeRateHz);
}

void KX_AssetStack::setAlphaDirect (float newAlpha)
{
    fade.stopTimedFade();
    alpha = newAlpha;
    fade.setValue (newAlpha);
}

void KX_AssetStack::reset()
{
    setRepaintsOnMouseActivity (false);
    // The layers go, while alpha, bounds and listeners stay.
    layers.clear();
}

void KX_AssetStack::layerNeedsRepaint (KX_AssetLayer*)
{
    listeners.call ([this] (Listener& l) { l.stackNeedsRepaint (this); });
}

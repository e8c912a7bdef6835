#pragma once

#include "panel/KX_AssetLayer.h"

/** One visual state of a control: layers drawn bottom to top into one rectangle at the stack's
    opacity, which it can fade. Never added to a parent: the owning asset paints it. Message
    thread only. */
class KX_AssetStack : public juce::Component, public KX_Rescale, public KX_AssetLayer::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void stackNeedsRepaint (KX_AssetStack* stack) = 0;
    };

    explicit KX_AssetStack (const juce::String& stackName);
    ~KX_AssetStack() override;

    /** Takes the layer, listens to it and puts it on top. */
    void addAssetLayer (std::unique_ptr<KX_AssetLayer> layer);

    /** Passes the factor on to every layer and, when the stack has bounds, re-gives them. */
    void setScale (float newScale) override;
    /** The rectangle every layer draws into. */
    void setBoundsFloat (juce::Rectangle<float> r);
    void setRectanglePlacement (juce::RectanglePlacement p);
    void setPathLineWidth (float w);
    /** Turns every rotating SVG layer to an absolute angle. */
    void setAngle (float degrees);
    /** Has no effect. */
    void setActive (bool, int) {}

    /** Draws every layer in order at parentOpacity x the stack's alpha. */
    void paint (juce::Graphics& g, float parentOpacity);
    using juce::Component::paint;

    /** Fades the stack's alpha from its current value at 60 Hz, telling the listeners on each
        tick; nothing happens when alpha already is the target. */
    void fadeToAlpha (float targetAlpha, float durationMs);
    /** Stops any fade and sets alpha; tells no listener. */
    void setAlphaDirect (float newAlpha);
    /** Deletes every layer. */
    void reset();

    void layerNeedsRepaint (KX_AssetLayer*) override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    float getCurrentAlpha() const noexcept { return alpha; }
    juce::Rectangle<float> getBoundsFloat() const noexcept { return boundsFloat; }
    KX_LinearFade_Timer& getFade() noexcept { return fade; }

    /** Bottom first. */
    std::vector<std::unique_ptr<KX_AssetLayer>> layers;

private:
    float alpha = 0.0f;
    juce::String name;
    juce::Rectangle<float> boundsFloat;
    KX_LinearFade_Timer fade;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_AssetStack)
};

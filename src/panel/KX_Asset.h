#pragma once

#include "panel/KX_AssetStack.h"
#include "panel/KX_Geometry.h"

/** The drawing of one control: one stack per visual state, of which one is shown at a time
    (at once or by a cross-fade), placed from its core bounds and the UI scale. Its on-screen
    opacity is asset alpha x stack alpha x layer alpha. Controls call its paint from their own
    drawing code and learn of needed repaints through the listener. Message thread only. */
class KX_Asset : public juce::Component, public KX_Geometry, public KX_AssetStack::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void assetNeedsRepaint (KX_Asset* asset) = 0;
    };

    explicit KX_Asset (const juce::String& assetName);
    ~KX_Asset() override;

    /** Takes the stack and shows stack 0; an asset without core bounds takes the size of the
        first stack's first layer. */
    void addAssetStack (std::unique_ptr<KX_AssetStack> stack);

    /** Stores the factor, re-places the asset when it has core bounds, and passes the factor on
        to every stack. */
    void setScale (float newScale) override;
    /** Sets the component bounds from the core bounds (halves to even) and gives the stacks the
        unrounded local area. */
    void updateBounds() override;
    /** Gives every stack r, moved to 0, 0 when local. */
    void setModifiedBounds (juce::Rectangle<float> r, bool local) override;

    /** Draws every stack, the hidden ones too, at the asset's alpha. */
    void paint (juce::Graphics& g) override;

    int getNumStacks() const noexcept { return (int) stacks.size(); }
    /** 0 for an index outside the list. */
    int getNumLayers (int stackIndex) const noexcept;
    /** The first layer's artwork width (height) x scale (when above 0) x 0.5; 0 for an index
        outside the list or a stack without layers. */
    float getWidth (int stackIndex) const noexcept;
    float getHeight (int stackIndex) const noexcept;
    using juce::Component::getHeight;
    using juce::Component::getWidth;

    void setRectanglePlacement (juce::RectanglePlacement p);
    void setPathLineWidth (float w);
    /** Turns every rotating SVG layer of every stack to an absolute angle. */
    void setAngle (float degrees);

    /** Shows stack index at once; exclusive hides every other stack. */
    void setStack (int index, bool exclusive = true);
    /** Fades stack index to 1 and every other stack to 0 from their current alphas. */
    void crossFadeToStack (int index, float durationMs);
    /** Has no effect. */
    void setStackLayer (int stackIndex, int layerIndex);
    /** On a change of state, fades every layer of every stack to its bypass alpha (bypass) or
        back to 1. */
    void setBypass (bool bypass, int durationMs);
    bool isBypassed() const noexcept { return bypassed; }

    /** Fades the asset's alpha unless the target equals the last accepted one. */
    void fadeToAlpha (float targetAlpha, float durationMs);
    /** Stops any fade, sets alpha and asks for a repaint. */
    void setAlphaDirect (float newAlpha);
    /** Re-themes every layer of every stack. */
    void updateTheme();
    /** Deletes every stack. */
    void reset();

    void stackNeedsRepaint (KX_AssetStack*) override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    float getCurrentAlpha() const noexcept { return alpha; }
    KX_LinearFade_Timer& getFade() noexcept { return fade; }

    /** Index = state number. */
    std::vector<std::unique_ptr<KX_AssetStack>> stacks;

private:
    void notifyListeners();
    float firstLayerSize (int stackIndex, bool wantWidth) const noexcept;
    bool isValidStack (int index) const noexcept { return index >= 0 && index < (int) stacks.size(); }

    juce::ListenerList<Listener> listeners;
    float alpha = 1.0f;
    float lastFadeTarget = -1.0f;
    KX_LinearFade_Timer fade;
    bool bypassed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_Asset)
};

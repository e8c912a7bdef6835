#pragma once

#include "panel/KX_Rescale.h"

#include <juce_graphics/juce_graphics.h>

/** A UI scale plus a rectangle in the main panel's 1706 x 320 design space (the core bounds),
    which derived classes turn into pixel bounds in updateBounds. Message thread only. */
class KX_Geometry : public KX_Rescale
{
public:
    ~KX_Geometry() override = default;

    /** Stores the factor and re-places the object when its core bounds are not empty. */
    void setScale (float newScale) override;
    /** Stores the core bounds (design-space units) and re-places the object. */
    virtual void setCoreBounds (juce::Rectangle<float> r);
    /** Places the object from its core bounds and scale; nothing in the base. */
    virtual void updateBounds() {}
    /** Hands an already scaled rectangle on; nothing in the base. */
    virtual void setModifiedBounds (juce::Rectangle<float>, bool) {}

    juce::Rectangle<float> getCoreBounds() const noexcept { return coreBounds; }

    /** The core rectangle scaled by scale x 0.5 (a scale of 0 or below counts as 1), in single
        precision, not rounded. */
    static juce::Rectangle<float> scaleCore (juce::Rectangle<float> core, float scale) noexcept;
    /** The pixel bounds of a core rectangle: each of x, y, width and height scaled as in
        scaleCore, then rounded to the nearest integer with halves to the even neighbour. */
    static juce::Rectangle<int> toPixelBounds (juce::Rectangle<float> core, float scale) noexcept;

protected:
    juce::Rectangle<float> coreBounds;
};

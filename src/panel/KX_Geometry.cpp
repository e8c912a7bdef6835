/*
 * Stores a scale and a design-space rectangle, asks derived classes to re-place themselves when
 * either changes, and converts core rectangles to scaled and pixel bounds.
 */
#include "panel/KX_Geometry.h"

#include <cmath>

namespace
{
// nearbyint follows the default rounding mode, which rounds halves to the even neighbour.
int roundHalfEven (float v) noexcept
{
    return static_cast<int> (std::nearbyint (v));
}
} // namespace

void KX_Geometry::setScale (float newScale)
{
    scale = newScale;
    // Empty core bounds are skipped, so a scale set first waits for setCoreBounds.
    if (coreBounds.getWidth() > 0.0f && coreBounds.getHeight() > 0.0f)
        updateBounds();
}

void KX_Geometry::setCoreBounds (juce::Rectangle<float> r)
{
    coreBounds = r;
    updateBounds();
}

juce::Rectangle<float> KX_Geometry::scaleCore (juce::Rectangle<float> core, float scale) noexcept
{
    // Core 100 wide at scale 1.5 becomes 75 wide.
    const float f = (scale > 0.0f ? scale : 1.0f) * 0.5f;
    return {core.getX() * f, core.getY() * f, core.getWidth() * f, core.getHeight() * f};
}

juce::Rectangle<int> KX_Geometry::toPixelBounds (juce::Rectangle<float> core, float scale) noexcept
{
    const auto s = scaleCore (core, scale);
    return {roundHalfEven (s.getX()), roundHalfEven (s.getY()), roundHalfEven (s.getWidth()),
            roundHalfEven (s.getHeight())};
}

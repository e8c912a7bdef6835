/*
 * Pins down the placement rule behind KX_Geometry: integer bounds are the core rectangle times
 * half the effective scale, rounded half to even, and an unset or zero scale counts as 1. The
 * table is checked against toPixelBounds directly and against KX_Asset in both call orders.
 * CountingGeometry records each updateBounds call, and the last two tests cover KX_Rescale's
 * default and KX_HelpProvider's empty start.
 */
#include "PanelFixtures.h"
#include "panel/KX_Geometry.h"
#include "panel/KX_HelpProvider.h"

#include <gtest/gtest.h>

namespace
{
struct PlacementCase
{
    juce::Rectangle<float> core;
    float scale;
    juce::Rectangle<int> expected;
};

const PlacementCase placementCases[] = {
    {{10.0f, 21.0f, 124.0f, 124.0f}, -1.0f, {5, 10, 62, 62}}, // never set counts as 1
    {{10.0f, 21.0f, 124.0f, 124.0f}, 0.0f, {5, 10, 62, 62}},  // 0 counts as 1
    {{5.0f, 7.0f, 124.0f, 124.0f}, 1.0f, {2, 4, 62, 62}},     // 2.5 -> 2, 3.5 -> 4
    {{410.7f, 94.71f, 124.0f, 124.0f}, 1.0f, {205, 47, 62, 62}},
    {{410.7f, 94.71f, 124.0f, 124.0f}, 1.5f, {308, 71, 93, 93}},
    {{0.0f, 0.0f, 1706.0f, 320.0f}, 2.0f, {0, 0, 1706, 320}},
    {{3.0f, 0.0f, 155.0f, 124.0f}, 1.25f, {2, 0, 97, 78}}, // 1.875, 96.875, 77.5 -> 78
};

class CountingGeometry : public KX_Geometry
{
public:
    // Records every call and places the current core rectangle with the same rounding rule the
    // table checks.
    void updateBounds() override
    {
        ++updates;
        placed = toPixelBounds (coreBounds, scale);
    }
    int updates = 0;
    juce::Rectangle<int> placed;
};
} // namespace

TEST (KX_Geometry, PlacesCoreBoundsAtHalfTheScaleWithHalvesToEven)
{
    for (const auto& c : placementCases)
    {
        SCOPED_TRACE (c.core.toString() + " at " + juce::String (c.scale));
        EXPECT_EQ (KX_Geometry::toPixelBounds (c.core, c.scale), c.expected);

        // The same rule reaches an asset's component bounds through either call order.
        KX_Asset coreFirst ("a");
        coreFirst.setCoreBounds (c.core);
        coreFirst.setScale (c.scale);
        EXPECT_EQ (coreFirst.getBounds(), c.expected);

        KX_Asset scaleFirst ("b");
        scaleFirst.setScale (c.scale);
        scaleFirst.setCoreBounds (c.core);
        EXPECT_EQ (scaleFirst.getBounds(), c.expected);
    }
}

TEST (KX_Geometry, ScaleBeforeCoreBoundsOnlyStoresTheScale)
{
    CountingGeometry g;
    EXPECT_EQ (g.getScale(), -1.0f);

    g.setScale (1.5f);
    // A scale without core bounds only stores the factor and triggers no placement.
    EXPECT_EQ (g.updates, 0);
    EXPECT_EQ (g.getScale(), 1.5f);

    g.setCoreBounds ({410.7f, 94.71f, 124.0f, 124.0f});
    // Core bounds with a stored scale of 1.5 place at once: (308, 71, 93, 93).
    EXPECT_EQ (g.updates, 1);
    EXPECT_EQ (g.placed, juce::Rectangle<int> (308, 71, 93, 93));

    g.setScale (1.0f);
    EXPECT_EQ (g.updates, 2);
    EXPECT_EQ (g.placed, juce::Rectangle<int> (205, 47, 62, 62));

    // A core rectangle without height is empty: the scale is stored, nothing is placed.
    g.setCoreBounds ({1.0f, 1.0f, 10.0f, 0.0f});
    EXPECT_EQ (g.updates, 3);
    // setCoreBounds still ran updateBounds once, but with an empty core a later scale no longer
    // triggers it.
    g.setScale (2.0f);
    EXPECT_EQ (g.updates, 3);
}

TEST (KX_Rescale, StoresTheFactorAndCountsUnsetAsOne)
{
    KX_Rescale r;
    EXPECT_EQ (r.getScale(), -1.0f);
    EXPECT_EQ (r.getEffectiveScale(), 1.0f);
    r.setScale (2.0f);
    EXPECT_EQ (r.getEffectiveScale(), 2.0f);
    // Zero is stored but counts as 1, the same as unset.
    r.setScale (0.0f);
    EXPECT_EQ (r.getEffectiveScale(), 1.0f);
}

TEST (KX_HelpProvider, StartsWithoutTipOrShortcuts)
{
    KX_HelpProvider p;
    EXPECT_TRUE (p.helpTitle.isEmpty());
    EXPECT_TRUE (p.helpText.isEmpty());
    EXPECT_TRUE (p.shortcutId1.isEmpty());
    EXPECT_TRUE (p.shortcutId2.isEmpty());
}

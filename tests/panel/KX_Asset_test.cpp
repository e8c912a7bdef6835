/*
 * Checks how KX_Asset turns each fixture layer into its own stack, sizes itself from the first
 * layer and combines asset, stack and layer alpha into the rendered pixel. It also covers
 * immediate and faded stack switching, bypass fades, rotation and the asset's own fade. Each test
 * builds its asset with the fixture helpers and drives fades by calling the fade timers' callbacks
 * directly, so durations are counted in ticks rather than waited for. Where repaint requests must
 * be counted, an AssetRepaintCounter is added as a listener and removed again before the test
 * ends; it is declared after the asset, so it is destroyed first.
 */
#include "PanelFixtures.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Counts assetNeedsRepaint notifications. calls starts at zero, so an expected count covers only
// notifications after addListener.
struct AssetRepaintCounter : KX_Asset::Listener
{
    void assetNeedsRepaint (KX_Asset*) override { ++calls; }
    int calls = 0;
};

// Two identical square layers, which become two single-layer stacks. The arguments go to
// svgLayer's third parameter, which the bypass test treats as each layer's alpha while bypassed.
std::vector<std::unique_ptr<KX_AssetLayer>> twoSquares (float bypass0 = 1.0f, float bypass1 = 1.0f)
{
    std::vector<std::unique_ptr<KX_AssetLayer>> layers;
    layers.push_back (svgLayer (squareSvg, false, bypass0));
    layers.push_back (svgLayer (squareSvg, false, bypass1));
    return layers;
}
} // namespace

TEST (KX_Asset, ShowsTheFirstStackAndTakesItsSizeFromTheFirstLayer)
{
    std::vector<std::unique_ptr<KX_AssetLayer>> layers;
    layers.push_back (svgLayer (knobSizedSvg));
    layers.push_back (svgLayer (squareSvg));
    auto asset = makeAsset (std::move (layers));

    // Two layers give two stacks of one layer each, as getNumLayers (0) below confirms.
    ASSERT_EQ (asset->getNumStacks(), 2);
    // Only stacks present when the size is taken get the area; later ones wait for the next scale.
    EXPECT_EQ (asset->stacks[0]->getBoundsFloat(), juce::Rectangle<float> (0.0f, 0.0f, 62.0f, 62.0f));
    EXPECT_TRUE (asset->stacks[1]->getBoundsFloat().isEmpty());
    EXPECT_EQ (asset->stacks[0]->getCurrentAlpha(), 1.0f);
    EXPECT_EQ (asset->stacks[1]->getCurrentAlpha(), 0.0f);
    // With no scale set, the 124 x 124 core maps to a 62 x 62 component, the half-scale rule that
    // KX_Geometry_test pins down.
    EXPECT_EQ (asset->getBounds(), juce::Rectangle<int> (0, 0, 62, 62));
    EXPECT_EQ (asset->getCoreBounds(), juce::Rectangle<float> (0.0f, 0.0f, 124.0f, 124.0f));
    EXPECT_EQ (asset->getWidth (0), 62.0f);
    EXPECT_EQ (asset->getHeight (1), 10.0f);
    // Indices outside 0 .. getNumStacks() - 1 read as zero size and zero layers instead of
    // failing.
    EXPECT_EQ (asset->getWidth (5), 0.0f);
    EXPECT_EQ (asset->getHeight (-1), 0.0f);
    EXPECT_EQ (asset->getNumLayers (0), 1);
    EXPECT_EQ (asset->getNumLayers (2), 0);

    // Stacks and layers get the unrounded local area: 124 x 1.25 x 0.5 = 77.5.
    asset->setScale (1.25f);
    // 77.5 rounds to 78 for the integer component bounds, half to even, while stacks and layers
    // keep the exact 77.5.
    EXPECT_EQ (asset->getBounds(), juce::Rectangle<int> (0, 0, 78, 78));
    EXPECT_EQ (asset->stacks[1]->getBoundsFloat(), juce::Rectangle<float> (0.0f, 0.0f, 77.5f, 77.5f));
    EXPECT_EQ (asset->stacks[1]->layers[0]->getBoundsFloat(), juce::Rectangle<float> (0.0f, 0.0f, 77.5f, 77.5f));
    EXPECT_EQ (asset->stacks[1]->layers[0]->getScale(), 1.25f);
    EXPECT_EQ (asset->getWidth (0), 77.5f);

    // 410.7 x 1.25 x 0.5 = 256.69 -> 257 and 94.71 x 1.25 x 0.5 = 59.19 -> 59.
    asset->setCoreBounds ({410.7f, 94.71f, 124.0f, 124.0f});
    EXPECT_EQ (asset->getBounds(), juce::Rectangle<int> (257, 59, 78, 78));
    // Moving the asset leaves its stacks at the origin, because their bounds are local to the
    // asset.
    EXPECT_EQ (asset->stacks[0]->getBoundsFloat().getPosition(), juce::Point<float>());
}

TEST (KX_Asset, OpacityOnScreenIsAssetTimesStackTimesLayer)
{
    struct Case
    {
        float asset, stack, layer;
    };
    // Expected alphas are 255 times the product of the three factors: 255, 63.75, 63.75, 63.75, 0
    // and 0. Each case lowers one or two factors, or zeroes one.
    const Case cases[] = {{1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.5f}, {1.0f, 0.5f, 0.5f},
                          {0.5f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.asset) + " " + juce::String (c.stack) + " " + juce::String (c.layer));
        std::vector<std::unique_ptr<KX_AssetLayer>> layers;
        layers.push_back (svgLayer (squareSvg));
        auto asset = makeAsset (std::move (layers));
        asset->setAlphaDirect (c.asset);
        asset->stacks[0]->setAlphaDirect (c.stack);
        asset->stacks[0]->layers[0]->setAlphaDirect (c.layer);

        const auto pixel = render (*asset).getPixelAt (5, 5);
        // The tolerance of 2 absorbs rounding from drawing and compositing into 8-bit alpha.
        EXPECT_NEAR (pixel.getAlpha(), 255.0f * c.asset * c.stack * c.layer, 2.0f);
        // The colour is compared only when alpha is high, because the colour recovered from a
        // faint pixel loses precision. The square fixture is expected to draw 0xffff00ff.
        if (pixel.getAlpha() > 100)
        {
            EXPECT_EQ (pixel.withAlpha ((juce::uint8) 255), juce::Colour (0xffff00ff));
        }
    }
}

TEST (KX_Asset, SetStackSwitchesAtOnce)
{
    auto asset = makeAsset (twoSquares());
    asset->setStack (1, true);
    EXPECT_EQ (asset->stacks[0]->getCurrentAlpha(), 0.0f);
    EXPECT_EQ (asset->stacks[1]->getCurrentAlpha(), 1.0f);

    // With false the other stacks keep their alpha, so stack 1 stays visible alongside stack 0.
    asset->setStack (0, false);
    EXPECT_EQ (asset->stacks[0]->getCurrentAlpha(), 1.0f);
    EXPECT_EQ (asset->stacks[1]->getCurrentAlpha(), 1.0f);

    // An out-of-range index with false changes nothing. With true, as in the next call, every
    // stack is hidden because none matches.
    asset->setStack (7, false);
    EXPECT_EQ (asset->stacks[1]->getCurrentAlpha(), 1.0f);
    asset->setStack (-1, true);
    EXPECT_EQ (asset->stacks[0]->getCurrentAlpha(), 0.0f);
    EXPECT_EQ (asset->stacks[1]->getCurrentAlpha(), 0.0f);
}

TEST (KX_Asset, CrossFadeEndsOnTheTwentyFourthTickAndContinuesFromCurrentAlphas)
{
    auto asset = makeAsset (twoSquares());
    AssetRepaintCounter counter;
    asset->addListener (&counter);
    auto& s0 = *asset->stacks[0];
    auto& s1 = *asset->stacks[1];

    // A 400 ms cross fade takes 24 ticks here: 23 ticks leave both stacks short of their targets,
    // and the 24th lands them exactly and stops both timers.
    asset->crossFadeToStack (1, 400.0f);
    auto tickBoth = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            s0.getFade().timerCallback();
            s1.getFade().timerCallback();
        }
    };
    tickBoth (23);
    EXPECT_LT (s1.getCurrentAlpha(), 1.0f);
    EXPECT_GT (s0.getCurrentAlpha(), 0.0f);
    tickBoth (1);
    EXPECT_EQ (s1.getCurrentAlpha(), 1.0f);
    EXPECT_EQ (s0.getCurrentAlpha(), 0.0f);
    EXPECT_FALSE (s0.getFade().isTimerRunning());
    EXPECT_FALSE (s1.getFade().isTimerRunning());
    EXPECT_EQ (counter.calls, 48); // every tick of either stack reaches the asset's listeners

    // Back half way, then redirected: each stack continues from where it stands.
    asset->crossFadeToStack (0, 400.0f);
    // 12 of 24 ticks put stack 0 at exactly 0.5.
    tickBoth (12);
    EXPECT_NEAR (s0.getCurrentAlpha(), 0.5f, 1e-5f);
    asset->crossFadeToStack (1, 400.0f);
    tickBoth (1);
    // Stack 1 restarts from 0.5 and moves 0.5 / 24 per tick, so each step is the remaining
    // distance divided by the same 24 ticks, not a fixed 1 / 24.
    EXPECT_NEAR (s1.getCurrentAlpha(), 0.5f + 0.5f / 24.0f, 1e-5f);
    EXPECT_NEAR (s0.getCurrentAlpha(), 0.5f - 0.5f / 24.0f, 1e-5f);

    // Out of range: every stack fades out.
    asset->crossFadeToStack (9, 0.0f);
    // A duration of 0 completes on the first tick.
    tickBoth (1);
    EXPECT_EQ (s0.getCurrentAlpha(), 0.0f);
    EXPECT_EQ (s1.getCurrentAlpha(), 0.0f);
    asset->removeListener (&counter);
}

TEST (KX_Asset, BypassFadesEveryLayerOnceAndBackToFull)
{
    // Stack 0's layer gets bypass alpha 0 and stack 1's gets 1, so only the first has anywhere to
    // fade.
    auto asset = makeAsset (twoSquares (0.0f, 1.0f));
    auto& dimmed = *asset->stacks[0]->layers[0];
    auto& steady = *asset->stacks[1]->layers[0]; // on the hidden stack

    // 200 ms is 12 ticks, a slope of 1/12 per tick, so 6 ticks bring the dimmed layer from 1 to
    // 0.5.
    asset->setBypass (true, 200);
    EXPECT_TRUE (asset->isBypassed());
    EXPECT_TRUE (dimmed.getFade().isTimerRunning());
    // The hidden stack's layer is already at its bypass alpha of 1, so it starts no fade.
    EXPECT_FALSE (steady.getFade().isTimerRunning()); // already at its bypass alpha
    tick (dimmed.getFade(), 6);
    EXPECT_NEAR (dimmed.getCurrentAlpha(), 0.5f, 1e-5f);

    // The same state again does not restart: the slope stays 1/12 per tick.
    asset->setBypass (true, 200);
    tick (dimmed.getFade());
    EXPECT_NEAR (dimmed.getCurrentAlpha(), 0.5f - 1.0f / 12.0f, 1e-5f);

    asset->setBypass (false, 200);
    // The dimmed layer stands at 5/12 after the 7 ticks. The step is again the remaining distance
    // over 12 ticks, so 12 ticks return it exactly to 1.
    tick (dimmed.getFade(), 12);
    EXPECT_EQ (dimmed.getCurrentAlpha(), 1.0f);
    EXPECT_EQ (steady.getCurrentAlpha(), 1.0f);

    // A layer dimmed by hand is brought back to full when bypass ends.
    asset->setBypass (true, 0);
    // The layer is dimmed by hand after bypass starts, so the fade-back when bypass ends must act
    // on this value. A duration of 0 completes it in one tick.
    steady.setAlphaDirect (0.3f);
    asset->setBypass (false, 0);
    tick (steady.getFade());
    EXPECT_EQ (steady.getCurrentAlpha(), 1.0f);
}

TEST (KX_Asset, AngleTurnsRotatingLayersOfEveryStack)
{
    std::vector<std::unique_ptr<KX_AssetLayer>> layers;
    // Only the first layer is created with svgLayer's second argument true; the second layer is
    // identical but passes false.
    layers.push_back (svgLayer (leftHalfSvg, true));
    layers.push_back (svgLayer (leftHalfSvg, false));
    auto asset = makeAsset (std::move (layers));
    // The scale is set so the stacks receive real bounds before the transforms and the render are
    // checked.
    asset->setScale (1.0f);
    asset->setStack (0, false); // show both
    asset->setStack (1, false);

    asset->setAngle (180.0f);
    // Only the layer created with true receives a non-identity transform from setAngle; the other
    // layer keeps the identity.
    EXPECT_NE (asset->stacks[0]->layers[0]->getSvgDrawable()->getTransform(), juce::AffineTransform());
    EXPECT_TRUE (asset->stacks[1]->layers[0]->getSvgDrawable()->getTransform().isIdentity());

    // Both halves are now covered: the turned layer on the right, the fixed one on the left.
    const auto image = render (*asset);
    // (2, 5) lies in the left half, covered by the fixed layer, and (7, 5) in the right half,
    // covered by the turned one.
    EXPECT_GT (image.getPixelAt (2, 5).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (7, 5).getAlpha(), 200);
}

TEST (KX_Asset, AssetFadeIgnoresARepeatedTarget)
{
    auto asset = makeAsset (twoSquares());
    AssetRepaintCounter counter;
    asset->addListener (&counter);

    // 200 ms is 12 ticks, so 6 ticks take the asset from 1 to 0.5.
    asset->fadeToAlpha (0.0f, 200.0f);
    tick (asset->getFade(), 6);
    EXPECT_NEAR (asset->getCurrentAlpha(), 0.5f, 1e-5f);
    asset->fadeToAlpha (0.0f, 1000.0f); // same target: the running fade keeps its slope
    tick (asset->getFade());
    EXPECT_NEAR (asset->getCurrentAlpha(), 0.5f - 1.0f / 12.0f, 1e-5f);
    // Seven ticks so far, with one repaint notification each.
    EXPECT_EQ (counter.calls, 7);

    asset->setAlphaDirect (1.0f);
    // setAlphaDirect notifies once more and stops the running fade.
    EXPECT_EQ (counter.calls, 8);
    EXPECT_FALSE (asset->getFade().isTimerRunning());
    // fadeToAlpha compares against the stored target of 0, not the current alpha of 1.
    asset->fadeToAlpha (0.0f, 200.0f); // still the last target, so nothing starts
    EXPECT_FALSE (asset->getFade().isTimerRunning());
    asset->removeListener (&counter);
}

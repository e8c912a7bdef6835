/*
 * Tests KX_AssetManager, a singleton that builds assets from stacks of layer descriptions and
 * caches the latest asset per name. The fixture takes the instance on construction and deletes it
 * in TearDown, so each test starts with an empty cache. The tests cover naming by position,
 * replacement of cached builds, the recolouring rules for theme colours, fixed replacement lists
 * and button pairs, the two-stack toolbar button, and path and empty layer descriptions; most
 * checks render an asset and read its centre pixel.
 */
#include "PanelFixtures.h"
#include "panel/KX_AssetManager.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
const juce::Colour placeholder (0xffff00ff);
// Given by address in the theme-slot lists; at namespace scope it lives as long as any asset that
// keeps the pointer.
const juce::Colour slotColour (0xff102030);

class KX_AssetManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { KX_AssetManager::deleteInstance(); }
    KX_AssetManager& manager = *KX_AssetManager::getInstance();
};

// Renders the whole asset and reads the pixel at the centre of its width and height.
juce::Colour centreOf (const std::shared_ptr<KX_Asset>& asset)
{
    return render (*asset).getPixelAt (asset->getWidth() / 2, asset->getHeight() / 2);
}

// A rotating square layer with a known size, no recolouring and bypass 1.
AssetLayerDef plainDef()
{
    return AssetLayerDef (squareSvg, svgSize (squareSvg), "square", true, {}, {}, 1.0f);
}
} // namespace

TEST_F (KX_AssetManagerTest, NamesStacksAndLayersByPosition)
{
    auto named = plainDef();
    named.name = "own_name";
    // Stacks are named <asset>_stack_<i> and layers <stack>_layer_<j>; only the first stack starts
    // visible at alpha 1, while a def carrying its own name keeps it.
    auto asset = manager.createAsset ("slider_tilt", {{plainDef(), plainDef()}, {plainDef()}});
    auto custom = manager.createAsset ("custom", {{named}});

    ASSERT_EQ (asset->getNumStacks(), 2);
    EXPECT_EQ (asset->getName(), "slider_tilt");
    EXPECT_EQ (asset->stacks[0]->getName(), "slider_tilt_stack_0");
    EXPECT_EQ (asset->stacks[1]->getName(), "slider_tilt_stack_1");
    EXPECT_EQ (asset->stacks[0]->layers[0]->getName(), "slider_tilt_stack_0_layer_0");
    EXPECT_EQ (asset->stacks[0]->layers[1]->getName(), "slider_tilt_stack_0_layer_1");
    EXPECT_EQ (asset->stacks[1]->layers[0]->getName(), "slider_tilt_stack_1_layer_0");
    EXPECT_EQ (asset->stacks[0]->getCurrentAlpha(), 1.0f);
    EXPECT_EQ (asset->stacks[1]->getCurrentAlpha(), 0.0f);
    EXPECT_EQ (custom->stacks[0]->layers[0]->getName(), "own_name");
}

TEST_F (KX_AssetManagerTest, EveryBuildIsNewAndTheCacheKeepsTheLatest)
{
    // The five layers are base, two rings, shade and pointer; the shade call takes no colour
    // lists, and the rotation and bypass each layer gets are checked below.
    auto knob = [this]
    {
        return manager.createKnobAsset ("knob_tilt", squareSvg, svgSize (squareSvg), "base", {}, {}, 1.0f, leftHalfSvg,
                                        svgSize (leftHalfSvg), "ring", {placeholder}, {&slotColour}, 0.5f, leftHalfSvg,
                                        svgSize (leftHalfSvg), "ring", {}, {}, 0.0f, squareSvg, svgSize (squareSvg),
                                        "shade", 1.0f, leftHalfSvg, svgSize (leftHalfSvg), "pointer", {}, {}, 1.0f);
    };
    auto first = knob();
    auto second = knob();
    EXPECT_NE (first, second);
    EXPECT_EQ (manager.getAsset ("knob_tilt"), second);
    EXPECT_EQ (first.use_count(), 1); // only ours: the cache let go of it

    ASSERT_EQ (second->getNumStacks(), 1);
    ASSERT_EQ (second->getNumLayers (0), 5);
    const bool expectedRotates[] = {false, true, true, false, true};
    const float expectedBypass[] = {1.0f, 0.5f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (second->stacks[0]->layers[(size_t) i]->isRotating(), expectedRotates[i]) << i;
        EXPECT_EQ (second->stacks[0]->layers[(size_t) i]->getBypassAlpha(), expectedBypass[i]) << i;
    }

    // Deleting the manager releases only the cache; the next request starts empty.
    KX_AssetManager::deleteInstance();
    EXPECT_EQ (second.use_count(), 1);
    auto& fresh = *KX_AssetManager::getInstance();
    // Asking for an unknown name yields an empty asset with no stacks rather than null.
    EXPECT_EQ (fresh.getAsset ("knob_tilt")->getNumStacks(), 0);

    fresh.removeAsset ("knob_tilt");
    // getAsset caches the empty asset it creates, so two lookups agree until clearCache drops it
    // and a new one is made.
    auto empty = fresh.getAsset ("knob_tilt");
    EXPECT_EQ (fresh.getAsset ("knob_tilt"), empty);
    fresh.clearCache();
    EXPECT_NE (fresh.getAsset ("knob_tilt"), empty);
}

TEST_F (KX_AssetManagerTest, RecoloursOnlyWithBothColourListsAndAKnownSize)
{
    auto themed = manager.createSliderAsset ("slider_a", squareSvg, svgSize (squareSvg), "bar", {placeholder},
                                             {&slotColour}, 1.0f);
    EXPECT_EQ (centreOf (themed), slotColour);
    EXPECT_FALSE (themed->stacks[0]->layers[0]->isRotating());

    // With size 0 the theme lists are ignored and the placeholder is drawn as is.
    auto sizeless = manager.createSliderAsset ("slider_b", squareSvg, 0, "bar", {placeholder}, {&slotColour}, 1.0f);
    EXPECT_EQ (centreOf (sizeless), placeholder);

    AssetLayerDef replaced = plainDef();
    // Replacements run in order and chain: the placeholder becomes an intermediate colour, which
    // the second step turns into slotColour.
    replaced.colourReplacements = std::vector<ColourReplacement>{{placeholder, juce::Colour (0xff00ff00)},
                                                                 {juce::Colour (0xff00ff00), slotColour}};
    EXPECT_EQ (centreOf (manager.createAsset ("replaced", {{replaced}})), slotColour);

    // Theme colours win over fixed replacements.
    AssetLayerDef both (squareSvg, svgSize (squareSvg), "x", false, {placeholder}, {&slotColour}, 1.0f);
    both.colourReplacements = std::vector<ColourReplacement>{{placeholder, juce::Colour (0xff00ff00)}};
    EXPECT_EQ (centreOf (manager.createAsset ("both", {{both}})), slotColour);
}

TEST_F (KX_AssetManagerTest, ButtonLayersPreferTheReplacementListAndNeverRotate)
{
    const juce::Colour listColour (0xff00ff00), singleColour (0xff0000ff);
    ButtonLayerDef def (squareSvg, svgSize (squareSvg), "button", {}, {}, 0.0f);
    def.hasReplacement = true;
    def.replaceFrom = placeholder;
    def.replaceTo = singleColour;
    def.replacements = {{placeholder, listColour}};
    // The replacements list takes precedence over the single replaceFrom/replaceTo pair, which
    // applies only once the list is emptied.
    auto listed = manager.createButtonAsset ("listed", {{def}});
    EXPECT_EQ (centreOf (listed), listColour);
    EXPECT_FALSE (listed->stacks[0]->layers[0]->isRotating());
    // Button layers never rotate, and the bypass alpha given in the def, 0 here, is kept.
    EXPECT_EQ (listed->stacks[0]->layers[0]->getBypassAlpha(), 0.0f);

    def.replacements.clear();
    EXPECT_EQ (centreOf (manager.createButtonAsset ("single", {{def}})), singleColour);

    // With theme colours the size decides nothing here: a source without size recolours to nothing.
    ButtonLayerDef themed (squareSvg, svgSize (squareSvg), "button", {placeholder}, {&slotColour}, 1.0f);
    EXPECT_EQ (centreOf (manager.createButtonAsset ("themed", {{themed}})), slotColour);
    // With size 0 the layer loads nothing at all, unlike the slider case where the plain drawing
    // remains.
    themed.svgSize = 0;
    EXPECT_EQ (manager.createButtonAsset ("sizeless", {{themed}})->stacks[0]->layers[0]->getKind(),
               KX_AssetLayer::kindNone);
}

TEST_F (KX_AssetManagerTest, ToolbarButtonHasAnOffAndAnOnStack)
{
    // The on state passes size 0, so only the off stack is recoloured.
    auto button = manager.createToolbarButtonAsset_2 ("tb_delta", squareSvg, svgSize (squareSvg), "off", leftHalfSvg, 0,
                                                      "on", {placeholder}, {&slotColour}, 0.0f);
    ASSERT_EQ (button->getNumStacks(), 2);
    button->setScale (1.0f);                   // stacks added after the first get their bounds from the next scale
    EXPECT_EQ (centreOf (button), slotColour); // off, recoloured
    // Switches to stack 1; the sample at (2, 5) lies in the left half that leftHalfSvg fills.
    button->setStack (1, true);
    EXPECT_EQ (render (*button).getPixelAt (2, 5), placeholder); // on, no size of its own: plain
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 10, 10));

    // The one-state variant builds a single stack at bypass 1.
    auto single = manager.createToolbarButtonAsset_1 ("tb_plain", squareSvg, svgSize (squareSvg), "plain");
    ASSERT_EQ (single->getNumStacks(), 1);
    EXPECT_EQ (single->stacks[0]->layers[0]->getBypassAlpha(), 1.0f);
}

TEST_F (KX_AssetManagerTest, PathAndEmptyDescriptions)
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 8.0f, 4.0f);
    juce::MemoryOutputStream out;
    p.writePathToStream (out);

    AssetLayerDef path;
    // pathData points into out's buffer, so out must stay alive until createAsset has read it.
    path.pathData = out.getData();
    path.pathSize = out.getDataSize();
    path.pathColour = juce::Colours::red;
    path.pathLineWidth = 3.0f;
    path.rotates = false;
    path.bypassAlpha = 0.2f;

    AssetLayerDef nothing;
    AssetLayerDef broken ("no xml", 6, "broken", true, {}, {}, 1.0f);
    auto asset = manager.createAsset ("mixed", {{path, nothing, broken}});
    const auto& layers = asset->stacks[0]->layers;
    EXPECT_EQ (layers[0]->getKind(), KX_AssetLayer::kindPath);
    // Path layers report rotating and bypass 1 whatever the def holds, while colour and line width
    // carry over; the core bounds come from the path's 8 by 4 extent.
    EXPECT_TRUE (layers[0]->isRotating());
    EXPECT_EQ (layers[0]->getBypassAlpha(), 1.0f);
    EXPECT_EQ (layers[0]->getPathColor(), juce::Colours::red);
    EXPECT_EQ (layers[0]->getPathLineWidth(), 3.0f);
    EXPECT_EQ (asset->getCoreBounds(), juce::Rectangle<float> (0.0f, 0.0f, 8.0f, 4.0f));
    // A default def and one whose text is no XML both leave an empty layer, and the asset is still
    // cached.
    EXPECT_EQ (layers[1]->getKind(), KX_AssetLayer::kindNone);
    EXPECT_EQ (layers[2]->getKind(), KX_AssetLayer::kindNone);
    EXPECT_EQ (manager.getAsset ("mixed"), asset);
}

/*
 * Tests KX_Orvel_Assets, the set of eighteen SVG assets it builds through the process-wide
 * KX_AssetManager, against a catalogue of names, stack and layer counts and artwork sizes, then
 * checks per-layer bypass alpha and rotation, layout bounds at several scales, and recolouring by
 * themes through the global COLORS. Because COLORS is shared by the whole process, the fixture
 * resets it to Classic before and after each test. probe renders one layer alone at four times its
 * artwork size and reads a single point, and sameColour compares the result with a small
 * tolerance. Assets are addressed by their registry position, which follows the catalogue order.
 */
#include "panel/KX_Orvel_Assets.h"

#include <gtest/gtest.h>

namespace
{
using C = OrvelColor;

// Tests change the process-wide theme; each starts and ends on Classic, as a process does.
class OrvelAssets : public ::testing::Test
{
protected:
    void SetUp() override { COLORS.copyFrom (Themes::createClassic()); }
    void TearDown() override { COLORS.copyFrom (Themes::createClassic()); }
};

using Factory = KX_Theme<OrvelColor> (*)();
// Every theme factory with the name COLORS must carry once that theme is applied.
const std::pair<const char*, Factory> allThemes[] = {
    {"Classic", &Themes::createClassic}, {"Fire & Ice", &Themes::createFireAndIce}, {"Clean", &Themes::createClean},
    {"Nordic", &Themes::createNordic},   {"Kelvic", &Themes::createKelvic},         {"Metal", &Themes::createMetal},
    {"Retro", &Themes::createRetro},     {"Midnight", &Themes::createMidnight},     {"Forest", &Themes::createForest},
    {"Copper", &Themes::createCopper},
};

// One layer drawn alone at four times its artwork size; the colour at an artwork point.
juce::Colour probe (KX_AssetLayer& layer, juce::Point<float> at)
{
    // Four times the artwork size lets a point inside a thin stroke land on a solid pixel rather
    // than on an antialiased edge; the layer's bounds are set to the image and left that way.
    constexpr float zoom = 4.0f;
    const auto w = layer.getArtworkWidth() * zoom, h = layer.getArtworkHeight() * zoom;
    juce::Image image (juce::Image::ARGB, (int) w, (int) h, true);
    {
        juce::Graphics g (image);
        layer.setBoundsFloat ({0.0f, 0.0f, w, h});
        layer.paint (g, 1.0f);
    }
    // The artwork point is scaled by 4 and truncated: (62, 40.3) reads pixel (248, 161).
    return image.getPixelAt ((int) (at.x * zoom), (int) (at.y * zoom));
}

::testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected)
{
    const int tolerance = 3;
    // Each channel may be 3 off, and the pixel must be almost opaque, so a point on a
    // half-transparent edge fails.
    if (std::abs (actual.getRed() - expected.getRed()) <= tolerance &&
        std::abs (actual.getGreen() - expected.getGreen()) <= tolerance &&
        std::abs (actual.getBlue() - expected.getBlue()) <= tolerance && actual.getAlpha() >= 250)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " instead of "
                                         << expected.toDisplayString (true);
}

// One catalogue row: the asset's name, the layer count of each stack, and one artwork size that
// every layer of the asset shares.
struct AssetShape
{
    const char* name;
    std::vector<int> layersPerStack;
    float artworkWidth, artworkHeight;
};

const AssetShape catalogue[] = {
    {"slider_tilt", {5}, 124, 124},
    {"slider_crossover", {5}, 124, 124},
    {"slider_depth", {5}, 200, 200},
    {"slider_recover", {5}, 78, 78},
    {"slider_chLink_green", {1}, 40, 40},
    {"slider_chLink_red", {1}, 40, 40},
    {"slider_chWeight_blue", {1}, 78, 40},
    {"slider_chWeight_purple", {1}, 78, 40},
    {"ch_link_weight_text", {1, 1}, 79, 16},
    {"button_active", {3, 3}, 110, 110},
    {"button_lr", {3, 3}, 72, 72},
    {"button_ms", {3, 3}, 72, 72},
    {"button_focus_listen_lf", {3, 3}, 52, 52},
    {"button_focus_listen_hf", {3, 3}, 52, 52},
    {"button_delta", {1, 1}, 48, 44},
    {"button_sidechain", {1, 1}, 48, 44},
    {"button_theme", {1, 1}, 48, 44},
    {"button_oversampling", {1, 1}, 48, 44},
};
} // namespace

TEST_F (OrvelAssets, BuildsTheEighteenAssetsInCatalogueOrder)
{
    KX_Orvel_Assets assets;
    const auto& registry = assets.getRegistry();
    ASSERT_EQ (registry.size(), std::size (catalogue));
    for (size_t i = 0; i < registry.size(); ++i)
    {
        const auto& expected = catalogue[i];
        SCOPED_TRACE (expected.name);
        const auto& asset = *registry[i];
        // A registry entry points at a member AssetPtr, so *registry[i] is the shared asset
        // itself, which must also be the one the manager returns for that name.
        ASSERT_NE (asset, nullptr);
        EXPECT_EQ (asset->getName(), expected.name);
        EXPECT_EQ (KX_AssetManager::getInstance()->getAsset (expected.name), asset) << "not the cached asset";
        ASSERT_EQ (asset->getNumStacks(), (int) expected.layersPerStack.size());
        for (int s = 0; s < asset->getNumStacks(); ++s)
        {
            ASSERT_EQ (asset->getNumLayers (s), expected.layersPerStack[(size_t) s]);
            for (auto& layer : asset->stacks[(size_t) s]->layers)
            {
                EXPECT_EQ (layer->getKind(), KX_AssetLayer::kindSvg);
                EXPECT_NE (layer->getSvgDrawable(), nullptr);
                EXPECT_EQ (layer->getArtworkWidth(), expected.artworkWidth);
                EXPECT_EQ (layer->getArtworkHeight(), expected.artworkHeight);
            }
        }
    }
    // The members by name point at the same assets.
    EXPECT_EQ (registry[2], &assets.sliderDepth);
    EXPECT_EQ (registry[8], &assets.chLinkWeightText);
    EXPECT_EQ (registry[17], &assets.buttonOversampling);
}

TEST_F (OrvelAssets, LayersTurnAndDimAsTheirRoleSays)
{
    KX_Orvel_Assets assets;
    struct Role
    {
        const char* what;
        KX_Orvel_Assets::AssetPtr asset;
        std::vector<std::vector<std::pair<float, bool>>> bypassAlphaAndRotates; // per stack, per layer
    };
    // Each pair is (bypass alpha, rotates) for one layer: a knob's layers 1, 2 and 4 turn and
    // layer 2 has a bypass alpha of 0, a button's second stack gives its last layer 0, and bars
    // and toolbar glyphs hold 0.5 and never turn.
    const std::vector<std::pair<float, bool>> knob{
        {1.0f, false}, {1.0f, true}, {0.0f, true}, {1.0f, false}, {1.0f, true}};
    const std::vector<std::vector<std::pair<float, bool>>> button{{{1.0f, false}, {1.0f, false}, {1.0f, false}},
                                                                  {{1.0f, false}, {1.0f, false}, {0.0f, false}}};
    const std::vector<std::pair<float, bool>> halfFixed{{0.5f, false}};
    const Role roles[] = {
        {"tilt", assets.sliderTilt, {knob}},
        {"depth", assets.sliderDepth, {knob}},
        {"recover", assets.sliderRecover, {knob}},
        {"link bar", assets.sliderChLinkGreen, {halfFixed}},
        {"weight bar", assets.sliderChWeightPurple, {halfFixed}},
        {"caption", assets.chLinkWeightText, {{{1.0f, false}}, {{1.0f, false}}}},
        {"active", assets.buttonActive, button},
        {"focus", assets.buttonFocusListenHf, button},
        {"toolbar", assets.buttonTheme, {halfFixed, halfFixed}},
    };
    for (const auto& r : roles)
    {
        SCOPED_TRACE (r.what);
        ASSERT_EQ (r.asset->stacks.size(), r.bypassAlphaAndRotates.size());
        for (size_t s = 0; s < r.asset->stacks.size(); ++s)
        {
            const auto& layers = r.asset->stacks[s]->layers;
            ASSERT_EQ (layers.size(), r.bypassAlphaAndRotates[s].size());
            for (size_t l = 0; l < layers.size(); ++l)
            {
                EXPECT_EQ (layers[l]->getBypassAlpha(), r.bypassAlphaAndRotates[s][l].first) << s << "/" << l;
                EXPECT_EQ (layers[l]->isRotating(), r.bypassAlphaAndRotates[s][l].second) << s << "/" << l;
            }
        }
    }
}

TEST_F (OrvelAssets, BoundsHoldTheLayoutAndPlaceThePanelAssetsAtEveryScale)
{
    using B = KX_Orvel_Assets::Bounds;
    struct Place
    {
        const juce::Rectangle<float>& rect;
        float x, y, w, h;
    };
    // Bounds are in layout units inside the 1706 by 320 main frame; ms_weight covers the area that
    // l_link and r_link split, at 236.4 and 255.4 with 59 each.
    const Place layout[] = {
        {B::main_frame, 0, 0, 1706, 320},
        {B::meter_top, 1085.1f, 111.597f, 424.6f, 20},
        {B::meter_bottom, 1085.1f, 180.71f, 424.6f, 20},
        {B::output, 1552, 232.224f, 116, 34},
        {B::slider_tilt, 410.7f, 94.71f, 124, 124},
        {B::slider_crossover, 607.7f, 94.71f, 124, 124},
        {B::slider_depth, 811.5f, 57.037f, 200, 200},
        {B::slider_recover, 1570.952f, 101.992f, 78, 78},
        {B::button_active, 47.828f, 147.045f, 110, 110},
        {B::button_lr, 208.4f, 53.5f, 72, 72},
        {B::button_ms, 271.4f, 53.5f, 72, 72},
        {B::button_focus_listen_lf, 573.375f, 216.735f, 52, 52},
        {B::button_focus_listen_hf, 713.369f, 216.735f, 52, 52},
        {B::l_link, 236.4f, 174.5f, 59, 40},
        {B::r_link, 255.4f, 174.5f, 59, 40},
        {B::ms_weight, 236.4f, 174.5f, 78, 40},
        {B::ch_link_weight_text, 236.4f, 235, 78, 16},
    };
    for (const auto& p : layout)
        EXPECT_EQ (p.rect, juce::Rectangle<float> (p.x, p.y, p.w, p.h)) << p.rect.toString();

    KX_Orvel_Assets assets;
    const std::pair<KX_Orvel_Assets::AssetPtr, juce::Rectangle<float>> panel[] = {
        {assets.sliderTilt, B::slider_tilt},
        {assets.sliderCrossover, B::slider_crossover},
        {assets.sliderDepth, B::slider_depth},
        {assets.sliderRecover, B::slider_recover},
        {assets.sliderChLinkGreen, B::l_link},
        {assets.sliderChLinkRed, B::r_link},
        {assets.sliderChWeightBlue, B::ms_weight},
        {assets.sliderChWeightPurple, B::ms_weight},
        {assets.chLinkWeightText, B::ch_link_weight_text},
        {assets.buttonActive, B::button_active},
        {assets.buttonLr, B::button_lr},
        {assets.buttonMs, B::button_ms},
        {assets.buttonFocusListenLf, B::button_focus_listen_lf},
        {assets.buttonFocusListenHf, B::button_focus_listen_hf},
    };
    // Halves to the even neighbour, as the placement rule says.
    auto place = [] (float v, float scale) { return (int) std::nearbyint (v * scale * 0.5f); };
    // Half-way values go to the even neighbour: 124 at 1.25 gives 77.5, which becomes 78, while 52
    // gives 32.5, which becomes 32.
    for (float scale : {1.0f, 1.25f, 1.5f, 2.0f})
        for (const auto& [asset, core] : panel)
        {
            SCOPED_TRACE (asset->getName() + " at " + juce::String (scale));
            // The core bounds stay the layout rectangle at every scale; only getBounds follows
            // setScale.
            EXPECT_EQ (asset->getCoreBounds(), core);
            asset->setScale (scale);
            EXPECT_EQ (asset->getBounds(),
                       juce::Rectangle<int> (place (core.getX(), scale), place (core.getY(), scale),
                                             place (core.getWidth(), scale), place (core.getHeight(), scale)));
        }

    // Worked values: 205.35 and 47.355 round down; 1570.952 is used as written.
    assets.sliderTilt->setScale (1.0f);
    EXPECT_EQ (assets.sliderTilt->getBounds(), juce::Rectangle<int> (205, 47, 62, 62));
    assets.sliderTilt->setScale (1.5f);
    // At 1.5 the factor is 0.75: 410.7 x 0.75 = 308.025 and 94.71 x 0.75 = 71.03 round to 308 and
    // 71, and 124 x 0.75 = 93.
    EXPECT_EQ (assets.sliderTilt->getBounds(), juce::Rectangle<int> (308, 71, 93, 93));
    assets.sliderRecover->setScale (2.0f);
    // At scale 2 the factor is 1, so 101.992 rounds to 102 and 78 stays 78.
    EXPECT_EQ (assets.sliderRecover->getBounds(), juce::Rectangle<int> (1571, 102, 78, 78));

    // The toolbar assets are placed by the editor: they only take their artwork's size.
    assets.buttonDelta->setScale (1.0f);
    EXPECT_EQ (assets.buttonDelta->getCoreBounds(), juce::Rectangle<float> (0, 0, 48, 44));
    // 48 by 44 at half size gives 24 by 22 at the origin.
    EXPECT_EQ (assets.buttonDelta->getBounds(), juce::Rectangle<int> (0, 0, 24, 22));
}

TEST_F (OrvelAssets, AccentsStartFromThePaletteAndFollowSlots33_29And0)
{
    KX_Orvel_Assets assets;
    EXPECT_EQ (assets.backgroundColour, KX::BG);
    EXPECT_EQ (assets.yellowColour, KX::YELLOW);
    EXPECT_EQ (assets.redColour, KX::RED);

    // Classic stays selected, yet the background accent moves to its slot 33.
    ASSERT_NE (Themes::createClassic().getColour (C::background), KX::BG);
    assets.applyTheme (COLORS);
    EXPECT_EQ (assets.backgroundColour, Themes::createClassic().getColour (C::background));

    for (const auto& [name, factory] : allThemes)
    {
        SCOPED_TRACE (name);
        const auto theme = factory();
        assets.applyTheme (theme);
        // Applying a theme copies it into COLORS, whose name then matches the table entry.
        EXPECT_EQ (COLORS.getName(), juce::String (juce::CharPointer_UTF8 (name)));
        EXPECT_EQ (assets.backgroundColour, theme.getColour (33));
        EXPECT_EQ (assets.yellowColour, theme.getColour (29));
        EXPECT_EQ (assets.redColour, theme.getColour (0));
    }

    // A theme of another size changes nothing in COLORS; the accents are re-read from it.
    const auto before = COLORS.getColour (0);
    KX_Theme<OrvelColor> shortTheme ("Short", 5);
    shortTheme.setColour (0, juce::Colours::white);
    // Slot 0 is white so a copied colour would show; redColour keeps the value COLORS held before.
    assets.applyTheme (shortTheme);
    EXPECT_EQ (COLORS.getColour (0), before);
    EXPECT_NE (COLORS.getName(), "Short");
    EXPECT_EQ (assets.redColour, before);
}

TEST_F (OrvelAssets, OnlyRecolouredLayersAreRebuiltByATheme)
{
    KX_Orvel_Assets assets;
    std::vector<std::pair<KX_AssetLayer*, juce::Drawable*>> before;
    // Records each layer with its drawable pointer, so a rebuilt layer shows up as a changed
    // pointer after the theme.
    for (auto* member : assets.getRegistry())
        for (auto& stack : (*member)->stacks)
            for (auto& layer : stack->layers)
                before.emplace_back (layer.get(), layer->getSvgDrawable());
    // 4 knobs x 5 + 4 bars x 1 + 2 caption + 5 buttons x 6 + 4 toolbar x 2 = 64 layers.
    ASSERT_EQ (before.size(), 64u);

    assets.applyTheme (Themes::createMetal());
    int rebuilt = 0;
    for (const auto& [layer, drawable] : before)
        rebuilt += layer->getSvgDrawable() != drawable ? 1 : 0;
    // Metal rebuilds 39 of the 64 drawables; the other 25 keep theirs.
    EXPECT_EQ (rebuilt, 39);
}

TEST_F (OrvelAssets, EveryRecolouredLayerTakesItsSlotColourInEveryTheme)
{
    struct Probe
    {
        int asset, stack, layer;
        juce::Point<float> at; // artwork units
        int slot;              // -1: keeps KX::TEXT_LABEL whatever the theme
    };
    // Points on each drawing's placeholder-coloured parts: knob arcs at 9 o'clock (depth: both
    // ends and the top of its two gradients), ring discs at the centre and their outline at
    // 6 o'clock, the middles of the bar rings, button symbols and toolbar glyphs.
    // Stems of the letters L, R, M and the lower bow of S on the channel-mode keys.
    const juce::Point<float> LR_L{24.2f, 36}, LR_R{39.8f, 40}, MS_M{19.5f, 38}, MS_S{45.5f, 43};
    // Fields are registry index, stack, layer, point in artwork units and slot; depth's first
    // layer is probed three times for slots 10, 11 and 12, and the first stacks of the toolbar
    // assets expect KX::TEXT_LABEL in every theme.
    const Probe probes[] = {
        {0, 0, 0, {9, 62}, 2},
        {0, 0, 1, {62, 62}, 3},
        {0, 0, 1, {62, 105}, 3},
        {0, 0, 2, {62, 62}, 4},
        {0, 0, 2, {62, 105}, 5},
        {1, 0, 0, {9, 62}, 6},
        {1, 0, 1, {62, 62}, 7},
        {1, 0, 1, {62, 105}, 7},
        {1, 0, 2, {62, 62}, 8},
        {1, 0, 2, {62, 105}, 9},
        {2, 0, 0, {53.4f, 174.6f}, 10},
        {2, 0, 0, {100.2f, 12}, 11},
        {2, 0, 0, {146.6f, 174.6f}, 12},
        {2, 0, 1, {100, 100}, 13},
        {2, 0, 1, {100, 170}, 13},
        {2, 0, 2, {100, 100}, 14},
        {2, 0, 2, {100, 170}, 15},
        {3, 0, 0, {7, 39}, 17},
        {3, 0, 1, {39, 39}, 17},
        {3, 0, 1, {39, 65}, 17},
        {3, 0, 2, {39, 39}, 16},
        {3, 0, 2, {39, 65}, 16},
        {4, 0, 0, {20, 6}, 19},
        {5, 0, 0, {20, 6}, 21},
        {6, 0, 0, {39, 6}, 23},
        {7, 0, 0, {21, 8}, 25},
        {9, 0, 2, {55, 45}, 1},
        {9, 1, 1, {55, 45}, 1},
        {9, 1, 2, {55, 45}, 0},
        {10, 0, 2, LR_L, 20},
        {10, 0, 2, LR_R, 22},
        {10, 1, 1, LR_L, 20},
        {10, 1, 1, LR_R, 22},
        {10, 1, 2, LR_L, 18},
        {10, 1, 2, LR_R, 21},
        {11, 0, 2, MS_M, 24},
        {11, 0, 2, MS_S, 26},
        {11, 1, 1, MS_M, 24},
        {11, 1, 1, MS_S, 26},
        {11, 1, 2, MS_M, 23},
        {11, 1, 2, MS_S, 25},
        {12, 0, 2, {26, 29}, 28},
        {12, 1, 1, {26, 29}, 28},
        {12, 1, 2, {26, 29}, 27},
        {13, 0, 2, {26, 29}, 28},
        {13, 1, 1, {26, 29}, 28},
        {13, 1, 2, {26, 29}, 27},
        {14, 1, 0, {24, 25}, 29},
        {15, 1, 0, {30, 22}, 29},
        {16, 1, 0, {28, 22}, 29},
        {17, 1, 0, {10, 22}, 29},
        {14, 0, 0, {24, 32}, -1},
        {15, 0, 0, {30, 14}, -1},
        {16, 0, 0, {24, 12}, -1},
        {17, 0, 0, {10, 19}, -1},
    };

    KX_Orvel_Assets assets;
    const auto& registry = assets.getRegistry();
    for (const auto& [name, factory] : allThemes)
    {
        const auto theme = factory();
        assets.applyTheme (theme);
        for (const auto& p : probes)
        {
            auto& asset = **registry[(size_t) p.asset];
            SCOPED_TRACE (juce::String (name) + ", " + asset.getName() + " stack " + juce::String (p.stack) +
                          " layer " + juce::String (p.layer) + " at " + p.at.toString());
            auto& layer = *asset.stacks[(size_t) p.stack]->layers[(size_t) p.layer];
            // Every probe runs under each of the ten themes, so a colour that is right only in
            // Classic fails.
            EXPECT_TRUE (sameColour (probe (layer, p.at), p.slot >= 0 ? theme.getColour (p.slot) : KX::TEXT_LABEL));
        }
    }
}

TEST_F (OrvelAssets, DestroyingTheSetDeletesTheManagerButNotAssetsHeldElsewhere)
{
    KX_Orvel_Assets::AssetPtr kept;
    {
        KX_Orvel_Assets assets;
        kept = assets.sliderDepth;
        ASSERT_NE (KX_AssetManager::getInstanceWithoutCreating(), nullptr);
    }
    // Leaving the block deletes the manager, while kept, now the only owner, still holds a whole
    // asset with its five layers.
    EXPECT_EQ (KX_AssetManager::getInstanceWithoutCreating(), nullptr);
    ASSERT_EQ (kept.use_count(), 1);
    EXPECT_EQ (kept->getName(), "slider_depth");
    EXPECT_EQ (kept->getNumLayers (0), 5);

    // The next set builds a new manager.
    KX_Orvel_Assets again;
    EXPECT_NE (KX_AssetManager::getInstanceWithoutCreating(), nullptr);
    // A fresh set builds new assets instead of handing back the kept one.
    EXPECT_NE (again.sliderDepth, kept);
}

TEST_F (OrvelAssets, KnobRingsAndCapsPointUpAtMidRangeAndCarryNoLightOfTheirOwn)
{
    KX_Orvel_Assets assets;
    struct Knob
    {
        KX_Orvel_Assets::AssetPtr asset;
        float ring, cap; // radii in artwork units
    };
    const Knob knobs[] = {
        {assets.sliderTilt, 43, 31},
        {assets.sliderDepth, 70, 53},
        {assets.sliderRecover, 26, 18},
    };
    const juce::Colour white{0xffffffff};
    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.asset->getName());
        auto& layers = k.asset->stacks[0]->layers;
        // The knob artworks are square, so half the width is the centre on both axes: 62 for tilt,
        // 100 for depth, 39 for recover.
        const float c = layers[0]->getArtworkWidth() * 0.5f;
        auto& ring = *layers[2];
        auto& cap = *layers[4];

        // The white marker at 12 o'clock, and at 3 o'clock once turned by 90 degrees.
        const float marker = k.cap * 0.7f;
        // The marker is probed at 0.7 of the cap radius: for tilt 31 x 0.7 = 21.7 above the
        // centre, at (62, 40.3).
        EXPECT_TRUE (sameColour (probe (cap, {c, c - marker}), white));
        EXPECT_FALSE (sameColour (probe (cap, {c, c + marker}), white));
        cap.setAngle (90.0f);
        EXPECT_TRUE (sameColour (probe (cap, {c + marker, c}), white));
        // The angle is reset because probe draws the cap at its current angle and the later checks
        // expect it unturned.
        cap.setAngle (0.0f);

        // The ring's tip sticks out above the disc only.
        const float beyond = k.ring + 1.5f;
        // Probed 1.5 units past the ring radius, 44.5 for tilt, so only the tip above the disc is
        // hit.
        EXPECT_GT (probe (ring, {c, c - beyond}).getAlpha(), 200);
        for (auto at : {juce::Point<float> (c, c + beyond), {c - beyond, c}, {c + beyond, c}})
            EXPECT_LT (probe (ring, at).getAlpha(), 50) << at.toString();

        // Away from the pointer both look the same in every direction, so no highlight turns
        // with the value.
        for (auto* layer : {&ring, &cap})
        {
            // At 0.85 of each radius, the right and bottom points must match the left.
            const float d = (layer == &ring ? k.ring : k.cap) * 0.85f;
            const auto left = probe (*layer, {c - d, c});
            EXPECT_TRUE (sameColour (probe (*layer, {c + d, c}), left));
            EXPECT_TRUE (sameColour (probe (*layer, {c, c + d}), left));
        }
    }
}

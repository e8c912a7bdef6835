/*
 * Builds the product's layered SVG controls through the shared KX_AssetManager singleton. Helpers
 * pack each control's embedded SVG data into layer definitions and pair each recolourable source
 * colour with a pointer into a slot of the global theme COLORS. init creates every asset, records
 * it in registry, and gives the panel controls their rectangles in the 1706 x 320 design space
 * declared at the top. applyTheme later copies a new theme into COLORS and walks registry, so
 * every layer re-renders from those same slot pointers. The destructor releases this set's
 * references before deleting the manager.
 */
#include "panel/KX_Orvel_Assets.h"

#include "BinaryData.h"

using Bounds = KX_Orvel_Assets::Bounds;

const juce::Rectangle<float> Bounds::main_frame{0.0f, 0.0f, 1706.0f, 320.0f};
// Both meters share x, width and height; only y differs, by 180.71 - 111.597 = 69.113 design
// units.
const juce::Rectangle<float> Bounds::meter_top{1085.1f, 111.597f, 424.6f, 20.0f};
const juce::Rectangle<float> Bounds::meter_bottom{1085.1f, 180.71f, 424.6f, 20.0f};
const juce::Rectangle<float> Bounds::output{1552.0f, 232.224f, 116.0f, 34.0f};
const juce::Rectangle<float> Bounds::slider_tilt{410.7f, 94.71f, 124.0f, 124.0f};
const juce::Rectangle<float> Bounds::slider_crossover{607.7f, 94.71f, 124.0f, 124.0f};
const juce::Rectangle<float> Bounds::slider_depth{811.5f, 57.037f, 200.0f, 200.0f};
const juce::Rectangle<float> Bounds::slider_recover{1570.952f, 101.992f, 78.0f, 78.0f};
const juce::Rectangle<float> Bounds::button_active{47.828f, 147.045f, 110.0f, 110.0f};
const juce::Rectangle<float> Bounds::button_lr{208.4f, 53.5f, 72.0f, 72.0f};
const juce::Rectangle<float> Bounds::button_ms{271.4f, 53.5f, 72.0f, 72.0f};
const juce::Rectangle<float> Bounds::button_focus_listen_lf{573.375f, 216.735f, 52.0f, 52.0f};
const juce::Rectangle<float> Bounds::button_focus_listen_hf{713.369f, 216.735f, 52.0f, 52.0f};
// The link bars overlap: l_link spans x 236.4 to 295.4 and r_link spans 255.4 to 314.4. Together
// they cover the same 236.4 to 314.4 span as ms_weight and the caption below.
const juce::Rectangle<float> Bounds::l_link{236.4f, 174.5f, 59.0f, 40.0f};
const juce::Rectangle<float> Bounds::r_link{255.4f, 174.5f, 59.0f, 40.0f};
const juce::Rectangle<float> Bounds::ms_weight{236.4f, 174.5f, 78.0f, 40.0f};
const juce::Rectangle<float> Bounds::ch_link_weight_text{236.4f, 235.0f, 78.0f, 16.0f};

namespace
{
using Colours = KX_AssetManager::Colours;
using Slots = KX_AssetManager::ThemeSlots;

// The slot's storage in the global theme, or none when the theme is shorter.
const juce::Colour* slot (OrvelColor which)
{
    return COLORS.getSlot ((int) which);
}

// Turns theme slot names into slot pointers in the given order. Every call site passes as many
// slots as source colours, in matching order: for the L/R button, GREEN_DARK goes with
// linkGreenOff and RED_DARK with linkRedOff. A slot missing from a shorter theme comes through as
// a null pointer.
Slots slots (std::initializer_list<OrvelColor> which)
{
    Slots result;
    for (auto w : which)
        result.push_back (slot (w));
    return result;
}

// Embedded SVG data and byte sizes of one button's four layers, in stacking order: base, shading,
// off marking, lit marking.
struct ButtonArt
{
    const char* bg;
    int bgSize;
    const char* out;
    int outSize;
    const char* off;
    int offSize;
    const char* on;
    int onSize;
};

// Off stack: base, shading, off marking. On stack: base, off marking, lit marking (which fades
// out while bypassed, leaving the off marking).
KX_Orvel_Assets::AssetPtr buildButton (KX_AssetManager& manager, const juce::String& name, const ButtonArt& art,
                                       const Colours& offSource, const Slots& offSlots, const Colours& onSource,
                                       const Slots& onSlots)
{
    // Base and shading are never recoloured, so they get empty source and slot lists.
    const ButtonLayerDef base (art.bg, art.bgSize, "bg", {}, {}, 1.0f);
    const ButtonLayerDef shading (art.out, art.outSize, "out", {}, {}, 1.0f);
    const ButtonLayerDef offMarking (art.off, art.offSize, "off", offSource, offSlots, 1.0f);
    // The lit marking is the only button layer built with 0.0f as its last argument; the others
    // use 1.0f.
    const ButtonLayerDef litMarking (art.on, art.onSize, "on", onSource, onSlots, 0.0f);
    return manager.createButtonAsset (name, {{base, shading, offMarking}, {base, offMarking, litMarking}});
}

// Embedded SVG data and byte sizes of one knob's layers: scale, ring, body and top. The ring art
// serves two layers.
struct KnobArt
{
    const char* scale;
    int scaleSize;
    const char* ring;
    int ringSize;
    const char* body;
    int bodySize;
    const char* top;
    int topSize;
};

KX_Orvel_Assets::AssetPtr buildKnob (KX_AssetManager& manager, const juce::String& name, const KnobArt& art,
                                     const Colours& scaleSource, const Slots& scaleSlots, const Slots& bypassRingSlots,
                                     const Slots& ringSlots)
{
    // Both ring layers recolour the same two placeholder colours of the ring art, and the slot
    // lists decide what those become. Tilt, for example, maps both REPLACE1 and REPLACE2 of the
    // bypass ring to tiltBypassRing, but splits the lit ring into fill and outline.
    const Colours ringSource{KX::REPLACE1, KX::REPLACE2};
    // Layer order handed to the manager: scale, bypass ring (last argument 1.0f), ring (0.0f),
    // body, top. The body takes no colour lists; the top gets empty ones.
    return manager.createKnobAsset (name, art.scale, art.scaleSize, "scale", scaleSource, scaleSlots, 1.0f, art.ring,
                                    art.ringSize, "bypass ring", ringSource, bypassRingSlots, 1.0f, art.ring,
                                    art.ringSize, "ring", ringSource, ringSlots, 0.0f, art.body, art.bodySize, "body",
                                    1.0f, art.top, art.topSize, "top", {}, {}, 1.0f);
}
} // namespace

KX_Orvel_Assets::KX_Orvel_Assets()
{
    init();
}

KX_Orvel_Assets::~KX_Orvel_Assets()
{
    // Releases the references this set holds before deleting the manager singleton, so the manager
    // is torn down last.
    for (auto* member : registry)
        member->reset();
    KX_AssetManager::deleteInstance();
}

void KX_Orvel_Assets::init()
{
    using namespace BinaryData;
    using C = OrvelColor;
    // getInstance creates the singleton on first use; every create call below goes through it.
    auto& manager = *KX_AssetManager::getInstance();

    // Buttons.
    const ButtonArt rectBig{button_rect_big_bg_0_svg,      button_rect_big_bg_0_svgSize, button_rect_big_out_1_svg,
                            button_rect_big_out_1_svgSize, button_rect_big_off_2_svg,    button_rect_big_off_2_svgSize,
                            button_rect_big_on_3_svg,      button_rect_big_on_3_svgSize};
    const ButtonArt lr{button_lr_bg_0_svg,  button_lr_bg_0_svgSize,  button_lr_out_1_svg, button_lr_out_1_svgSize,
                       button_lr_off_2_svg, button_lr_off_2_svgSize, button_lr_on_3_svg,  button_lr_on_3_svgSize};
    const ButtonArt ms{button_ms_bg_0_svg,  button_ms_bg_0_svgSize,  button_ms_out_1_svg, button_ms_out_1_svgSize,
                       button_ms_off_2_svg, button_ms_off_2_svgSize, button_ms_on_3_svg,  button_ms_on_3_svgSize};
    const ButtonArt roundSmall{button_round_small_bg_0_svg,  button_round_small_bg_0_svgSize,
                               button_round_small_out_1_svg, button_round_small_out_1_svgSize,
                               button_round_small_off_2_svg, button_round_small_off_2_svgSize,
                               button_round_small_on_3_svg,  button_round_small_on_3_svgSize};

    // Single-colour button: RED_DARK in the off marking takes activeOff, and RED in the lit
    // marking takes activeOn.
    buttonActive = buildButton (manager, "button_active", rectBig, {KX::RED_DARK}, slots ({C::activeOff}), {KX::RED},
                                slots ({C::activeOn}));
    // Two-colour artwork: each stack replaces a green and a red source colour, paired by position
    // with the link slots.
    buttonLr =
        buildButton (manager, "button_lr", lr, {KX::GREEN_DARK, KX::RED_DARK}, slots ({C::linkGreenOff, C::linkRedOff}),
                     {KX::GREEN, KX::RED}, slots ({C::linkGreenOn, C::linkRedOn}));
    buttonMs = buildButton (manager, "button_ms", ms, {KX::BLUE_DARK, KX::PURPLE_DARK},
                            slots ({C::weightBlueOff, C::weightPurpleOff}), {KX::BLUE, KX::PURPLE},
                            slots ({C::weightBlueOn, C::weightPurpleOn}));
    // The LF and HF buttons share art and slots but are built as two separate assets, so each
    // takes its own rectangle below.
    buttonFocusListenLf = buildButton (manager, "button_focus_listen_lf", roundSmall, {KX::RED_DARK},
                                       slots ({C::focusListenOff}), {KX::RED}, slots ({C::focusListenOn}));
    buttonFocusListenHf = buildButton (manager, "button_focus_listen_hf", roundSmall, {KX::RED_DARK},
                                       slots ({C::focusListenOff}), {KX::RED}, slots ({C::focusListenOn}));

    // Knobs.
    const KnobArt medium{knob_medium_0_svg,          knob_medium_0_svgSize,    knob_medium_ring_1_svg,
                         knob_medium_ring_1_svgSize, knob_medium_bg_2_svg,     knob_medium_bg_2_svgSize,
                         knob_medium_top_3_svg,      knob_medium_top_3_svgSize};
    const KnobArt big{knob_big_0_svg,    knob_big_0_svgSize,    knob_big_ring_1_svg, knob_big_ring_1_svgSize,
                      knob_big_bg_2_svg, knob_big_bg_2_svgSize, knob_big_top_3_svg,  knob_big_top_3_svgSize};
    const KnobArt small{knob_small_11_270_0_svg,   knob_small_11_270_0_svgSize, knob_small_ring_1_svg,
                        knob_small_ring_1_svgSize, knob_small_bg_2_svg,         knob_small_bg_2_svgSize,
                        knob_small_top_3_svg,      knob_small_top_3_svgSize};

    sliderTilt =
        buildKnob (manager, "slider_tilt", medium, {KX::REPLACE1}, slots ({C::tiltScale}),
                   slots ({C::tiltBypassRing, C::tiltBypassRing}), slots ({C::tiltRingFill, C::tiltRingOutline}));
    sliderCrossover = buildKnob (manager, "slider_crossover", medium, {KX::REPLACE1}, slots ({C::crossoverScale}),
                                 slots ({C::crossoverBypassRing, C::crossoverBypassRing}),
                                 slots ({C::crossoverRingFill, C::crossoverRingOutline}));
    // The big knob's scale has three placeholder colours: REPLACE1 takes depthScaleFirst, REPLACE2
    // takes depthScaleEnd and REPLACE3 takes depthScaleSecond. The list order therefore differs
    // from the order the slot names suggest.
    sliderDepth =
        buildKnob (manager, "slider_depth", big, {KX::REPLACE1, KX::REPLACE2, KX::REPLACE3},
                   slots ({C::depthScaleFirst, C::depthScaleEnd, C::depthScaleSecond}),
                   slots ({C::depthBypassRing, C::depthBypassRing}), slots ({C::depthRingFill, C::depthRingOutline}));
    // Recover reuses recoverScale for both bypass-ring colours and recoverRing for both lit-ring
    // colours, so each of its rings is a single colour.
    sliderRecover = buildKnob (manager, "slider_recover", small, {KX::REPLACE1}, slots ({C::recoverScale}),
                               slots ({C::recoverScale, C::recoverScale}), slots ({C::recoverRing, C::recoverRing}));

    // Toolbar buttons: the on symbol is drawn in yellow; the off symbol keeps its label grey.
    const Colours toolbarSource{KX::YELLOW, KX::YELLOW_DARK};
    // All four toolbar buttons share these lists. YELLOW maps to toolbarSymbolOn, which applyTheme
    // also reads as the yellow accent.
    const auto toolbarSlots = slots ({C::toolbarSymbolOn, C::toolbarDark});
    // Toolbar buttons are not in panelPlaces below, so init gives them no core bounds.
    buttonDelta = manager.createToolbarButtonAsset_2 (
        "button_delta", delta_toolbar_off_svg, delta_toolbar_off_svgSize, "delta_toolbar_off", delta_toolbar_on_svg,
        delta_toolbar_on_svgSize, "delta_toolbar_on", toolbarSource, toolbarSlots, 0.5f);
    buttonSidechain = manager.createToolbarButtonAsset_2 ("button_sidechain", sidechain_toolbar_off_svg,
                                                          sidechain_toolbar_off_svgSize, "sidechain_toolbar_off",
                                                          sidechain_toolbar_on_svg, sidechain_toolbar_on_svgSize,
                                                          "sidechain_toolbar_on", toolbarSource, toolbarSlots, 0.5f);
    buttonTheme = manager.createToolbarButtonAsset_2 (
        "button_theme", theme_toolbar_off_svg, theme_toolbar_off_svgSize, "theme_toolbar_off", theme_toolbar_on_svg,
        theme_toolbar_on_svgSize, "theme_toolbar_on", toolbarSource, toolbarSlots, 0.5f);
    buttonOversampling = manager.createToolbarButtonAsset_2 (
        "button_oversampling", oversampling_toolbar_off_svg, oversampling_toolbar_off_svgSize,
        "oversampling_toolbar_off", oversampling_toolbar_on_svg, oversampling_toolbar_on_svgSize,
        "oversampling_toolbar_on", toolbarSource, toolbarSlots, 0.5f);

    // Bars.
    sliderChLinkGreen =
        manager.createSliderAsset ("slider_chLink_green", ch_link_green_svg, ch_link_green_svgSize, "ch_link_green",
                                   {KX::GREEN_BRIGHT}, slots ({C::linkGreenBar}), 0.5f);
    // The red link bar is bound to linkRedOn, the same slot as the L/R button's lit red marking.
    // The green bar has its own linkGreenBar slot.
    sliderChLinkRed = manager.createSliderAsset ("slider_chLink_red", ch_link_red_svg, ch_link_red_svgSize,
                                                 "ch_link_red", {KX::RED}, slots ({C::linkRedOn}), 0.5f);
    sliderChWeightBlue = manager.createSliderAsset ("slider_chWeight_blue", ch_weight_blue_svg, ch_weight_blue_svgSize,
                                                    "ch_weight_blue", {KX::BLUE}, slots ({C::weightBlueOn}), 0.5f);
    sliderChWeightPurple =
        manager.createSliderAsset ("slider_chWeight_purple", ch_weight_purple_svg, ch_weight_purple_svgSize,
                                   "ch_weight_purple", {KX::PURPLE}, slots ({C::weightPurpleOn}), 0.5f);

    // Caption: L/R in stack 0, M/S in stack 1; never recoloured, never dimmed.
    AssetLayerDef linkText;
    linkText.svgData = ch_link_text_svg;
    linkText.svgSize = ch_link_text_svgSize;
    linkText.rotates = false;
    // Copying linkText carries over rotates = false and every other setting; only the SVG data is
    // swapped.
    AssetLayerDef weightText = linkText;
    weightText.svgData = ch_weight_text_svg;
    weightText.svgSize = ch_weight_text_svgSize;
    // Two single-layer stacks; the main component's showChannelMode picks stack 0 or 1.
    chLinkWeightText = manager.createAsset ("ch_link_weight_text", {{linkText}, {weightText}});

    // Same order as the header's member declarations. The destructor and applyTheme reach assets
    // only through this list, so a new asset must be added here.
    registry = {&sliderTilt,      &sliderCrossover,    &sliderDepth,          &sliderRecover,       &sliderChLinkGreen,
                &sliderChLinkRed, &sliderChWeightBlue, &sliderChWeightPurple, &chLinkWeightText,    &buttonActive,
                &buttonLr,        &buttonMs,           &buttonFocusListenLf,  &buttonFocusListenHf, &buttonDelta,
                &buttonSidechain, &buttonTheme,        &buttonOversampling};

    // Pairs each panel asset with its design-space rectangle. The blue and purple weight bars
    // share ms_weight exactly, one drawn over the other.
    const std::pair<AssetPtr*, const juce::Rectangle<float>*> panelPlaces[] = {
        {&sliderTilt, &Bounds::slider_tilt},
        {&sliderCrossover, &Bounds::slider_crossover},
        {&sliderDepth, &Bounds::slider_depth},
        {&sliderRecover, &Bounds::slider_recover},
        {&sliderChLinkGreen, &Bounds::l_link},
        {&sliderChLinkRed, &Bounds::r_link},
        {&sliderChWeightBlue, &Bounds::ms_weight},
        {&sliderChWeightPurple, &Bounds::ms_weight},
        {&chLinkWeightText, &Bounds::ch_link_weight_text},
        {&buttonActive, &Bounds::button_active},
        {&buttonLr, &Bounds::button_lr},
        {&buttonMs, &Bounds::button_ms},
        {&buttonFocusListenLf, &Bounds::button_focus_listen_lf},
        {&buttonFocusListenHf, &Bounds::button_focus_listen_hf},
    };
    for (const auto& [asset, rect] : panelPlaces)
        (*asset)->setCoreBounds (*rect);
}

void KX_Orvel_Assets::applyTheme (const KX_Theme<OrvelColor>& theme)
{
    // A theme with a different slot count is ignored, yet the accents and layers below are still
    // refreshed from the current COLORS.
    if (theme.getNumSlots() == COLORS.getNumSlots())
    {
        COLORS.copyFrom (theme);
        COLORS.setName (theme.getName());
    }

    // Reads an accent straight from COLORS; a slot beyond the theme's length yields
    // juce::Colour(), which is transparent black.
    auto accent = [] (OrvelColor which)
    {
        const auto* c = COLORS.getSlot ((int) which);
        return c != nullptr ? *c : juce::Colour();
    };
    backgroundColour = accent (OrvelColor::background);
    yellowColour = accent (OrvelColor::toolbarSymbolOn);
    redColour = accent (OrvelColor::activeOn);

    // Layers keep the pointers into COLORS's slot storage that slot() returned, so after the
    // in-place copy each updateTheme re-renders with the new colours. Null members are skipped.
    for (auto* member : registry)
        if (*member != nullptr)
            for (auto& stack : (*member)->stacks)
                for (auto& layer : stack->layers)
                    layer->updateTheme();
}

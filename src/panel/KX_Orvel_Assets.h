#pragma once

#include "editor/Themes.h"
#include "panel/KX_AssetManager.h"

/** The product's drawn controls: the 18 layered assets of the knobs, bars, buttons, toolbar
    buttons and the channel-mode caption, each recoloured part bound to a slot of the global
    theme COLORS, three accent colours taken from the theme, and the panel's layout rectangles.
    One set per open editor, built complete by the constructor. Message thread only. */
class KX_Orvel_Assets
{
public:
    using AssetPtr = std::shared_ptr<KX_Asset>;

    /** The main panel's rectangles in the 1706 x 320 design space of the panel background. */
    struct Bounds
    {
        static const juce::Rectangle<float> main_frame;
        static const juce::Rectangle<float> meter_top;
        static const juce::Rectangle<float> meter_bottom;
        static const juce::Rectangle<float> output;
        static const juce::Rectangle<float> slider_tilt;
        static const juce::Rectangle<float> slider_crossover;
        static const juce::Rectangle<float> slider_depth;
        static const juce::Rectangle<float> slider_recover;
        static const juce::Rectangle<float> button_active;
        static const juce::Rectangle<float> button_lr;
        static const juce::Rectangle<float> button_ms;
        static const juce::Rectangle<float> button_focus_listen_lf;
        static const juce::Rectangle<float> button_focus_listen_hf;
        static const juce::Rectangle<float> l_link;
        static const juce::Rectangle<float> r_link;
        static const juce::Rectangle<float> ms_weight;
        static const juce::Rectangle<float> ch_link_weight_text;
    };

    /** Builds all 18 assets (through the asset manager, created if needed), bound to the theme
        COLORS holds now. Allocates; parses every layer's SVG once. */
    KX_Orvel_Assets();
    /** Drops this set's assets, then deletes the asset manager with its cache; assets still
        attached to controls live on in them. */
    ~KX_Orvel_Assets();

    /** Copies theme into COLORS in place (when the slot counts match), takes the accents from
        COLORS (slots 33, 29 and 0) and re-renders every recoloured layer. The caller repaints. */
    void applyTheme (const KX_Theme<OrvelColor>& theme);

    // In the catalogue's order.
    AssetPtr sliderTilt, sliderCrossover, sliderDepth, sliderRecover;
    AssetPtr sliderChLinkGreen, sliderChLinkRed, sliderChWeightBlue, sliderChWeightPurple;
    AssetPtr chLinkWeightText;
    AssetPtr buttonActive, buttonLr, buttonMs, buttonFocusListenLf, buttonFocusListenHf;
    AssetPtr buttonDelta, buttonSidechain, buttonTheme, buttonOversampling;

    juce::Colour backgroundColour = KX::BG;
    juce::Colour yellowColour = KX::YELLOW;
    juce::Colour redColour = KX::RED;

    /** The 18 members above, in order. */
    const std::vector<AssetPtr*>& getRegistry() const noexcept { return registry; }

private:
    void init();

    std::vector<AssetPtr*> registry;

    JUCE_DECLARE_NON_COPYABLE (KX_Orvel_Assets)
};

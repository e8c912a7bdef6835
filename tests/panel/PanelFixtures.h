#pragma once

#include "panel/KX_Asset.h"

#include <cstring>

namespace orvel::test
{
// 20 x 20 units filled with the placeholder colour #ff00ff.
inline const char* const squareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
<rect x="0" y="0" width="20" height="20" fill="#ff00ff"/></svg>)";

// Only the left half filled, so turning it shows where it went.
inline const char* const leftHalfSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
<rect x="0" y="0" width="20" height="20" fill="#000000" fill-opacity="0"/>
<rect x="0" y="0" width="10" height="20" fill="#ff00ff"/></svg>)";

inline const char* const knobSizedSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="124px" height="124" viewBox="0 0 124 124">
<circle cx="62" cy="62" r="60" fill="#ff00ff"/></svg>)";

inline int svgSize (const char* svg)
{
    return (int) std::strlen (svg);
}

/** Paints the asset into a fresh transparent image of its own pixel size. */
inline juce::Image render (KX_Asset& asset)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, asset.getWidth()), juce::jmax (1, asset.getHeight()), true);
    juce::Graphics g (image);
    asset.paint (g);
    return image;
}

/** An asset of one stack per given layer, layers taken over as they are. */
inline std::unique_ptr<KX_Asset> makeAsset (std::vector<std::unique_ptr<KX_AssetLayer>> layersPerStack)
{
    auto asset = std::make_unique<KX_Asset> ("fixture");
    int i = 0;
    for (auto& layer : layersPerStack)
    {
        auto stack = std::make_unique<KX_AssetStack> ("fixture_stack_" + juce::String (i++));
        stack->addAssetLayer (std::move (layer));
        asset->addAssetStack (std::move (stack));
    }
    return asset;
}

inline std::unique_ptr<KX_AssetLayer> svgLayer (const char* svg, bool rotates = true, float bypassAlpha = 1.0f)
{
    auto layer = std::make_unique<KX_AssetLayer>();
    layer->setSvg (svg, rotates, bypassAlpha);
    return layer;
}

/** Ticks a fade as its 60 Hz timer would. */
inline void tick (KX_LinearFade_Timer& fade, int n = 1)
{
    for (int i = 0; i < n; ++i)
        fade.timerCallback();
}
} // namespace orvel::test

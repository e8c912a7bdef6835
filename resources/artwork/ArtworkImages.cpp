/*
 * Draws four raster pictures in code and pairs each with the file name it is stored under. Each
 * drawer makes its own transparent ARGB image of fixed size, so the drawers can run in any order.
 * The logo takes its outline from OrvelArtwork::brandMark, and the noise comes out the same on
 * every call because its Random starts from a fixed seed.
 */
#include "ArtworkImages.h"

#include "OrvelArtwork.h"

std::map<juce::String, juce::Image> ArtworkImages::drawAll()
{
    return {{"Knob_Metallic_Highlight.png", metallicHighlight()},
            {"Knob_Noise.png", noise()},
            {"softMask.png", softMask()},
            {"companylogo.png", companyLogo()}};
}

juce::Image ArtworkImages::metallicHighlight()
{
    // Two opposite soft reflections, as light from above falls on a brushed cap.
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    juce::Path disc;
    disc.addEllipse (2.0f, 2.0f, 196.0f, 196.0f);
    g.reduceClipRegion (disc);
    // The two angles are half a turn apart, so the wedges light opposite sides of the disc. Each
    // wedge spans 0.9 rad centred on its angle.
    for (const auto angle : {-0.35f, juce::MathConstants<float>::pi - 0.35f})
    {
        juce::Path wedge;
        wedge.addPieSegment (0.0f, 0.0f, 200.0f, 200.0f, angle - 0.45f, angle + 0.45f, 0.0f);
        // Radial gradient from the centre (100, 100) out to radius 100: 35 % white in the middle,
        // fading to nothing at the rim.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), 100.0f, 100.0f,
                                                 juce::Colours::white.withAlpha (0.0f), 100.0f, 0.0f, true));
        g.fillPath (wedge);
    }
    return image;
}

juce::Image ArtworkImages::noise()
{
    juce::Image image (juce::Image::ARGB, 800, 800, true);
    // A fixed seed gives the same grain on every call, so the picture never changes between
    // builds.
    juce::Random random (0x4f72766cLL);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
        {
            const auto level = (juce::uint8) random.nextInt (256);
            // Each pixel gets a uniform grey from 0 to 255 at alpha 40 of 255, which keeps the
            // grain faint.
            pixels.setPixelColour (x, y, juce::Colour (level, level, level, (juce::uint8) 40));
        }
    return image;
}

juce::Image ArtworkImages::softMask()
{
    juce::Image image (juce::Image::ARGB, 50, 50, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 25.0f, 25.0f, juce::Colours::white.withAlpha (0.0f),
                                             25.0f, 0.0f, true));
    g.fillEllipse (0.0f, 0.0f, 50.0f, 50.0f);
    return image;
}

juce::Image ArtworkImages::companyLogo()
{
    juce::Image image (juce::Image::ARGB, 36, 36, true);
    juce::Graphics g (image);
    auto mark = OrvelArtwork::brandMark();
    // The `true` keeps the mark's proportions as it is scaled into the 32-unit square, which
    // leaves a 2-pixel margin on each side of the 36-pixel image.
    mark.applyTransform (mark.getTransformToScaleToFit (juce::Rectangle<float> (2.0f, 2.0f, 32.0f, 32.0f), true));
    g.setColour (juce::Colour (0xffd2d1d4));
    g.fillPath (mark);
    return image;
}

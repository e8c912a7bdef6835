#include "PanelFixtures.h"
#include "editor/Themes.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
struct ReplaceCase
{
    const char* what;
    juce::uint32 from;
    juce::uint32 to;
    const char* input;
    const char* expected;
};

const ReplaceCase replaceCases[] = {
    {"all three forms; other spellings stay", 0xffff00ff, 0xff102030,
     "a #ff00ff b FFFF00FF c #f0f d #FF00FF e ffff00ff", "a #102030 b FF102030 c #102030 d #FF00FF e ffff00ff"},
    {"no short form when a pair differs", 0xffff00fe, 0xff102030, "#ff00fe FFFF00FE #f0f", "#102030 FF102030 #f0f"},
    // Only whole colours change: a form followed by (or, for the alpha form, preceded by) another
    // hex digit is part of a different colour or number.
    {"forms inside longer hex runs stay", 0xffff00ff, 0xff102030,
     "#f0f0f0 #ff00ff80 #f0fa 0FFFF00FF FFFF00FF0 #ff00ffg", "#f0f0f0 #ff00ff80 #f0fa 0FFFF00FF FFFF00FF0 #102030g"},
    {"whole colours at the text's ends and next to punctuation", 0xffff00ff, 0xff102030, "#f0f;fill:#ff00ff\"FFFF00FF",
     "#102030;fill:#102030\"FF102030"},
    {"alpha form keeps the alphas", 0x80ff00ff, 0x40102030, "#ff00ff 80FF00FF FFFF00FF", "#102030 40102030 FFFF00FF"},
};

struct RepaintCounter : KX_AssetLayer::Listener
{
    void layerNeedsRepaint (KX_AssetLayer*) override { ++calls; }
    int calls = 0;
};

juce::Colour pixelOf (KX_AssetLayer& layer, int x, int y, int size = 20, float parentOpacity = 1.0f)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (image);
        layer.setBoundsFloat ({0.0f, 0.0f, (float) size, (float) size});
        layer.paint (g, parentOpacity);
    }
    return image.getPixelAt (x, y);
}

juce::MemoryBlock pathData (const juce::Path& p)
{
    juce::MemoryOutputStream out;
    p.writePathToStream (out);
    return out.getMemoryBlock();
}
} // namespace

TEST (KX_AssetLayer, ReplacesEveryTextualFormOfAColour)
{
    for (const auto& c : replaceCases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (KX_AssetLayer::replaceSvgColor (c.input, juce::Colour (c.from), juce::Colour (c.to)),
                   juce::String (c.expected));
    }
}

TEST (KX_AssetLayer, LoadsSvgSizeAndKeepsStateOnBadText)
{
    KX_AssetLayer layer;
    EXPECT_EQ (layer.getKind(), KX_AssetLayer::kindNone);

    layer.setSvg (knobSizedSvg, false, 0.25f);
    EXPECT_EQ (layer.getKind(), KX_AssetLayer::kindSvg);
    EXPECT_EQ (layer.getArtworkWidth(), 124.0f); // "124px"
    EXPECT_EQ (layer.getArtworkHeight(), 124.0f);
    ASSERT_NE (layer.getSvgDrawable(), nullptr);

    // Not XML: only the flags change.
    auto* before = layer.getSvgDrawable();
    layer.setSvg ("plain text, not xml", true, 0.5f);
    EXPECT_TRUE (layer.isRotating());
    EXPECT_EQ (layer.getBypassAlpha(), 0.5f);
    EXPECT_EQ (layer.getSvgDrawable(), before);
    EXPECT_EQ (layer.getArtworkWidth(), 124.0f);

    // A missing size reads as 0, the drawing still loads.
    layer.setSvg (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4"/></svg>)");
    EXPECT_EQ (layer.getArtworkWidth(), 0.0f);
    EXPECT_EQ (layer.getArtworkHeight(), 0.0f);
    EXPECT_NE (layer.getSvgDrawable(), nullptr);

    // XML that is no SVG: the layer neither draws nor turns.
    layer.setSvg (R"(<notsvg width="8" height="8"/>)");
    EXPECT_EQ (layer.getSvgDrawable(), nullptr);
    layer.setAngle (45.0f);
    EXPECT_EQ (pixelOf (layer, 10, 10).getAlpha(), 0);

    layer.reset();
    EXPECT_EQ (layer.getKind(), KX_AssetLayer::kindNone);
    EXPECT_EQ (layer.getPathLineWidth(), 4.0f);
    EXPECT_EQ (layer.getBypassAlpha(), 1.0f); // reset keeps bypass alpha
}

TEST (KX_AssetLayer, RecoloursPlaceholdersFromTheCurrentTheme)
{
    const juce::Colour placeholder (0xffff00ff);
    const juce::String svg (squareSvg);
    KX_AssetLayer layer;
    layer.setSvgWithThemeColors (squareSvg, svgSize (squareSvg), {placeholder}, {COLORS.getSlot (0)}, false, 1.0f);
    EXPECT_EQ (pixelOf (layer, 10, 10), COLORS.getColour (0));

    // A theme change reaches the layer on its next recolouring.
    ASSERT_TRUE (COLORS.copyFrom (Themes::createFireAndIce()));
    EXPECT_NE (COLORS.getColour (0), Themes::createClassic().getColour (0));
    layer.updateTheme();
    EXPECT_EQ (pixelOf (layer, 10, 10), COLORS.getColour (0));
    ASSERT_TRUE (COLORS.copyFrom (Themes::createClassic()));

    // Steps chain: A becomes B, then B becomes C.
    const juce::Colour b (0xff123456), c (0xff0a0b0c);
    layer.setSvgWithThemeColors (squareSvg, svgSize (squareSvg), {placeholder, b}, {&b, &c}, false, 1.0f);
    EXPECT_EQ (pixelOf (layer, 10, 10), c);

    // Null slots are skipped and surplus entries ignored.
    layer.setSvgWithThemeColors (squareSvg, svgSize (squareSvg), {placeholder, b}, {nullptr}, false, 1.0f);
    EXPECT_EQ (pixelOf (layer, 10, 10), placeholder);

    // Without a source nothing happens.
    KX_AssetLayer plain;
    plain.setSvg (squareSvg);
    plain.updateTheme();
    EXPECT_EQ (pixelOf (plain, 10, 10), placeholder);
}

TEST (KX_AssetLayer, TurnsOnlyRotatingSvgLayersToAnAbsoluteAngle)
{
    auto rightFilled = [] (KX_AssetLayer& l) { return pixelOf (l, 15, 10).getAlpha() > 200; };
    auto leftFilled = [] (KX_AssetLayer& l) { return pixelOf (l, 5, 10).getAlpha() > 200; };
    auto topFilled = [] (KX_AssetLayer& l) { return pixelOf (l, 10, 5).getAlpha() > 200; };

    KX_AssetLayer turning;
    turning.setSvg (leftHalfSvg, true);
    EXPECT_TRUE (leftFilled (turning));
    turning.setAngle (180.0f);
    EXPECT_TRUE (rightFilled (turning));
    EXPECT_FALSE (leftFilled (turning));

    // Clockwise: the left half goes to the top; twice 90 is still 90.
    turning.setAngle (90.0f);
    turning.setAngle (90.0f);
    EXPECT_TRUE (topFilled (turning));
    EXPECT_FALSE (leftFilled (turning));
    EXPECT_FALSE (rightFilled (turning));

    // Reloading the drawing leaves it unturned.
    turning.setSvg (leftHalfSvg, true);
    EXPECT_TRUE (leftFilled (turning));

    KX_AssetLayer fixed;
    fixed.setSvg (leftHalfSvg, false);
    fixed.setAngle (180.0f);
    EXPECT_TRUE (leftFilled (fixed));
}

TEST (KX_AssetLayer, PathLayersStrokeAtFullStrengthWithScaledWidth)
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    const auto data = pathData (square);

    KX_AssetLayer layer;
    layer.setPath (data.getData(), data.getSize());
    EXPECT_EQ (layer.getKind(), KX_AssetLayer::kindPath);
    EXPECT_EQ (layer.getArtworkWidth(), 10.0f);
    layer.setPathColor (juce::Colours::red);
    layer.setAngle (90.0f); // paths do not turn

    auto draw = [&layer] (float parentOpacity)
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        layer.setBoundsFloat ({2.0f, 2.0f, 16.0f, 16.0f});
        layer.paint (g, parentOpacity);
        return image;
    };

    // Unset scale: 4 x 0.5 = 2 units, so the stroke covers 1..3 around the edge at 2.
    auto image = draw (0.0f);
    EXPECT_EQ (image.getPixelAt (1, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);

    // Scale 2: 4 x 2 x 0.5 = 4 units, 0..4.
    layer.KX_Rescale::setScale (2.0f);
    image = draw (0.0f);
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}

TEST (KX_AssetLayer, PaintsAtItsAlphaTimesParentOpacity)
{
    KX_AssetLayer layer;
    layer.setSvg (squareSvg);
    layer.setAlphaDirect (0.5f);
    EXPECT_NEAR (pixelOf (layer, 10, 10, 20, 0.5f).getAlpha(), 64, 2);
    EXPECT_NEAR (pixelOf (layer, 10, 10, 20, 1.0f).getAlpha(), 128, 2);
}

TEST (KX_AssetLayer, FadesAtSixtyHertzFromTheCurrentAlpha)
{
    KX_AssetLayer layer;
    RepaintCounter counter;
    layer.addListener (&counter);
    layer.addListener (&counter); // kept once

    // Already there: no timer, no callback.
    layer.fadeToAlpha (1.0f, 200.0f);
    EXPECT_FALSE (layer.getFade().isTimerRunning());
    tick (layer.getFade());
    EXPECT_EQ (counter.calls, 0);

    // 200 ms at 60 Hz is 12 nominal steps of 1/12.
    layer.fadeToAlpha (0.0f, 200.0f);
    EXPECT_TRUE (layer.getFade().isTimerRunning());
    EXPECT_EQ (layer.getFade().getRate(), 60);
    tick (layer.getFade(), 6);
    EXPECT_NEAR (layer.getCurrentAlpha(), 0.5f, 1e-5f);
    EXPECT_EQ (counter.calls, 6);

    // Redirected from where it stands: half the distance back in the same 12 ticks.
    layer.fadeToAlpha (1.0f, 200.0f);
    tick (layer.getFade());
    EXPECT_NEAR (layer.getCurrentAlpha(), 0.5f + 0.5f / 12.0f, 1e-5f);
    // Nominal float steps may need one tick more to land exactly on the target.
    tick (layer.getFade(), 10);
    EXPECT_LT (layer.getCurrentAlpha(), 1.0f);
    tick (layer.getFade(), 2);
    EXPECT_EQ (layer.getCurrentAlpha(), 1.0f);
    EXPECT_FALSE (layer.getFade().isTimerRunning());
    EXPECT_GE (counter.calls, 18);

    // A zero duration lands on the first tick; a negative one still ends.
    layer.fadeToAlpha (0.25f, 0.0f);
    tick (layer.getFade());
    EXPECT_EQ (layer.getCurrentAlpha(), 0.25f);
    layer.fadeToAlpha (0.75f, -50.0f);
    tick (layer.getFade());
    EXPECT_EQ (layer.getCurrentAlpha(), 0.75f);
    EXPECT_FALSE (layer.getFade().isTimerRunning());

    // A direct set stops a running fade and tells nobody.
    const int callsBefore = counter.calls;
    layer.fadeToAlpha (0.0f, 200.0f);
    layer.setAlphaDirect (0.4f);
    EXPECT_FALSE (layer.getFade().isTimerRunning());
    EXPECT_EQ (layer.getFade().getValue(), 0.4f);
    EXPECT_EQ (counter.calls, callsBefore);

    layer.removeListener (&counter);
}

TEST (KX_AssetLayer, ImagesLoadOnlyIntoAnEmptyLayer)
{
    KX_AssetLayer layer;
    layer.addImage (juce::Image());
    EXPECT_EQ (layer.getKind(), KX_AssetLayer::kindNone);

    juce::Image picture (juce::Image::ARGB, 6, 4, true);
    layer.addImage (picture);
    EXPECT_EQ (layer.getKind(), KX_AssetLayer::kindImage);
    EXPECT_EQ (layer.getArtworkWidth(), 6.0f);
    EXPECT_EQ (layer.getImage(), picture);

    KX_AssetLayer svg;
    svg.setSvg (squareSvg);
    svg.addImage (picture);
    EXPECT_EQ (svg.getKind(), KX_AssetLayer::kindImage);
    EXPECT_EQ (svg.getArtworkWidth(), 20.0f); // the picture was not taken
}

TEST (KX_AssetLayer, NameReachesTheComponent)
{
    KX_AssetLayer layer;
    layer.setName ("knob_tilt_stack_0_layer_2");
    EXPECT_EQ (layer.getName(), "knob_tilt_stack_0_layer_2");
    bool self = true, children = true;
    layer.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

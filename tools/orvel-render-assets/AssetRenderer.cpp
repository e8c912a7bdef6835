/*
 * Renders every registered asset of one theme and scale to PNG files, then a contact sheet and a
 * panel preview. renderAll checks the options, applies the theme, and walks the registry. For each
 * asset it renders normal and bypassed looks, every stack and, for knobs, each entry of
 * knobValues, keeping each image as a sheet row. Each asset's look, stack and angle are mutated
 * during its pass and reset afterwards, so renderPanel, which runs last, paints them in their
 * default state. The first failed write returns at once, leaving earlier files on disk and listed
 * in written.
 */
#include "AssetRenderer.h"

#include "BinaryData.h"
#include "panel/KX_Orvel_Assets.h"

namespace
{
const juce::Colour sheetBackground{0xff242527};

// An asset with exactly one stack of five layers is treated as a knob, and only knobs get several
// values and a "_value" suffix.
bool isKnob (const KX_Asset& asset)
{
    return asset.getNumStacks() == 1 && asset.getNumLayers (0) == 5;
}

// Half the rotary range of each knob, in degrees; the rings point up at the middle.
float halfRangeOf (const KX_Asset& asset)
{
    return asset.getName() == "slider_depth" ? 150.0f : 135.0f;
}

void setBypassLook (KX_Asset& asset, bool bypassed)
{
    // Bypassed layers take their own bypass alpha and normal layers go back to full opacity.
    for (auto& stack : asset.stacks)
        for (auto& layer : stack->layers)
            layer->setAlphaDirect (bypassed ? layer->getBypassAlpha() : 1.0f);
}

juce::Image renderAsset (KX_Asset& asset)
{
    // Each side is clamped to at least 1 so an asset reporting zero size still yields a valid
    // image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, asset.getWidth()), juce::jmax (1, asset.getHeight()), true);
    juce::Graphics g (image);
    asset.paint (g);
    return image;
}

juce::Result writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes at the end of an existing file, so the old file is removed to stop a
    // new PNG being appended to a stale one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (out.failedToOpen() || ! png.writeImageToStream (image, out))
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}

juce::Image renderPanel (KX_Orvel_Assets& assets, float scale)
{
    const auto frame = KX_Orvel_Assets::Bounds::main_frame;
    // The preview is half the frame size times the scale; a 1000-pixel-wide frame at scale 1 gives
    // 500 pixels.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (frame.getWidth() * scale * 0.5f),
                       juce::roundToInt (frame.getHeight() * scale * 0.5f), true);
    juce::Graphics g (image);
    // If the SVG fails to parse, the panel is drawn on a transparent background.
    if (auto background =
            juce::Drawable::createFromImageData (BinaryData::layer_1_bg_svg, BinaryData::layer_1_bg_svgSize))
        background->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);

    // L/R mode: the link pair and the L/R caption; the weight pair stays hidden.
    const KX_Orvel_Assets::AssetPtr shown[] = {
        assets.sliderTilt,        assets.sliderCrossover, assets.sliderDepth,         assets.sliderRecover,
        assets.sliderChLinkGreen, assets.sliderChLinkRed, assets.chLinkWeightText,    assets.buttonActive,
        assets.buttonLr,          assets.buttonMs,        assets.buttonFocusListenLf, assets.buttonFocusListenHf};
    for (const auto& asset : shown)
    {
        // The saved state restores the origin, so each asset is placed relative to the image
        // corner and not to the previous asset.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (asset->getPosition());
        asset->paint (g);
    }
    return image;
}
} // namespace

juce::Result AssetRenderer::renderAll (const Options& options, juce::StringArray& written)
{
    const auto theme = Themes::createByName (options.theme);
    // A theme whose name comes back different from the one asked for is rejected as unknown.
    if (theme.getName() != options.theme)
        return juce::Result::fail ("unknown theme \"" + options.theme + "\"");
    // The check is written as a negation, so NaN is rejected as well as 0, which non-numeric text
    // parses to.
    if (! (options.scale > 0.0f && options.scale <= 4.0f))
        return juce::Result::fail ("the scale must be above 0 and at most 4");
    if (! options.outputDir.createDirectory())
        return juce::Result::fail ("cannot create " + options.outputDir.getFullPathName());

    KX_Orvel_Assets assets;
    assets.applyTheme (theme);

    std::vector<std::vector<juce::Image>> sheetRows;
    for (auto* member : assets.getRegistry())
    {
        // Each registry entry is dereferenced twice to reach the asset itself.
        auto& asset = **member;
        asset.setScale (options.scale);
        sheetRows.emplace_back();
        for (int bypassed = 0; bypassed < 2; ++bypassed)
        {
            setBypassLook (asset, bypassed != 0);
            for (int stack = 0; stack < asset.getNumStacks(); ++stack)
            {
                asset.setStack (stack, true);
                std::vector<float> values{0.5f};
                if (isKnob (asset))
                    values.assign (std::begin (knobValues), std::end (knobValues));
                for (float v : values)
                {
                    const float half = halfRangeOf (asset);
                    // The angle runs from -half to +half, so v = 0.25 at 135 degrees gives -67.5,
                    // and non-knobs at 0.5 sit at 0.
                    asset.setAngle (-half + v * 2.0f * half);
                    // A typical name is "slider_depth_stack0_value25_bypassed.png"; a knob yields
                    // 2 × 5 = 10 files per stack.
                    auto name = asset.getName() + "_stack" + juce::String (stack);
                    if (isKnob (asset))
                        name << "_value" << juce::roundToInt (v * 100.0f);
                    if (bypassed != 0)
                        name << "_bypassed";
                    name << ".png";
                    const auto image = renderAsset (asset);
                    if (auto r = writePng (image, options.outputDir.getChildFile (name)); r.failed())
                        return r;
                    written.add (name);
                    sheetRows.back().push_back (image);
                }
            }
        }
        // This returns the asset to its normal look, first stack and neutral angle before the
        // panel preview is painted.
        setBypassLook (asset, false);
        asset.setStack (0, true);
        asset.setAngle (0.0f);
    }

    // Every render on one sheet, one row per asset, on the panel's colour.
    const int gap = juce::roundToInt (8.0f * options.scale);
    // Sizing and drawing use the same arithmetic: images 40 and 60 wide with gap 8 give a row
    // 8+48+68 = 124 wide.
    int sheetWidth = 0, sheetHeight = gap;
    for (const auto& row : sheetRows)
    {
        int width = gap, height = 0;
        for (const auto& image : row)
        {
            width += image.getWidth() + gap;
            height = juce::jmax (height, image.getHeight());
        }
        sheetWidth = juce::jmax (sheetWidth, width);
        sheetHeight += height + gap;
    }
    juce::Image sheet (juce::Image::ARGB, sheetWidth, sheetHeight, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (sheetBackground);
        int y = gap;
        for (const auto& row : sheetRows)
        {
            int x = gap, height = 0;
            for (const auto& image : row)
            {
                g.drawImageAt (image, x, y);
                x += image.getWidth() + gap;
                height = juce::jmax (height, image.getHeight());
            }
            y += height + gap;
        }
    }
    // The sheet is written before the panel, and each name is listed only after its write
    // succeeds.
    for (const auto& [image, name] :
         {std::pair<juce::Image, juce::String>{sheet, "sheet.png"}, {renderPanel (assets, options.scale), "panel.png"}})
    {
        if (auto r = writePng (image, options.outputDir.getChildFile (name)); r.failed())
            return r;
        written.add (name);
    }
    return juce::Result::ok();
}

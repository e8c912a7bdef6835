/*
 * Turns lists of layer descriptions into KX_Asset objects, with one KX_AssetStack per inner list
 * and one KX_AssetLayer per entry. Each result is kept in a per-process cache keyed by name. Each
 * layer is filled by the fillLayer overload for its description type, which chooses between theme
 * recolouring, fixed colour replacements, plain SVG or a path, and is then named. The knob, slider
 * and toolbar helpers only assemble description lists with fixed rotation flags and pass them to
 * createAsset or createButtonAsset.
 */
#include "panel/KX_AssetManager.h"

JUCE_IMPLEMENT_SINGLETON (KX_AssetManager)

namespace
{
// For asset "gain", stack 1 gives "gain_stack_1", and layerName then appends "_layer_2".
juce::String stackName (const juce::String& assetName, size_t i)
{
    return assetName + "_stack_" + juce::String ((int) i);
}

juce::String layerName (const juce::String& assetName, size_t i, size_t j)
{
    return stackName (assetName, i) + "_layer_" + juce::String ((int) j);
}

void loadReplaced (KX_AssetLayer& layer, const char* svg, const std::vector<ColourReplacement>& pairs, bool rotates,
                   float bypassAlpha)
{
    // Pairs are applied in order, each to the previous result, so a->b followed by b->c turns a
    // into c.
    auto text = juce::String::fromUTF8 (svg);
    for (const auto& [from, to] : pairs)
        text = KX_AssetLayer::replaceSvgColor (text, from, to);
    layer.setSvg (text.toRawUTF8(), rotates, bypassAlpha);
}

void fillLayer (KX_AssetLayer& layer, const AssetLayerDef& def)
{
    if (def.svgData != nullptr)
    {
        // Theme recolouring wins when both colour lists are non-empty and a size is given. A
        // replacement list that is present but empty behaves like a plain load. SVG data takes
        // precedence over path data, and with neither the layer stays empty.
        if (! def.themeColours.empty() && ! def.sourceColours.empty() && def.svgSize > 0)
            layer.setSvgWithThemeColors (def.svgData, def.svgSize, def.sourceColours, def.themeColours, def.rotates,
                                         def.bypassAlpha);
        else if (def.colourReplacements.has_value())
            loadReplaced (layer, def.svgData, *def.colourReplacements, def.rotates, def.bypassAlpha);
        else
            layer.setSvg (def.svgData, def.rotates, def.bypassAlpha);
    }
    else if (def.pathData != nullptr)
    {
        layer.setPath (def.pathData, def.pathSize);
        layer.setPathColor (def.pathColour);
        // The description's line width, 1 by default, overrides the layer's own default of 4.
        layer.setPathLineWidth (def.pathLineWidth);
    }
}

void fillLayer (KX_AssetLayer& layer, const ButtonLayerDef& def)
{
    if (def.svgData == nullptr)
        return;
    // Rotation is always off here. The order is theme slots, then the replacement list, then the
    // single pair, then a plain load. svgSize is not checked, and a size of 0 or less leaves the
    // layer empty because updateTheme returns early. createToolbarButtonAsset_2 drops the colour
    // lists for such drawings so they fall through to the plain load.
    if (! def.themeColours.empty() && ! def.sourceColours.empty())
        layer.setSvgWithThemeColors (def.svgData, def.svgSize, def.sourceColours, def.themeColours, false,
                                     def.bypassAlpha);
    else if (! def.replacements.empty())
        loadReplaced (layer, def.svgData, def.replacements, false, def.bypassAlpha);
    else if (def.hasReplacement)
        loadReplaced (layer, def.svgData, {{def.replaceFrom, def.replaceTo}}, false, def.bypassAlpha);
    else
        layer.setSvg (def.svgData, false, def.bypassAlpha);
}

juce::String layerNameFor (const AssetLayerDef& def, const juce::String& assetName, size_t i, size_t j)
{
    // The label-taking constructor leaves name empty, so those layers get the generated name.
    return def.name.isNotEmpty() ? def.name : layerName (assetName, i, j);
}

juce::String layerNameFor (const ButtonLayerDef&, const juce::String& assetName, size_t i, size_t j)
{
    return layerName (assetName, i, j);
}

template <typename Def>
std::shared_ptr<KX_Asset> buildAsset (const juce::String& name, const std::vector<std::vector<Def>>& stackDefs)
{
    // A new asset is built on every call; no cached asset is reused.
    auto asset = std::make_shared<KX_Asset> (name);
    for (size_t i = 0; i < stackDefs.size(); ++i)
    {
        auto stack = std::make_unique<KX_AssetStack> (stackName (name, i));
        for (size_t j = 0; j < stackDefs[i].size(); ++j)
        {
            auto layer = std::make_unique<KX_AssetLayer>();
            fillLayer (*layer, stackDefs[i][j]);
            // The layer is named after filling, which also names the layer's fade.
            layer->setName (layerNameFor (stackDefs[i][j], name, i, j));
            stack->addAssetLayer (std::move (layer));
        }
        asset->addAssetStack (std::move (stack));
    }
    return asset;
}
} // namespace

// The label is dropped, and name, path data and replacements keep their defaults.
AssetLayerDef::AssetLayerDef (const char* svg, int size, const juce::String&, bool shouldRotate,
                              const std::vector<juce::Colour>& source, const std::vector<const juce::Colour*>& theme,
                              float bypass)
    : svgData (svg), svgSize (size), rotates (shouldRotate), bypassAlpha (bypass), sourceColours (source),
      themeColours (theme)
{
}

ButtonLayerDef::ButtonLayerDef (const char* svg, int size, const juce::String&, const std::vector<juce::Colour>& source,
                                const std::vector<const juce::Colour*>& theme, float bypass)
    : svgData (svg), svgSize (size), sourceColours (source), themeColours (theme), bypassAlpha (bypass)
{
}

KX_AssetManager::~KX_AssetManager()
{
    // Only the cache's references go, so an asset still held elsewhere lives on.
    clearSingletonInstance();
    cache.clear();
}

KX_AssetManager::AssetPtr KX_AssetManager::store (const juce::String& name, AssetPtr asset)
{
    // Any asset cached under the same name is overwritten; callers holding the earlier one keep it
    // alive.
    cache[name.toStdString()] = asset;
    return asset;
}

KX_AssetManager::AssetPtr KX_AssetManager::createAsset (const juce::String& name,
                                                        const std::vector<std::vector<AssetLayerDef>>& stackDefs)
{
    return store (name, buildAsset (name, stackDefs));
}

KX_AssetManager::AssetPtr KX_AssetManager::createButtonAsset (const juce::String& name,
                                                              const std::vector<std::vector<ButtonLayerDef>>& stackDefs)
{
    return store (name, buildAsset (name, stackDefs));
}

KX_AssetManager::AssetPtr KX_AssetManager::createKnobAsset (
    const juce::String& name, const char* svg1, int size1, const juce::String& label1, const Colours& source1,
    const ThemeSlots& theme1, float bypass1, const char* svg2, int size2, const juce::String& label2,
    const Colours& source2, const ThemeSlots& theme2, float bypass2, const char* svg3, int size3,
    const juce::String& label3, const Colours& source3, const ThemeSlots& theme3, float bypass3, const char* svg4,
    int size4, const juce::String& label4, float bypass4, const char* svg5, int size5, const juce::String& label5,
    const Colours& source5, const ThemeSlots& theme5, float bypass5)
{
    // The rotation flags are fixed here, so only layers 2, 3 and 5 follow setAngle. Layer 4 gets
    // empty colour lists and loads as plain SVG, which needs NUL-terminated text.
    return createAsset (name, {{
                                  AssetLayerDef (svg1, size1, label1, false, source1, theme1, bypass1),
                                  AssetLayerDef (svg2, size2, label2, true, source2, theme2, bypass2),
                                  AssetLayerDef (svg3, size3, label3, true, source3, theme3, bypass3),
                                  AssetLayerDef (svg4, size4, label4, false, {}, {}, bypass4),
                                  AssetLayerDef (svg5, size5, label5, true, source5, theme5, bypass5),
                              }});
}

KX_AssetManager::AssetPtr KX_AssetManager::createSliderAsset (const juce::String& name, const char* svg, int size,
                                                              const char* label, const Colours& sourceColours,
                                                              const ThemeSlots& themeColours, float bypassAlpha)
{
    return createAsset (name, {{AssetLayerDef (svg, size, label, false, sourceColours, themeColours, bypassAlpha)}});
}

KX_AssetManager::AssetPtr KX_AssetManager::createToolbarButtonAsset_2 (
    const juce::String& name, const char* offSvg, int offSize, const char* offLabel, const char* onSvg, int onSize,
    const char* onLabel, const Colours& sourceColours, const ThemeSlots& themeColours, float bypassAlpha)
{
    // A drawing with no size of its own is loaded plain rather than recoloured.
    auto def = [&] (const char* svg, int size, const char* label)
    {
        return size > 0 ? ButtonLayerDef (svg, size, label, sourceColours, themeColours, bypassAlpha)
                        : ButtonLayerDef (svg, size, label, {}, {}, bypassAlpha);
    };
    return createButtonAsset (name, {{def (offSvg, offSize, offLabel)}, {def (onSvg, onSize, onLabel)}});
}

KX_AssetManager::AssetPtr KX_AssetManager::createToolbarButtonAsset_1 (const juce::String& name, const char* svg,
                                                                       int size, const char* label)
{
    // With empty colour lists and no replacements, the drawing loads plainly at full bypass alpha,
    // so svg must be NUL-terminated.
    return createButtonAsset (name, {{ButtonLayerDef (svg, size, label, {}, {}, 1.0f)}});
}

KX_AssetManager::AssetPtr KX_AssetManager::getAsset (const juce::String& name)
{
    const auto it = cache.find (name.toStdString());
    // A miss creates and caches an empty asset, so later lookups of that name return the same
    // empty asset until a create call replaces it.
    return it != cache.end() ? it->second : createAsset (name);
}

KX_AssetManager::AssetPtr KX_AssetManager::createAsset (const juce::String& name)
{
    return store (name, std::make_shared<KX_Asset> (name));
}

void KX_AssetManager::removeAsset (const juce::String& name)
{
    // Erasing an unknown name does nothing, and holders of the removed asset keep it.
    cache.erase (name.toStdString());
}

void KX_AssetManager::clearCache()
{
    // Every cached reference is dropped, and assets still held elsewhere survive.
    cache.clear();
}

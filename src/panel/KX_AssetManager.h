#pragma once

#include "panel/KX_Asset.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

/** A colour of the artwork and what it is rewritten to. */
using ColourReplacement = std::pair<juce::Colour, juce::Colour>;

/** One general layer: SVG text (recoloured from theme slots or by fixed replacements), or a
    stroked path. The SVG and path data are not owned and must outlive the built asset. */
struct AssetLayerDef
{
    AssetLayerDef() = default;
    /** The label is only for the reader of the call; it is not kept. */
    AssetLayerDef (const char* svg, int size, const juce::String& label, bool rotates,
                   const std::vector<juce::Colour>& sourceColours, const std::vector<const juce::Colour*>& themeColours,
                   float bypassAlpha);

    const char* svgData = nullptr;
    int svgSize = 0;
    bool rotates = true;
    float bypassAlpha = 1.0f;
    juce::String name;
    std::optional<std::vector<ColourReplacement>> colourReplacements;
    const void* pathData = nullptr;
    juce::uint64 pathSize = 0;
    juce::Colour pathColour{0xffffffff};
    float pathLineWidth = 1.0f;
    std::vector<juce::Colour> sourceColours;
    std::vector<const juce::Colour*> themeColours;
};

/** One button layer: SVG only, never rotating. */
struct ButtonLayerDef
{
    /** The label is only for the reader of the call; it is not kept. */
    ButtonLayerDef (const char* svg, int size, const juce::String& label,
                    const std::vector<juce::Colour>& sourceColours,
                    const std::vector<const juce::Colour*>& themeColours, float bypassAlpha);

    const char* svgData = nullptr;
    int svgSize = 0;
    juce::Colour replaceFrom;
    juce::Colour replaceTo;
    bool hasReplacement = false;
    std::vector<ColourReplacement> replacements;
    std::vector<juce::Colour> sourceColours;
    std::vector<const juce::Colour*> themeColours;
    float bypassAlpha = 1.0f;
};

/** Builds assets from layer descriptions and keeps the latest asset of each name in a cache.
    One per process, shared by every editor; deleting it releases only the cache's references.
    Message thread only, but for creating and deleting the instance. */
class KX_AssetManager : public juce::DeletedAtShutdown
{
public:
    using AssetPtr = std::shared_ptr<KX_Asset>;
    using Colours = std::vector<juce::Colour>;
    using ThemeSlots = std::vector<const juce::Colour*>;

    KX_AssetManager() = default;
    ~KX_AssetManager() override;

    JUCE_DECLARE_SINGLETON (KX_AssetManager, false)

    /** A new asset with one stack per outer list (layers bottom to top), cached under name. */
    AssetPtr createAsset (const juce::String& name, const std::vector<std::vector<AssetLayerDef>>& stackDefs);
    /** The same from button layer descriptions. */
    AssetPtr createButtonAsset (const juce::String& name, const std::vector<std::vector<ButtonLayerDef>>& stackDefs);

    /** One stack of five layers: a fixed base, two turning rings, a fixed plain layer and a
        turning pointer. */
    AssetPtr createKnobAsset (const juce::String& name, const char* svg1, int size1, const juce::String& label1,
                              const Colours& source1, const ThemeSlots& theme1, float bypass1, const char* svg2,
                              int size2, const juce::String& label2, const Colours& source2, const ThemeSlots& theme2,
                              float bypass2, const char* svg3, int size3, const juce::String& label3,
                              const Colours& source3, const ThemeSlots& theme3, float bypass3, const char* svg4,
                              int size4, const juce::String& label4, float bypass4, const char* svg5, int size5,
                              const juce::String& label5, const Colours& source5, const ThemeSlots& theme5,
                              float bypass5);
    /** One stack of one fixed layer. */
    AssetPtr createSliderAsset (const juce::String& name, const char* svg, int size, const char* label,
                                const Colours& sourceColours, const ThemeSlots& themeColours, float bypassAlpha);
    /** Stack 0 the off drawing, stack 1 the on drawing. */
    AssetPtr createToolbarButtonAsset_2 (const juce::String& name, const char* offSvg, int offSize,
                                         const char* offLabel, const char* onSvg, int onSize, const char* onLabel,
                                         const Colours& sourceColours, const ThemeSlots& themeColours,
                                         float bypassAlpha);
    /** One stack of one plain button layer. */
    AssetPtr createToolbarButtonAsset_1 (const juce::String& name, const char* svg, int size, const char* label);

    /** The cached asset of that name, or a new empty one. */
    AssetPtr getAsset (const juce::String& name);
    /** A new asset without stacks, cached under name. */
    AssetPtr createAsset (const juce::String& name);
    void removeAsset (const juce::String& name);
    void clearCache();

private:
    AssetPtr store (const juce::String& name, AssetPtr asset);

    std::unordered_map<std::string, AssetPtr> cache;

    JUCE_DECLARE_NON_COPYABLE (KX_AssetManager)
};

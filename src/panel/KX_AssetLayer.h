#pragma once

#include "dsp/KX_LinearFade_Timer.h"
#include "panel/KX_Rescale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** One piece of a control's artwork: an SVG drawing (optionally turning with the control's value
    and recoloured from the colour theme), a stroked path or an image, drawn into a rectangle at
    its own opacity, which it can fade. Never added to a parent: the owning stack paints it.
    Message thread only. */
class KX_AssetLayer : public juce::Component, public KX_Rescale
{
public:
    enum Kind
    {
        kindNone = -1,
        kindImage = 0,
        kindSvg = 1,
        kindPath = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void layerNeedsRepaint (KX_AssetLayer* layer) = 0;
    };

    KX_AssetLayer();
    ~KX_AssetLayer() override;

    /** Loads NUL-terminated SVG text. Rotates and bypass alpha are stored whatever follows; text
        that is not XML changes nothing else. */
    void setSvg (const char* svgText, bool rotates = true, float bypassAlpha = 1.0f);
    /** Rewrites every textual form of one colour: "#rrggbb" (lower case), "AARRGGBB" (upper
        case, no "#") and, when the colour has one, the short "#rgb" (written back long). A form
        is replaced only where it stands as a whole colour, not inside a longer run of hex digits. */
    static juce::String replaceSvgColor (const juce::String& svg, juce::Colour from, juce::Colour to);
    /** replaceSvgColor, then setSvg. */
    void setSvgWithColorReplacement (const char* svgText, juce::Colour from, juce::Colour to, bool rotates,
                                     float bypassAlpha);
    /** Keeps the uncoloured source (not owned, must outlive the layer) and the theme slots
        standing for its colours (not owned), then recolours it. */
    void setSvgWithThemeColors (const char* source, int sourceSize, const std::vector<juce::Colour>& sourceColours,
                                const std::vector<const juce::Colour*>& themeColours, bool rotates, float bypassAlpha);
    /** Rebuilds the SVG from the source with the colours the theme slots hold now. */
    void updateTheme();

    /** Turns a rotating SVG layer to an absolute angle about the artwork's centre; positive is
        clockwise. Other layers ignore it. */
    void setAngle (float degrees);
    void setRotaryAnglesDeg (int angles) { rotaryAngles = angles; }
    void setRectanglePlacement (juce::RectanglePlacement p) { placement = p; }
    /** Where the layer draws, in the painting component's coordinates; repaints nothing. */
    void setBoundsFloat (juce::Rectangle<float> r) { boundsFloat = r; }

    /** Loads a path in juce::Path's stream format. */
    void setPath (const void* data, juce::uint64 numBytes);
    void setPathColor (juce::Colour c) { pathColour = c; }
    void setPathLineWidth (float w) { pathLineWidth = w; }

    /** A valid image becomes the picture when the layer holds nothing yet; any valid image makes
        it an image layer. */
    void addImage (const juce::Image& image);
    juce::Image getImage (int index = 0) const;

    /** Draws the layer at its alpha x parentOpacity (path layers always at full strength). */
    void paint (juce::Graphics& g, float parentOpacity);
    using juce::Component::paint;

    /** Fades alpha from its current value to target at 60 Hz, telling the listeners on each
        tick; nothing happens when alpha already is the target. */
    void fadeToAlpha (float targetAlpha, float durationMs);
    /** Stops any fade and sets alpha; tells no listener. */
    void setAlphaDirect (float newAlpha);

    /** Drops the drawing (SVG, path, images) and the fitting settings; keeps alpha, bounds, the
        theme source and the listeners. */
    void reset();

    void setName (const juce::String& newName) override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    int getKind() const noexcept { return kind; }
    bool isRotating() const noexcept { return rotates; }
    float getCurrentAlpha() const noexcept { return alpha; }
    float getBypassAlpha() const noexcept { return bypassAlpha; }
    float getArtworkWidth() const noexcept { return width; }
    float getArtworkHeight() const noexcept { return height; }
    juce::Rectangle<float> getBoundsFloat() const noexcept { return boundsFloat; }
    juce::RectanglePlacement getRectanglePlacement() const noexcept { return placement; }
    juce::Drawable* getSvgDrawable() const noexcept { return svgDrawable.get(); }
    const juce::Path& getPath() const noexcept { return path; }
    float getPathLineWidth() const noexcept { return pathLineWidth; }
    juce::Colour getPathColor() const noexcept { return pathColour; }
    /** The opacity fade, for owners that drive or inspect it. */
    KX_LinearFade_Timer& getFade() noexcept { return fade; }

    static constexpr int fadeRateHz = 60;

private:
    juce::RectanglePlacement placement{juce::RectanglePlacement::centred};
    juce::Rectangle<float> boundsFloat;
    int kind = kindNone;
    int rotaryAngles = 0;
    float width = 0.0f;
    float height = 0.0f;
    bool rotates = true;
    float alpha = 1.0f;
    float bypassAlpha = 1.0f;
    KX_LinearFade_Timer fade;
    juce::Array<juce::Image> images;
    juce::DrawableImage imageDrawable;
    std::unique_ptr<juce::Drawable> svgDrawable;
    juce::Path path;
    juce::Colour pathColour{0xffffffff};
    float pathLineWidth = 4.0f;
    const char* svgSource = nullptr;
    int svgSourceSize = 0;
    std::vector<juce::Colour> sourceColours;
    std::vector<const juce::Colour*> themeColours;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_AssetLayer)
};

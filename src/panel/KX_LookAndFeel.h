#pragma once

#include "panel/KX_Asset.h"
#include "panel/KX_Rescale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Draws a slider from its asset: a rotary slider turns the asset's rotating layers to the
    value's angle, a linear one moves, clips or fades the asset by its linear direction. Also
    draws value boxes and popup menus in the product's style. Message thread only. */
class KX_LookAndFeel : public juce::LookAndFeel_V4, public KX_Rescale
{
public:
    /** How a linear slider's value places the asset; any other value fills the padded area. */
    enum linearDirection
    {
        slideLeftToRight = 1,
        slideRightToLeft,
        growDown,
        growUp,
        growRight,
        growLeft,
        growHorizontallyFromCentre,
        growVerticallyFromCentre,
        fadeIn,
        fadeOut,
        fadeInLowerHalf,
        fadeOutUpperHalf
    };

    KX_LookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                               bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int, int, bool, juce::MenuBarComponent&) override {}
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override { return 8; }
    juce::Label* createSliderTextBox (juce::Slider&) override;

    virtual juce::Font getPopupMenuFont (juce::PopupMenu&);
    void setScale (float newScale) override;

    void setAsset (std::shared_ptr<KX_Asset> newAsset, int index);
    bool hasAsset() const noexcept { return asset != nullptr; }
    KX_Asset* getAsset() const noexcept { return asset.get(); }
    void setLinearDirection (int d) { direction = d; }
    void setRotaryParameters (float startDegrees, float endDegrees, bool)
    {
        rotaryStart = startDegrees, rotaryEnd = endDegrees;
    }
    void setPadding (float left, float right, float top, float bottom);
    void setMinMaxVal (float min, float max) { minValue = min, maxValue = max; }
    /** Font height and colour table, as at construction. */
    void init();
    void reset() {}

    float getCurrentAngle() const noexcept { return currentAngle; }
    float getCurrentPosition() const noexcept { return currentPosition; }

    juce::Colour menuBackground;
    juce::Colour accentColour;
    juce::Colour highlightColour;
    /** The host's display scale factor, which the editor writes; dialogs drawn with this
        look-and-feel multiply it into the UI scale. The panel's own drawing ignores it. */
    float hostScale = 1.0f;

private:
    std::shared_ptr<KX_Asset> asset;
    int direction = 0;
    int assetIndex = 0;
    float padLeft = 0.0f, padRight = 0.0f, padTop = 0.0f, padBottom = 0.0f;
    float minValue = 0.0f, maxValue = 1.0f;
    float rotaryStart = 0.0f, rotaryEnd = 0.0f;
    float currentAngle = 0.0f;
    float currentPosition = 0.0f;
    float fontHeight = 16.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_LookAndFeel)
};

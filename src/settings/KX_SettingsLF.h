#pragma once

#include "settings/KX_SettingsTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The flat style of the settings dialog: thin rounded outlines on a dark ground, the accent for
    hover and the on state, Open Sans at sizes multiplied by `scale`. Draws toggles (check box,
    radio circle or push box), text buttons with text or an icon glyph, outline-only linear
    sliders, thumb-only scrollbars and the slider value box. Message thread only; drawing
    allocates nothing but fonts. */
class KX_SettingsLF : public juce::LookAndFeel_V4
{
public:
    ~KX_SettingsLF() override = default;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    /** A new centred value box, owned by the slider. */
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** The dialog scale; written by the dialog, read at every drawing call. */
    float scale = 1.0f;
    /** Replaced by the dialog with the colours of the current colour theme. */
    KX_SettingsTheme theme;

    /** The component property that picks the radio-circle toggle style. */
    static constexpr const char* styleProperty = "kx_style";
    static constexpr const char* radioCircleStyle = "radio_circle";
};

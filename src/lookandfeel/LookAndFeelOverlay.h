#pragma once

#include "lookandfeel/ScalableLookAndFeel.h"

/** The light style of overlays, their dialogs, alert windows and dialog title bars: grey-white
    rounded faces with a soft shadow, round tick boxes and embossed text. Every font is Open Sans from
    the font store. Message thread. */
class LookAndFeelOverlay : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlay();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;
    void playAlertSound() override {}

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    /** No title bar and no taskbar entry. The shadow flag draws nothing here, but without it JUCE
        marks the box as a popup wherever a compositor runs. */
    int getAlertBoxWindowFlags() override { return juce::ComponentPeer::windowHasDropShadow; }
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& width,
                                    int& height) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h, juce::Button* minimise,
                                        juce::Button* maximise, juce::Button* close, bool positionOnLeft) override;

    // JUCE's two-argument form keeps its V4 behaviour; only this class's button text uses this one.
    using juce::LookAndFeel_V4::getTextButtonFont;
    virtual juce::Font getTextButtonFont (juce::TextButton&);

    /** The grey-white button face, also used for combo boxes and the check-box style. */
    virtual void drawAwesomeButtonBackground (juce::Graphics&, float x, float y, float width, float height,
                                              bool highlighted, bool down, bool enabled);

    // The earlier item style; JUCE calls the newer overload, which keeps its V4 behaviour.
    using juce::LookAndFeel_V4::drawPopupMenuItem;
    virtual void drawPopupMenuItem (juce::Graphics&, int width, int height, bool isSeparator, bool isActive,
                                    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                    const juce::String& shortcutKeyText, juce::Image* image,
                                    const juce::Colour* textColour);

    /** The tooltip text laid out in balanced lines at most int(300.5 × scale) wide. */
    juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Colour& colour);

protected:
    /** The alert box's frame and shaded header band, without its text: rounded over a
        see-through window, or square to the edges, every pixel painted, for an opaque one. */
    void drawAlertFrame (juce::Graphics&, int width, int height, bool square = false);

    /** The embossed two-pass button text in the given font: white one pixel low, then the on or off
        colour, at half alpha when the button is disabled. */
    void drawEmbossedButtonText (juce::Graphics&, juce::TextButton&, const juce::Font&);

    /** A label's text fitted into its whole bounds in its justification, at half alpha when disabled. */
    static void drawLabelText (juce::Graphics&, juce::Label&, const juce::Font&, juce::Colour, float minScale);
};

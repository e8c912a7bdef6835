#pragma once

#include "lookandfeel/ScalableLookAndFeel.h"

/** The style of the editor's top toolbar, its preset drop-down with the popup list, and its tooltip
    window: every face is a three-layer rounded gradient shaded from the component's own button colour,
    so one instance draws buttons of different tints. Message thread. */
class LookAndFeelToolbar : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelToolbar();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override {}

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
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
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // JUCE's two-argument form keeps its V4 behaviour; only this class's button text uses this one.
    using juce::LookAndFeel_V4::getTextButtonFont;
    virtual juce::Font getTextButtonFont (juce::TextButton&);

    /** The three-layer face shaded from the base colour; it shows no hover state. */
    void drawAwesomeButtonBackground (juce::Graphics&, float x, float y, float w, float h, bool highlighted, bool down,
                                      bool enabled, juce::Colour base);

    /** The tooltip text centred in balanced lines at most int(360.5 × scale) wide. */
    juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Colour& colour);

protected:
    /** The face of a toggle from its own button colour, pressed as asked. */
    void drawToggleFace (juce::Graphics&, juce::ToggleButton&, bool down);

    /** m of the button text box: min(0.3 of the height, 4). */
    static int textIndent (juce::Component& c) { return juce::jmin (c.proportionOfHeight (0.3f), 4); }

    /** The text with a shadow one pixel right of and below it, in the on or off colour. */
    static void drawShadowedText (juce::Graphics&, juce::Button&, juce::Colour shadow);

    /** The letters A and B of the state toggles, one of them dimmed. */
    void drawStateLetters (juce::Graphics&, juce::ToggleButton&, bool aBright);

private:
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> unused;
};

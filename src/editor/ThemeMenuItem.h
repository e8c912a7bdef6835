#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One row of the theme menu: a tick for the current theme, the theme's name and a strip of
    swatches of its characteristic colours. Message thread only. */
class ThemeMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    /** The ten theme names in menu order; row i has the menu id firstId + i. */
    static const juce::StringArray themeNames;
    static constexpr int firstId = 1001;

    /** The swatch colours of a row of the menu (empty outside 0 to 9). */
    static std::vector<juce::Colour> swatchesOf (int row);

    /** `tickSource` (not owned, may be null) lends its tick shape. The menu may outlive the
        editor that owns the look-and-feel for a moment, so the item only draws the tick while
        the look-and-feel still exists. */
    ThemeMenuItem (const juce::String& themeName, std::vector<juce::Colour> swatches, bool ticked, float scale,
                   juce::LookAndFeel* tickSource);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** 220 × 22 design pixels times the scale. */
    void getIdealSize (int& idealWidth, int& idealHeight) override;

private:
    juce::String name;
    std::vector<juce::Colour> swatches;
    bool ticked = false;
    float scale = 1.0f;
    juce::WeakReference<juce::LookAndFeel> tickSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeMenuItem)
};

#pragma once

#include "dsp/KX_LinearFade_Timer.h"
#include "editor/KX_Palette.h"
#include "panel/KX_Asset.h"
#include "panel/KX_HelpProvider.h"
#include "panel/KX_Rescale.h"
#include "panel/TransparentButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/** A multi-state button that shows an integer value, either as one stack of an attached asset
    (cross-faded on change) or, without an asset, as a gradient face with one icon-font glyph
    whose colour fades between an off and an on colour. It writes no parameter: its owner
    listens to its clicks, steps it with toggleState, writes the parameter and shows the
    parameter's value with setValue. Message thread only. */
class KX_Button : public juce::Button, public KX_Rescale, public KX_HelpProvider, public KX_Asset::Listener
{
public:
    explicit KX_Button (const juce::String& name);
    ~KX_Button() override;

    /** Takes a non-empty asset: its name, its stack count as the number of states, and
        listens to it. The asset is painted by the button, not added as a child. */
    void setAsset (std::shared_ptr<KX_Asset> newAsset);
    std::shared_ptr<KX_Asset> getAsset() const { return asset; }

    /** Binds a parameter; onValue (-1 for none) is the single value shown as state 1. Leaves
        map mode. */
    void setParamIndex (int index, int onValue);
    /** Binds a parameter and shows values[i] as state i + 1, every other value as state 0. */
    void setParamIndex (int index, const std::vector<int>& values);
    int getParamIndex() const noexcept { return paramIndex; }
    /** The state shown now; -1 before the first setValue. */
    int getValue() const noexcept { return value; }

    /** Shows a value: rounded (halves to even), mapped to a state, switched at once the first
        time and cross-faded afterwards. */
    void setValue (float newValue);
    /** Moves to the next state and returns the new value. */
    int toggleState();
    /** Shows state 0, remembering a positive state for the next toggleState. */
    void unPress();
    /** The state a value maps to. */
    int getStackIndexForValue (int v) const;

    void setToggleStartState (int state) noexcept { toggleStartState = state; }
    void setHoldType (bool hold);
    void setHitTestPadding (float x, float y) noexcept
    {
        hitPadX = x;
        hitPadY = y;
    }
    /** The clickable rectangle, in the parent's coordinates. */
    juce::Rectangle<int> getHitBounds() const;

    void setBypass (bool bypassed, int ms);
    void updateTheme();
    /** Places the button (and its asset's drawing origin) for good; later scale changes no
        longer move it. */
    void setModifiedBounds (const juce::Rectangle<int>& bounds);

    /** Stores the scale, passes it to the asset and places the button from the asset's core
        bounds; nothing once the bounds are fixed. */
    void setScale (float newScale) override;
    void assetNeedsRepaint (KX_Asset*) override { repaint(); }

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void paintButton (juce::Graphics& g, bool, bool) override { paint (g); }
    void buttonStateChanged() override {}

    /** Called instead of the normal press for a right-button press. */
    std::function<void (const juce::MouseEvent&)> onRightClick;

    /** Number of states; set by setAsset, or directly by icon-mode owners. */
    int numStates = 0;
    /** Icon-font code point; 0 means asset mode. */
    int iconCode = 0;
    juce::Colour iconOffColor = KX::TOOLBAR_OFF;
    juce::Colour iconOnColor = KX::TOOLBAR_OFF;
    /** Glyph colour fade: 0 = off colour, 1 = on colour. */
    KX_LinearFade_Timer iconFade;

    static constexpr float crossFadeMs = 400.0f;
    static constexpr float iconFadeMs = 300.0f;

private:
    void paintIcon (juce::Graphics& g);
    juce::Rectangle<int> reducedHitArea() const;

    juce::SharedResourcePointer<TransparentButtonLookAndFeel> transparentLookAndFeel;
    std::shared_ptr<KX_Asset> asset;
    float hitPadX = 0.25f;
    float hitPadY = 0.25f;
    int toggleStartState = 0;
    int value = -1;
    int onValue = -1;
    int lastNonZeroState = 1;
    int paramIndex = -1;
    std::map<int, int> valueMap;
    bool mapMode = false;
    int rememberedValue = 2;
    bool holdType = false;
    // Nothing assigns it yet; 0 keeps hold mode on the first stack.
    juce::uint8 heldFlag = 0;
    bool boundsFixed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_Button)
};

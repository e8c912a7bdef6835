#pragma once

#include "editor/HoverProbe.h"
#include "settings/KX_HelpTip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class KX_HelpProvider;
class KX_ShortcutOverlay;
class KX_Slider;

/** A rectangle of the help mode with its own texts, in overlay coordinates. */
struct KX_HelpArea
{
    juce::Rectangle<int> bounds;
    juce::String title;
    /** Help markup. */
    juce::String text;
    /** -1 automatic, 0 below, 1 left, 2 above, 3 right. */
    int side = -1;
};

/** The help mode: a transparent overlay over the editor that takes no clicks and polls the
    mouse ten times a second. Over a registered target (a help-providing control, a slider or a
    help area, in that precedence) it shows a KX_HelpTip in its own always-on-top desktop window
    beside the target, with the control's shortcut sentence when the shortcut editor binds one.
    The editor fills the three lists and keeps them in step with its layout. Message thread
    only; the lists point at controls that outlive the overlay. */
class KX_HelpOverlay : public juce::Component, public juce::Timer
{
public:
    struct ProviderEntry
    {
        /** A KX_HelpProvider; not owned. */
        juce::Component* component = nullptr;
        /** Added to the hit rectangle's y: the toolbar height for controls of the main panel. */
        int yOffset = 0;
        int side = -1;
    };

    struct SliderEntry
    {
        KX_Slider* slider = nullptr;
        /** Overlay coordinates, computed when registered. */
        juce::Rectangle<int> bounds;
        int side = -1;
    };

    /** Puts the tip on the desktop, hidden, and starts the poll. */
    KX_HelpOverlay();
    ~KX_HelpOverlay() override;

    void paint (juce::Graphics&) override {}
    /** One tick of the hover poll. */
    void timerCallback() override;

    /** The sentence naming the provider's keys, led by an empty line; empty when the shortcut
        editor is missing or off, the row is off or no key is bound. */
    juce::String buildShortcutSuffix (KX_HelpProvider* provider) const;

    void setUiScale (float s);
    void setHostScale (float s);
    float getUiScale() const noexcept { return uiScale; }
    float getHostScale() const noexcept { return hostScale; }
    /** The code of the target under the mouse: provider j, 10000 + area i, 20000 + slider k, or -1. */
    int getCurrentIndex() const noexcept { return currentIndex; }

    KX_HelpTip tip;
    std::vector<KX_HelpArea> areas;
    std::vector<ProviderEntry> providers;
    std::vector<SliderEntry> sliders;
    KX_ShortcutOverlay* shortcutEditor = nullptr;
    /** The desktop readings of the poll, replaceable for tests. */
    HoverProbe probe;

private:
    bool findTarget (juce::Point<int> p, int& index, juce::String& title, juce::String& text,
                     juce::Rectangle<int>& target, int& side) const;
    void showCurrent();

    float uiScale = 1.0f;
    float hostScale = 1.0f;
    int currentIndex = -1;
    int lastClickCount = 0;
    juce::Point<int> lastMousePosition;
    juce::String currentTitle, currentText;
    juce::Rectangle<int> currentBounds;
    int currentSide = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_HelpOverlay)
};

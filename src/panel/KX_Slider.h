#pragma once

#include "dsp/KX_LinearFade_Timer.h"
#include "panel/BetterSlider.h"
#include "panel/KX_Asset.h"
#include "panel/KX_Geometry.h"
#include "panel/KX_HelpProvider.h"
#include "panel/KX_LookAndFeel.h"

#include <functional>
#include <memory>
#include <vector>

class UberParamManager;

/** One control of the main panel: the sub-sliders that show and change one parameter, each
    with its own look-and-feel drawing it from an asset, plus an optional value box that shows
    while the mouse is over the control. Not a component: the main panel adds the sub-sliders to
    itself. Message thread only. */
class KX_Slider : public KX_Geometry,
                  public juce::MouseListener,
                  public juce::Label::Listener,
                  public KX_HelpProvider,
                  public KX_Asset::Listener
{
public:
    enum Type
    {
        rotary = 1,
        bar = 2,
        barWithText = 3,
        valueBox = 4
    };

    struct data
    {
        BetterSlider* slider;
        KX_LookAndFeel* lookAndFeel;
        Type type;
        juce::Rectangle<float> bounds;
    };

    KX_Slider();
    ~KX_Slider() override;

    void setScale (float newScale) override;
    void updateBounds() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void labelTextChanged (juce::Label*) override {}
    void assetNeedsRepaint (KX_Asset*) override;

    void addSlider (Type t);
    void setAsset (std::shared_ptr<KX_Asset> newAsset);
    void setRotaryParameters (float startDegrees, float endDegrees, bool stopAtEnd);
    void setPadding (float left, float right, float top, float bottom);
    void setMinMaxVal (float min, float max);
    void setLinearDirection (KX_LookAndFeel::linearDirection d);
    void setLabelBounds (juce::Rectangle<float> r);
    void setLabelBoundsOffset (float dx, float dy, float w, float h);
    void setParamManager (UberParamManager* manager, int index);

    void calculateCombinedBounds();
    void setVisible (bool shouldBeVisible);
    bool isVisible() const;
    void setBypass (bool bypassed, int ms);
    int getParamIndex() const noexcept { return paramIndex; }
    void setLabelVisible (bool visible, bool editable);
    void flashLabel (int ms);

    void setValue (float v, juce::NotificationType n);
    double getValue() const;
    void updateTheme();
    void refreshParamRange();
    juce::Label* findTextBoxLabel (int i) const;
    void onFadeComplete() { setLabelVisible (false, false); }

    const std::vector<data>& getSliders() const noexcept { return sliders; }
    const juce::String& getName() const noexcept { return name; }
    KX_LinearFade_Timer& getFade() noexcept { return fade; }
    bool isMouseOver() const noexcept { return mouseOver; }

    std::function<void (juce::ModifierKeys)> onMouseDownHook;
    std::function<void()> onMouseUpHook;

private:
    /** A cancellable one-shot delay, gone with its control. */
    struct Delay : public juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            if (action)
                action();
        }
        std::function<void()> action;
    };

    data* current();
    void forEachValueBox (const std::function<void (BetterSlider&)>& f);
    void setValueBoxesEditable (bool editable);
    void attachToTextBox (BetterSlider& slider);
    /** The framework made a new text box: listen to it, and let go of an edit that went with
        the old one. */
    void textBoxRecreated (BetterSlider& slider);
    /** Waits, then fades the value boxes out. */
    void startFadeOut (float waitMs);

    std::vector<data> sliders;
    juce::String name;
    KX_LinearFade_Timer fade;
    int flashCounter = 0;
    std::shared_ptr<KX_Asset> asset;
    int currentIndex = -1;
    int paramIndex = -1;
    bool hasValueBox = false;
    bool editing = false;
    bool mouseOver = false;
    Delay flashDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_Slider)
};

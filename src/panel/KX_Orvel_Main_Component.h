#pragma once

#include "dsp/KX_Algorithm_GUI_Bridge.h"
#include "panel/KX_BarMeter.h"
#include "panel/KX_MainComponentBase.h"
#include "panel/KX_Orvel_Assets.h"

class OrvelProcessor;

/** The product's control surface: the background picture, seven composite sliders (Tilt,
    Crossover, Depth, Recover, Link L/R, Weight M/S, Output), five buttons (Active, L/R, M/S,
    Focus LF, Focus HF), the channel-mode caption and two gain-reduction meters fed at 60 Hz
    from the processor's meter bridge. Controls write parameters through the processor and
    follow every parameter change through the poller. Built with the editor's asset set, then
    setEditorRefs, then init. Message thread only. */
class KX_Orvel_Main_Component : public KX_MainComponentBase<KX_Orvel_Main_Component>
{
public:
    /** Builds the controls; no references, no wiring yet. */
    explicit KX_Orvel_Main_Component (KX_Orvel_Assets& assets);
    ~KX_Orvel_Main_Component() override;

    void paint (juce::Graphics& g) override;
    /** The keyboard-focus outline, over the controls. */
    void paintOverChildren (juce::Graphics& g) override;
    /** Places the meters and re-renders the background. */
    void resized() override;
    /** Stores the UI scale and passes it to every slider, button and the caption. */
    void setScale (float newScale) override;
    void buttonClicked (juce::Button* b) override;
    /** Re-reads the parameter (value and flags are ignored) and moves its controls without
        sending a change back. */
    void uiStateChanged (int index, double value, unsigned int flags) override;

    /** Stores the references; registers with the poller when one is given. */
    void setEditorRefs (UberParamManager* manager, OrvelProcessor* processor, KX_UI_State* state);
    /** Wires every control, creates the default shortcut bindings and starts the timer. Once,
        after setEditorRefs. Allocates. */
    void init();
    /** Stops the timer, leaves the poller and drops the panel's references; the shortcut
        handler keeps its own until it has restored a held key. */
    void cleanup();
    /** Parses the background once and drops the cached image. */
    void renderSvgBackground();
    /** Meter colours for the current theme and channel mode. */
    void updateThemeColors();
    /** Reads the newest gain-reduction pair from the bridge into the meters; no lock, and no
        allocation once the copy has the bridge's size. */
    void timerCallbackDerived();

    QuillonAudioProcessor* getProcessor() const noexcept;

    KX_Slider tilt, crossover, depth, recover, link, weight, output;
    KX_Button activeButton{{}}, lrButton{{}}, msButton{{}}, focusLfButton{{}}, focusHfButton{{}};
    KX_BarMeter meterTop, meterBottom;

    float getTopMeterValue() const noexcept { return lastTop; }
    float getBottomMeterValue() const noexcept { return lastBottom; }

    /** Gain reduction in dB that fills a meter. */
    static constexpr float fullScaleReductionDb = -18.0f;
    static constexpr int bypassFadeMs = 200;

private:
    void setUpSliders();
    void assignHelpTexts();
    void showChannelMode (int mode);

    KX_Orvel_Assets& assets;
    OrvelProcessor* processor = nullptr;
    float lastTop = 0.0f;
    float lastBottom = 0.0f;
    KX_Algorithm_GUI_Bridge::Payload meterData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_Orvel_Main_Component)
};

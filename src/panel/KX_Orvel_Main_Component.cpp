/*
 * Hosts the main panel: knobs, link and weight bars, output bar, five buttons, two meters and the
 * SVG background, all placed in the 1706 x 320 design space of KX_Orvel_Assets. setEditorRefs must
 * come before init, because init binds every control to paramManager's parameters and sets up
 * shortcuts with the processor. User clicks go out through buttonClicked as host-notified
 * parameter writes. Parameter changes come back through uiStateChanged, which refreshes buttons,
 * sub-sliders, dimming and channel mode. A timer polls the processor's bridge for meter data;
 * cleanup stops it and drops the references, so every callback then returns early.
 */
#include "panel/KX_Orvel_Main_Component.h"

#include "dsp/KXP.h"
#include "editor/Themes.h"
#include "params/Parameter.h"
#include "processor/PluginProcessor.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
using Bounds = KX_Orvel_Assets::Bounds;

// Theme slots of the meters: the colours of the channel-mode buttons' artwork.
constexpr int lrTopSlot = 18, lrBottomSlot = 21, msTopSlot = 23, msBottomSlot = 25;
// Focus outline drawn by paintOverChildren: 2 px, in theme slot 0 at 60% opacity.
constexpr float outlineThickness = 2.0f;
constexpr float outlineAlpha = 0.6f;

struct HelpEntry
{
    const char* title;
    const char* text;
    const char* shortcut1;
    const char* shortcut2;
};

// Copies one help entry into a control. The body text is decoded as UTF-8; the title and shortcut
// ids are assigned as given.
void assign (KX_HelpProvider& h, const HelpEntry& e)
{
    h.helpTitle = e.title;
    h.helpText = juce::String::fromUTF8 (e.text);
    h.shortcutId1 = e.shortcut1;
    h.shortcutId2 = e.shortcut2;
}

// std::nearbyint rounds with the current rounding mode, which by default goes to nearest with ties
// to even: 2.5 gives 2, and 3.5 gives 4.
int roundHalfEven (float v) noexcept
{
    return static_cast<int> (std::nearbyint (v));
}
} // namespace

// Keeps a reference to the asset set, which must outlive this component; children are added in
// init, not here.
KX_Orvel_Main_Component::KX_Orvel_Main_Component (KX_Orvel_Assets& assetSet) : assets (assetSet)
{
    setInterceptsMouseClicks (true, true);
}

KX_Orvel_Main_Component::~KX_Orvel_Main_Component()
{
    // Stops polling and detaches from every sub-slider and button; detaching from uiState happens
    // in cleanup.
    stopTimer();
    for (auto* s : subSliders)
        s->removeListener (this);
    for (auto* b : buttons)
        b->removeListener (this);
}

QuillonAudioProcessor* KX_Orvel_Main_Component::getProcessor() const noexcept
{
    return processor;
}

void KX_Orvel_Main_Component::setEditorRefs (UberParamManager* manager, OrvelProcessor* p, KX_UI_State* state)
{
    paramManager = manager;
    processor = p;
    uiState = state;
    // The poller ignores a listener added twice.
    if (uiState != nullptr)
        uiState->addListener (this);
}

void KX_Orvel_Main_Component::setUpSliders()
{
    // Configures one knob. Each setter after addSlider applies to the part just added, the same
    // pattern link and weight follow below. The rotary sweep is symmetric, so 135 degrees gives
    // 270 degrees of travel.
    const auto knob = [this] (KX_Slider& s, const KX_Orvel_Assets::AssetPtr& asset, int index, float degrees, float dy,
                              float labelWidth)
    {
        s.addSlider (KX_Slider::rotary);
        s.setAsset (asset);
        s.setRotaryParameters (-degrees, degrees, true);
        s.addSlider (KX_Slider::valueBox);
        s.setLabelBoundsOffset (0.0f, dy, labelWidth, 28.0f);
        s.setParamManager (paramManager, index);
    };
    knob (tilt, assets.sliderTilt, KXP.tilt, 135.0f, 11.0f, 92.0f);
    knob (crossover, assets.sliderCrossover, KXP.crossover, 135.0f, 11.0f, 92.0f);
    // Depth sweeps ±150 degrees, 300 in total, and gets a narrower label.
    knob (depth, assets.sliderDepth, KXP.depth, 150.0f, 11.0f, 84.0f);
    knob (recover, assets.sliderRecover, KXP.recover, 135.0f, 8.0f, 96.0f);

    // Link stacks two bars on its one parameter: the red bar grows right to left and the green
    // left to right, each with a -0.027 padding on a different side.
    link.addSlider (KX_Slider::bar);
    link.setAsset (assets.sliderChLinkRed);
    link.setPadding (-0.027f, 0.0f, 0.0f, 0.0f);
    link.setLinearDirection (KX_LookAndFeel::slideRightToLeft);
    link.addSlider (KX_Slider::bar);
    link.setAsset (assets.sliderChLinkGreen);
    link.setPadding (0.0f, -0.027f, 0.0f, 0.0f);
    link.setLinearDirection (KX_LookAndFeel::slideLeftToRight);
    link.addSlider (KX_Slider::valueBox);
    link.setLabelBoundsOffset (0.0f, 14.0f, 84.0f, 28.0f);
    link.setParamManager (paramManager, KXP.ch_link_lr);

    // Weight stacks the blue and purple bars, both placed in ms_weight, with opposite fade modes
    // over the two halves of the range.
    weight.addSlider (KX_Slider::bar);
    weight.setAsset (assets.sliderChWeightBlue);
    weight.setLinearDirection (KX_LookAndFeel::fadeInLowerHalf);
    weight.addSlider (KX_Slider::bar);
    weight.setAsset (assets.sliderChWeightPurple);
    weight.setLinearDirection (KX_LookAndFeel::fadeOutUpperHalf);
    weight.addSlider (KX_Slider::valueBox);
    weight.setLabelBoundsOffset (0.0f, 14.0f, 116.0f, 28.0f);
    weight.setParamManager (paramManager, KXP.ch_weight_ms);

    // The output value box sits at the absolute Bounds::output rectangle rather than at an offset
    // from a control.
    output.addSlider (KX_Slider::barWithText);
    output.setLabelBounds (Bounds::output);
    output.setParamManager (paramManager, KXP.output);

    for (auto* s : {&tilt, &crossover, &depth, &recover, &link, &weight, &output})
        sliders.add (s);
}

void KX_Orvel_Main_Component::init()
{
    setWantsKeyboardFocus (true);
    setUpSliders();

    const std::pair<KX_Button*, KX_Orvel_Assets::AssetPtr> buttonAssets[] = {
        {&activeButton, assets.buttonActive},
        {&lrButton, assets.buttonLr},
        {&msButton, assets.buttonMs},
        {&focusLfButton, assets.buttonFocusListenLf},
        {&focusHfButton, assets.buttonFocusListenHf},
    };
    // Parallel to buttonAssets by index. The L/R and M/S buttons share ch_mode and both focus
    // buttons share focus_listen, so buttonClicked tells them apart by pointer.
    const int buttonParams[] = {KXP.active, KXP.ch_mode, KXP.ch_mode, KXP.focus_listen, KXP.focus_listen};
    for (size_t i = 0; i < std::size (buttonAssets); ++i)
    {
        auto* b = buttonAssets[i].first;
        b->setAsset (buttonAssets[i].second);
        b->setParamIndex (buttonParams[i], -1);
        buttons.add (b);
    }

    // The caption is a child of this panel, not of a control, so setScale and showChannelMode
    // drive it here.
    if (assets.chLinkWeightText != nullptr)
        addAndMakeVisible (*assets.chLinkWeightText);

    // Flattens every part of every KX_Slider into subSliders, the list used for listening, naming
    // and uiStateChanged's value updates.
    for (auto* s : sliders)
        for (const auto& d : s->getSliders())
            subSliders.add (d.slider);

    for (auto* sub : subSliders)
    {
        sub->addListener (this);
        addAndMakeVisible (sub);
        if (auto* p = sub->getParameter())
            sub->setName (p->getName());
    }
    for (auto* b : buttons)
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    // Starts in the L/R layout until the ch_mode parameter reports otherwise.
    showChannelMode (0);

    for (auto* m : {&meterTop, &meterBottom})
    {
        m->setOrientation (KX_BarMeter::rightToLeft);
        addAndMakeVisible (m);
    }

    assignHelpTexts();

    // An Alt-click on a knob or bar starts a drag instead of resetting it.
    for (auto* s : sliders)
        for (const auto& d : s->getSliders())
            if (d.type == KX_Slider::rotary || d.type == KX_Slider::bar)
                d.slider->altClickLock = true;

    // Shortcuts get the parameter manager and processor stored by setEditorRefs.
    shortcuts.setReferences (paramManager, processor);
    shortcuts.createDefaultBindings();

    startTimerHz (timerHz);
}

void KX_Orvel_Main_Component::assignHelpTexts()
{
    const HelpEntry entries[] = {
        {"Tilt",
         "Shapes the spectral balance of what the limiter sees. Positive values increase limiting on high "
         "frequencies, negative values shift the focus toward low frequencies.",
         "tilt_down", "tilt_up"},
        {"Crossover",
         "Sets the crossover frequency that splits the signal into a low and high band using a linear-phase filter. "
         "Only the high band is processed by the limiter.",
         "crossover_down", "crossover_up"},
        {"Depth",
         "Controls the intensity of the limiting process. At 0, the limiter is inactive. Higher values result in "
         "stronger limiting of the high-frequency band.",
         "depth_down", "depth_up"},
        {"Recover",
         "Ensures that Orvel only affects the dynamics of your high frequencies, preserving the tonal balance you've "
         "carefully crafted.\n\nAt 0%, no correction. At 100%, full spectral balance restoration.\n\nLower values "
         "allow the limiter to naturally soften the high end for a warmer character. Values above 100% push the "
         "spectral balance further, adding a silky quality to the high frequencies that conventional EQ cannot "
         "achieve.",
         "recover_down", "recover_up"},
        {"Link L/R",
         "Determines how much left and right channels influence each other during limiting. At 0%, independent. At "
         "100%, identical gain reduction on both channels.",
         "", ""},
        {"Weight M/S",
         "Controls the relative weighting between Mid and Side processing in M/S mode. Positive values emphasize Mid "
         "limiting, negative values emphasize Side limiting.",
         "", ""},
        {"Output",
         "Adjusts the final output gain after all processing. Use this to compensate for any level changes "
         "introduced by the limiting.",
         "output_down", "output_up"},
        {"Active", "Enables or disables the Orvel processor. When disabled, the signal passes through unprocessed.",
         "active", ""},
        {"Channel Mode L/R",
         "Processes Left and Right channels. Use **Link** to control how much the channels influence each other.", "",
         ""},
        {"Channel Mode M/S",
         "Processes Mid (center) and Side (stereo) components. Use **Weight** to balance between Mid and Side "
         "limiting.",
         "", ""},
        {"Focus Listen LF", "Solos the low-frequency band below the crossover.", "focus_lf", ""},
        {"Focus Listen HF", "Solos the high-frequency band being processed by the limiter.", "focus_hf", ""},
    };
    // Same order as entries, twelve each. The loop runs over entries, so a new entry needs its
    // provider at the same index.
    KX_HelpProvider* providers[] = {&tilt,   &crossover,    &depth,    &recover,  &link,          &weight,
                                    &output, &activeButton, &lrButton, &msButton, &focusLfButton, &focusHfButton};
    for (size_t i = 0; i < std::size (entries); ++i)
        assign (*providers[i], entries[i]);
}

// Only layout and button state change here; meter colours follow in updateThemeColors, which
// uiStateChanged calls right after.
void KX_Orvel_Main_Component::showChannelMode (int mode)
{
    channelMode = mode;
    const bool lr = mode == 0;
    link.setVisible (lr);
    weight.setVisible (! lr);
    lrButton.setValue (lr ? 1.0f : 0.0f);
    msButton.setValue (lr ? 0.0f : 1.0f);
    if (assets.chLinkWeightText != nullptr)
        assets.chLinkWeightText->setStack (lr ? 0 : 1);
}

void KX_Orvel_Main_Component::cleanup()
{
    // Clearing the pointers makes buttonClicked, uiStateChanged and the timer callback return
    // early from now on.
    stopTimer();
    if (uiState != nullptr)
        uiState->removeListener (this);
    uiState = nullptr;
    paramManager = nullptr;
    processor = nullptr;
}

//==============================================================================
void KX_Orvel_Main_Component::setScale (float newScale)
{
    // Meters are not scaled here; resized positions them from scale.
    KX_Geometry::setScale (newScale);
    for (auto* s : sliders)
        s->setScale (newScale);
    for (auto* b : buttons)
        b->setScale (newScale);
    if (assets.chLinkWeightText != nullptr)
        assets.chLinkWeightText->setScale (newScale);
}

void KX_Orvel_Main_Component::resized()
{
    // Design units are mapped at half the scale, with a non-positive scale read as 1. At scale 1,
    // meter_top (1085.1, 111.597, 424.6, 20) becomes 543, 56, 212, 10 after rounding.
    const float f = (scale > 0.0f ? scale : 1.0f) * 0.5f;
    const auto place = [f] (KX_BarMeter& m, juce::Rectangle<float> r)
    {
        m.setBounds (roundHalfEven (r.getX() * f), roundHalfEven (r.getY() * f), roundHalfEven (r.getWidth() * f),
                     roundHalfEven (r.getHeight() * f));
    };
    place (meterTop, Bounds::meter_top);
    place (meterBottom, Bounds::meter_bottom);
    renderSvgBackground();
}

void KX_Orvel_Main_Component::renderSvgBackground()
{
    // Skips an empty component. The drawable is parsed once and kept, while the cached image is
    // dropped so the next paint rebuilds it at the new size.
    if (getWidth() < 1 || getHeight() < 1)
        return;
    if (background == nullptr)
        background = juce::Drawable::createFromImageData (BinaryData::layer_1_bg_svg, BinaryData::layer_1_bg_svgSize);
    backgroundCache = juce::Image();
    repaint();
}

void KX_Orvel_Main_Component::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    if (background == nullptr || w <= 0 || h <= 0)
        return;

    // The cache is rendered at physical resolution: an 853 x 160 component at scale factor 2 gets
    // a 1706 x 320 image, with ceil covering fractional sizes. It is rebuilt only when that pixel
    // size changes.
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int iw = (int) std::ceil ((float) w * s), ih = (int) std::ceil ((float) h * s);
    if (! backgroundCache.isValid() || backgroundCache.getWidth() != iw || backgroundCache.getHeight() != ih)
    {
        juce::Image image (juce::Image::ARGB, iw, ih, true);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (s));
        background->drawWithin (ig, {0.0f, 0.0f, (float) w, (float) h}, juce::RectanglePlacement::stretchToFit, 1.0f);
        backgroundCache = image;
    }
    // Drawing the image stretched into the logical bounds maps it back to one image pixel per
    // physical pixel.
    g.drawImage (backgroundCache, {0.0f, 0.0f, (float) w, (float) h}, juce::RectanglePlacement::stretchToFit);
}

void KX_Orvel_Main_Component::paintOverChildren (juce::Graphics& g)
{
    if (! isFocusOutlineShown())
        return;
    g.setColour (COLORS.getColour (0).withAlpha (outlineAlpha));
    g.drawRect (getLocalBounds().toFloat(), outlineThickness);
}

void KX_Orvel_Main_Component::updateThemeColors()
{
    // The meter colours follow the channel-mode buttons: slots 18 and 21 in L/R, 23 and 25 in M/S.
    const bool lr = channelMode == 0;
    meterTop.setColor (COLORS.getColour (lr ? lrTopSlot : msTopSlot));
    meterBottom.setColor (COLORS.getColour (lr ? lrBottomSlot : msBottomSlot));
    repaint();
}

//==============================================================================
void KX_Orvel_Main_Component::buttonClicked (juce::Button* b)
{
    // Clicks are ignored until setEditorRefs has run, and again after cleanup.
    if (paramManager == nullptr || processor == nullptr)
        return;
    auto& params = paramManager->getParamManager();
    // Writes a logical value, converted to the parameter's normalized range, and notifies the
    // host.
    const auto write = [&] (int index, double logical)
    { processor->setParameterNotifyingHost (index, params[index]->logicalToNormalized (logical)); };

    if (b == &lrButton)
        write (KXP.ch_mode, 0);
    else if (b == &msButton)
        write (KXP.ch_mode, 1);
    else if (b == &focusLfButton || b == &focusHfButton)
    {
        // Toggles the clicked band, where band is 1 for LF and 2 for HF. With focus_listen at 1,
        // an HF click writes 2 and an LF click writes 0.
        const int v = (int) params[KXP.focus_listen]->getValue();
        const int band = b == &focusLfButton ? 1 : 2;
        write (KXP.focus_listen, v == band ? 0 : band);
    }
    else if (b == &activeButton)
        write (KXP.active, activeButton.toggleState());
    else if (auto* kb = dynamic_cast<KX_Button*> (b); kb != nullptr && buttons.contains (kb))
        processor->setParameterNotifyingHost (kb->getParamIndex(), (float) kb->toggleState());
}

void KX_Orvel_Main_Component::uiStateChanged (int index, double, unsigned int)
{
    if (paramManager == nullptr)
        return;
    auto& params = paramManager->getParamManager();
    auto* p = params[index];
    const auto v = (float) p->getValue();
    const auto n = (double) p->getNormalizedValue();

    if (index == KXP.active || index == KXP.focus_listen)
    {
        const int a = (int) params[KXP.active]->getValue();
        const int f = (int) params[KXP.focus_listen]->getValue();
        // Controls dim only when the processor is inactive and no band is soloed; active 0 with
        // focus_listen 1 stays undimmed.
        const bool dim = a == 0 && f == 0;
        for (auto* s : sliders)
            s->setBypass (dim, bypassFadeMs);
        for (auto* btn : buttons)
            btn->setBypass (dim, bypassFadeMs);
        activeButton.setValue ((float) a);
        focusLfButton.setValue (f == 1 ? 1.0f : 0.0f);
        focusHfButton.setValue (f == 2 ? 1.0f : 0.0f);
    }

    if (index == KXP.ch_mode)
    {
        // A channel-mode change also switches the meter colours.
        showChannelMode ((int) v);
        updateThemeColors();
    }
    else if (index != KXP.focus_listen)
    {
        // Other parameters update any button bound to them. focus_listen is left out because both
        // focus buttons were already set above from their bands.
        for (auto* btn : buttons)
            if (btn->getParamIndex() == index)
                btn->setValue (v);
    }

    // Each sub-slider on this parameter takes the snapped normalized value with
    // dontSendNotification, so its listeners are not called for this change.
    for (auto* sub : subSliders)
        if (sub->getParameterIndex() == index)
            sub->setValue (sub->snapValue (n, juce::Slider::notDragging), juce::dontSendNotification);
}

void KX_Orvel_Main_Component::timerCallbackDerived()
{
    if (paramManager == nullptr || processor == nullptr)
        return;
    auto* bridge = processor->getBridge();
    // Returns when the processor has no bridge or no data is read, leaving the meters at their
    // last values.
    if (bridge == nullptr || ! bridge->readData (meterData))
        return;
    // Needs at least two channels with one value each; the first value of each channel feeds the
    // top and bottom meter.
    if (meterData.size() < 2 || meterData[0].n_elem < 1 || meterData[1].n_elem < 1)
        return;

    // Readings are divided by fullScaleReductionDb, so a reading equal to it gives 1.0 and half of
    // it gives 0.5.
    lastTop = (float) meterData[0][0] / fullScaleReductionDb;
    lastBottom = (float) meterData[1][0] / fullScaleReductionDb;
    meterTop.setValue (lastTop);
    meterBottom.setValue (lastBottom);
}

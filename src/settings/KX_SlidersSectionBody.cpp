/*
 * A settings section for mouse dragging: Velocity/Linear radio buttons, a 1–200% sensitivity bar
 * and a swap toggle. The constructor shows the values from the processor's global parameters and
 * from the "sliderIncrement" config entry before connecting any handler. Each change writes its
 * value back, then passes all three current settings to the editor through updateSliderMode, then
 * saves. A failed save becomes an editor alert. The sensitivity save goes through sensitivitySaves
 * instead of being called directly.
 */
#include "settings/KX_SlidersSectionBody.h"

#include "processor/QuillonAudioProcessor.h"
#include "settings/KX_Fonts.h"
#include "settings/KX_SettingsEditor.h"
#include "settings/KX_SettingsStyle.h"

namespace
{
// The value the bar returns to on an Alt double-click.
constexpr double defaultSensitivity = 100.0;
// The swap choice lives in the config store as "1" or "0", apart from the global parameters.
const char* const incrementSection = "sliderIncrement";
const char* const incrementKey = "mode";
} // namespace

KX_SlidersSectionBody::KX_SlidersSectionBody (KX_SettingsLF* lookAndFeel, QuillonAudioProcessor* processorIn,
                                              KX_SettingsEditor* editorIn)
    : settingsLookAndFeel (lookAndFeel), processor (processorIn), editor (editorIn)
{
    kx_prepareHeading (*this, dragHeading, "Continuous Drag", settingsLookAndFeel);
    kx_prepareHeading (*this, sensitivityHeading, "Drag Sensitivity", settingsLookAndFeel);
    kx_prepareHeading (*this, mouseHeading, "Mouse Configuration", settingsLookAndFeel);

    velocityButton.setButtonText ("Velocity");
    velocityButton.setTooltip ("Velocity: Control movement depends on mouse speed.");
    linearButton.setButtonText ("Linear");
    linearButton.setTooltip ("Linear: Control movement proportional to mouse movement.");
    for (auto* b : {&velocityButton, &linearButton})
    {
        b->setLookAndFeel (settingsLookAndFeel);
        // In a radio group, clicking one button switches the other off with a notification.
        b->setRadioGroupId (radioGroup, juce::sendNotification);
        // The toggle turned off by the other's click sends a click of its own; the choice is the
        // one that came on, saved and told once.
        b->onClick = [this, b]
        {
            if (b->getToggleState())
                dragModeClicked();
        };
        addAndMakeVisible (*b);
    }

    sensitivity.setLookAndFeel (settingsLookAndFeel);
    sensitivity.setSliderStyle (juce::Slider::LinearBarVertical);
    sensitivity.setRange (1.0, 200.0, 1.0);
    // An Alt double-click resets the bar to 100%.
    sensitivity.setDoubleClickReturnValue (true, defaultSensitivity, juce::ModifierKeys::altModifier);
    sensitivity.setTextValueSuffix ("%");
    sensitivity.setTooltip ("Linear mode mouse sensitivity.");
    addAndMakeVisible (sensitivity);

    swapDescription.setText ("By default, left click drags continuously while right click steps to snap values. "
                             "Enable swap to invert this.",
                             juce::dontSendNotification);
    swapDescription.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (swapDescription);

    swapButton.setButtonText ("Swap continuous / stepped buttons");
    swapButton.setLookAndFeel (settingsLookAndFeel);
    swapButton.setClickingTogglesState (true);
    addAndMakeVisible (swapButton);

    // Without a processor, both drag buttons stay off and the other controls keep their initial
    // values. shared and setShared dereference the processor with no check, and here they are
    // reached only inside this test.
    if (processor != nullptr)
    {
        const int mode = shared (QuillonAudioProcessor::sliderMode);
        velocityButton.setToggleState (mode == 0, juce::dontSendNotification);
        linearButton.setToggleState (mode == 1, juce::dontSendNotification);
        sensitivity.setValue (shared (QuillonAudioProcessor::mouseSensitivity), juce::dontSendNotification);
        juce::String stored;
        // A missing key leaves stored empty, which shows swap off.
        processor->getUberParamManager().getConfigValue (incrementSection, incrementKey, stored);
        swapButton.setToggleState (stored == "1", juce::dontSendNotification);
    }

    // Connected after the values are shown, so showing them changes nothing.
    sensitivity.onValueChange = [this] { sensitivityChanged(); };
    // Failures reported by the save helper take the same alert path as the other controls.
    sensitivitySaves.attach (sensitivity, [this] (const juce::Result& failure) { tellIfNotSaved (failure); });
    swapButton.onClick = [this] { swapClicked(); };
}

KX_SlidersSectionBody::~KX_SlidersSectionBody()
{
    // Every child is detached from the dialog's look-and-feel before it is destroyed.
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

int KX_SlidersSectionBody::shared (int index) const
{
    return processor->getGlobalParams()[index]->getValueInt();
}

void KX_SlidersSectionBody::setShared (int index, int value)
{
    auto* entry = processor->getGlobalParams()[index];
    // The logical integer is converted to the parameter's normalized form before it is set.
    entry->setNormalizedValue (entry->logicalToNormalized ((double) value), true, 0xffff);
}

void KX_SlidersSectionBody::dragModeClicked()
{
    if (! canAct())
        return;
    // 1 means Linear and 0 means Velocity, the same mapping the constructor reads.
    const int mode = linearButton.getToggleState() ? 1 : 0;
    setShared (QuillonAudioProcessor::sliderMode, mode);
    // The editor always receives all three settings, so the two not being changed are read back
    // from the shared state.
    editor->updateSliderMode (mode, shared (QuillonAudioProcessor::mouseSensitivity), swapState());
    // The save runs after the editor is updated; a failure only raises an alert.
    tellIfNotSaved (processor->getGlobalParams().saveConfig());
}

void KX_SlidersSectionBody::sensitivityChanged()
{
    if (! canAct())
        return;
    const int s = (int) sensitivity.getValue();
    setShared (QuillonAudioProcessor::mouseSensitivity, s);
    editor->updateSliderMode (shared (QuillonAudioProcessor::sliderMode), s, swapState());
    // The save is handed to sensitivitySaves as a callable rather than run here.
    sensitivitySaves.changed ([this] { return processor->getGlobalParams().saveConfig(); });
}

void KX_SlidersSectionBody::swapClicked()
{
    if (! canAct())
        return;
    const auto saved =
        processor->getUberParamManager().setConfigValue (incrementSection, incrementKey, swapState() == 1 ? "1" : "0");
    editor->updateSliderMode (shared (QuillonAudioProcessor::sliderMode),
                              shared (QuillonAudioProcessor::mouseSensitivity), swapState());
    tellIfNotSaved (saved);
}

void KX_SlidersSectionBody::tellIfNotSaved (const juce::Result& saved)
{
    // Without an editor, failures are dropped.
    if (saved.failed() && editor != nullptr)
        editor->showAlert (ProductAlert::settingNotSaved (saved, this));
}

void KX_SlidersSectionBody::setTheme (const KX_SettingsTheme& t)
{
    theme = t;
    // Fonts follow the look-and-feel's scale, so the theme must be set again for a new scale to
    // show.
    const float s = kx_scaleOf (settingsLookAndFeel);
    for (auto* heading : {&dragHeading, &sensitivityHeading, &mouseHeading})
        kx_themeLabel (*heading, theme, s);
    // The description uses the dimmer label colour and a 12 × scale regular font.
    swapDescription.setColour (juce::Label::textColourId, theme.label);
    swapDescription.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    swapDescription.setFont (KX_Fonts::getRegular (12.0f * s));
    for (auto* b : {&velocityButton, &linearButton, &swapButton})
        kx_themeToggle (*b, theme);
    sensitivity.setColour (juce::Slider::backgroundColourId, theme.panel);
    sensitivity.setColour (juce::Slider::trackColourId, theme.accent);
    sensitivity.setColour (juce::Slider::thumbColourId, theme.accent);
    sensitivity.setColour (juce::Slider::textBoxTextColourId, theme.text);
    sensitivity.setColour (juce::Slider::textBoxBackgroundColourId, theme.panel);
    sensitivity.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    repaint();
}

void KX_SlidersSectionBody::resized()
{
    const float s = kx_scaleOf (settingsLookAndFeel);
    // A top-down stack: at s = 1 the rows are 22 pixels high with 10-pixel gaps, and the whole
    // stack is 213 pixels tall.
    const int row = (int) (22.0f * s);
    const int gap = (int) (10.0f * s);
    auto area = getLocalBounds();
    dragHeading.setBounds (area.removeFromTop (row));
    area.removeFromTop (gap);
    auto buttonRow = area.removeFromTop (row);
    const int w = buttonRow.getWidth();
    const int v = juce::jmin ((int) (100.0f * s), w);
    // Both widths are clamped so a narrow row stays non-negative. At w = 150 and s = 1, Velocity
    // gets 100, the gap 4 and Linear min(100, 46) = 46.
    const int g = juce::jmin ((int) (4.0f * s), w - v);
    velocityButton.setBounds (buttonRow.removeFromLeft (v));
    buttonRow.removeFromLeft (g);
    linearButton.setBounds (buttonRow.removeFromLeft (juce::jmin ((int) (100.0f * s), w - v - g)));
    area.removeFromTop (gap);
    sensitivityHeading.setBounds (area.removeFromTop (row));
    area.removeFromTop (gap / 2);
    // The bar keeps a fixed width of 80 × scale whatever the section's width.
    sensitivity.setBounds (area.removeFromTop ((int) (24.0f * s)).withWidth (juce::jmax (0, (int) (80.0f * s))));
    area.removeFromTop (gap);
    mouseHeading.setBounds (area.removeFromTop (row));
    area.removeFromTop (gap / 2);
    swapDescription.setBounds (area.removeFromTop ((int) (34.0f * s)));
    area.removeFromTop (gap / 2);
    swapButton.setBounds (area.removeFromTop (row));
}

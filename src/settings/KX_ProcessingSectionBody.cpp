/*
 * Builds the processing section: a heading, a read-only text showing latency and sample rate, and
 * a toggle for highest-quality rendering. The toggle sets the processor first and then stores
 * "yes" or "no" under rendering/always_highest_quality, alerting through the editor when storing
 * fails. The text is written at construction and again on each refreshText call.
 */
#include "settings/KX_ProcessingSectionBody.h"

#include "processor/QuillonAudioProcessor.h"
#include "settings/KX_SettingsEditor.h"
#include "settings/KX_SettingsStyle.h"

KX_ProcessingSectionBody::KX_ProcessingSectionBody (KX_SettingsLF* lookAndFeel, QuillonAudioProcessor* processorIn,
                                                    KX_SettingsEditor* editorIn)
    : processor (processorIn), editor (editorIn), settingsLookAndFeel (lookAndFeel)
{
    kx_prepareHeading (*this, title, "Processing", settingsLookAndFeel);

    kx_prepareStatusText (*this, info, settingsLookAndFeel);

    highestQuality.setButtonText ("Highest quality rendering");
    highestQuality.setLookAndFeel (settingsLookAndFeel);
    // The toggle starts from the processor's current flag; without a processor it starts off.
    highestQuality.setToggleState (processor != nullptr && processor->isAlwaysHighestQuality(),
                                   juce::dontSendNotification);
    highestQuality.onClick = [this]
    {
        if (processor == nullptr)
            return;
        const bool on = highestQuality.getToggleState();
        // The processor is switched before the value is stored, so a failed save still leaves the
        // processor switched.
        processor->setAlwaysHighestQuality (on);
        const auto saved =
            processor->getUberParamManager().setConfigValue ("rendering", "always_highest_quality", on ? "yes" : "no");
        if (saved.failed() && editor != nullptr)
            editor->showAlert (ProductAlert::settingNotSaved (saved, this));
    };
    addAndMakeVisible (highestQuality);

    refreshText();
    setTheme ({});
    resized();
    repaint();
}

KX_ProcessingSectionBody::~KX_ProcessingSectionBody()
{
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void KX_ProcessingSectionBody::refreshText()
{
    if (processor == nullptr)
        return;
    const int latency = processor->getLatencySamples();
    const double rate = processor->getStoredSampleRate();
    // A rate of zero or below gives 0 ms instead of a division by it; for example, 512 samples at
    // 48000 Hz shows as 10.667 ms.
    const double ms = rate > 0.0 ? (double) latency * 1000.0 / rate : 0.0;
    const auto text = "Plugin Latency: " + juce::String (latency) + " samples (" + juce::String (ms, 3) + " ms)\n" +
                      "I/O Sample-Rate: " + juce::String (rate) + " Hz";
    info.setText (text, false);
    const float s = kx_scaleOf (settingsLookAndFeel);
    // The font is reapplied to all the text at the current scale on every refresh.
    info.applyFontToAllText (juce::Font (13.0f * s), true);
}

void KX_ProcessingSectionBody::setTheme (const KX_SettingsTheme& t)
{
    theme = t;
    const float s = kx_scaleOf (settingsLookAndFeel);
    kx_themeLabel (title, theme, s);
    kx_themeTextEditor (info, theme, s);
    kx_themeToggle (highestQuality, theme);
    repaint();
}

void KX_ProcessingSectionBody::resized()
{
    const float s = kx_scaleOf (settingsLookAndFeel);
    const int R = (int) (22.0f * s);
    // g is half of the scaled 8 px gap: at s = 2 it is 16 / 2 = 8.
    const int g = (int) (8.0f * s) / 2;
    auto area = getLocalBounds();
    title.setBounds (area.removeFromTop (R));
    area.removeFromTop (g);
    info.setBounds (area.removeFromTop ((int) (36.0f * s)));
    area.removeFromTop (g);
    highestQuality.setBounds (area.removeFromTop (R));
}

#pragma once

#include "settings/KX_SettingsLF.h"
#include "settings/KX_StaticTextEditor.h"

class KX_SettingsEditor;
class QuillonAudioProcessor;

/** The "Processing" section: the processor's latency and sample rate, and the switch that makes
    offline rendering always use the highest quality. Message thread only; reads and writes the
    processor's values without its lock. */
class KX_ProcessingSectionBody : public juce::Component
{
public:
    /** `processor` may be null: the text then stays empty and the switch stores nothing. The
        editor (may be null) is told when the switch could not be stored. */
    KX_ProcessingSectionBody (KX_SettingsLF* lookAndFeel, QuillonAudioProcessor* processor,
                              KX_SettingsEditor* editor = nullptr);
    ~KX_ProcessingSectionBody() override;

    /** Writes the latency and rate text from the processor's current values. */
    void refreshText();
    void setTheme (const KX_SettingsTheme& t);
    const KX_SettingsTheme& getTheme() const noexcept { return theme; }
    void resized() override;

    KX_StaticTextEditor& getInfo() noexcept { return info; }
    juce::ToggleButton& getHighestQualityToggle() noexcept { return highestQuality; }

private:
    QuillonAudioProcessor* processor = nullptr;
    KX_SettingsEditor* editor = nullptr;
    KX_SettingsLF* settingsLookAndFeel = nullptr;
    juce::Label title;
    KX_StaticTextEditor info;
    juce::ToggleButton highestQuality;
    KX_SettingsTheme theme;
};

#pragma once

#include "settings/KX_SettingsLF.h"

class KX_SettingsEditor;

/** The "Drawing" section: the editor's UI scale as four radio buttons (100 %, 125 %, 150 %,
    200 %). A click rescales the editor, which rescales the dialog. Message thread only. */
class KX_DrawingSectionBody : public juce::Component
{
public:
    /** `editor` may be null (the buttons then change only their look). */
    KX_DrawingSectionBody (KX_SettingsLF* lookAndFeel, KX_SettingsEditor* editor, float uiScale);
    ~KX_DrawingSectionBody() override;

    /** Shows which of the four steps the scale v belongs to; exactly one is on. */
    void setUiScale (float v);
    void setTheme (const KX_SettingsTheme& t);
    const KX_SettingsTheme& getTheme() const noexcept { return theme; }
    void resized() override;

    juce::ToggleButton& getScaleButton (int index) { return *buttons[(size_t) index]; }

    static constexpr int radioGroup = 22;

private:
    KX_SettingsEditor* editor = nullptr;
    float uiScale = 1.0f;
    KX_SettingsLF* settingsLookAndFeel = nullptr;
    juce::Label title;
    juce::ToggleButton scale100, scale125, scale150, scale200;
    std::array<juce::ToggleButton*, 4> buttons{&scale100, &scale125, &scale150, &scale200};
    KX_SettingsTheme theme;
};

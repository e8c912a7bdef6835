#pragma once

#include "editor/SliderSave.h"

#include "settings/KX_SettingsLF.h"

class KX_SettingsEditor;
class QuillonAudioProcessor;

/** The "Sliders" section: drag mode (Velocity or Linear) and drag sensitivity, shared by every
    product of the maker through "global.conf", and the swap of continuous and stepped dragging,
    a setting of the product. Each change goes to the editor's sliders at once. Reads the
    settings once, at construction. Message thread only. */
class KX_SlidersSectionBody : public juce::Component
{
public:
    /** `processor` or `editor` may be null; every handler then does nothing. */
    KX_SlidersSectionBody (KX_SettingsLF* lookAndFeel, QuillonAudioProcessor* processor, KX_SettingsEditor* editor);
    ~KX_SlidersSectionBody() override;

    void setTheme (const KX_SettingsTheme& t);
    const KX_SettingsTheme& getTheme() const noexcept { return theme; }
    void resized() override;

    juce::ToggleButton& getVelocityButton() noexcept { return velocityButton; }
    juce::ToggleButton& getLinearButton() noexcept { return linearButton; }
    juce::Slider& getSensitivitySlider() noexcept { return sensitivity; }
    juce::ToggleButton& getSwapButton() noexcept { return swapButton; }

    static constexpr int radioGroup = 1;

private:
    bool canAct() const { return processor != nullptr && editor != nullptr; }
    /** Sets a shared setting, marking it changed for every reader. */
    void setShared (int index, int value);
    int shared (int index) const;
    int swapState() const { return swapButton.getToggleState() ? 1 : 0; }
    void dragModeClicked();
    void sensitivityChanged();
    void tellIfNotSaved (const juce::Result& saved);
    void swapClicked();

    KX_SettingsLF* settingsLookAndFeel = nullptr;
    QuillonAudioProcessor* processor = nullptr;
    KX_SettingsEditor* editor = nullptr;
    juce::Label dragHeading;
    juce::ToggleButton velocityButton, linearButton;
    juce::Label sensitivityHeading;
    juce::Slider sensitivity;
    /** The sensitivity is saved once per drag. */
    SliderSave sensitivitySaves;
    juce::Label mouseHeading;
    juce::Label swapDescription;
    juce::ToggleButton swapButton;
    KX_SettingsTheme theme;
};

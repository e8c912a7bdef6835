#pragma once

#include "settings/KX_InstructionsText.h"
#include "settings/KX_SettingsLF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The "About" section: the maker's logo, the product name and two link buttons, then the
    release, version, build date, plug-in format, credits and rights notice. It sizes itself:
    its height follows its text at the current scale. Message thread only. */
class KX_AboutSectionBody : public juce::Component
{
public:
    /** `logoData` may be null or unreadable (no logo is drawn); an empty address leaves its
        button inert. */
    KX_AboutSectionBody (KX_SettingsLF* lookAndFeel, const juce::String& productName, const void* logoData,
                         int logoSize, const juce::String& websiteAddress, const juce::String& socialAddress,
                         const juce::String& credits, juce::AudioProcessor::WrapperType wrapperType);
    ~KX_AboutSectionBody() override;

    /** Composes the release, version, build, format, credits and rights lines. */
    void setInfoText (const juce::String& credits);
    void setTheme (const KX_SettingsTheme& theme);
    /** Re-applies fonts and sizes the section for the dialog scale. */
    void setScale (float scale);

    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::String& getInfoText() const noexcept { return infoText; }
    bool hasLogo() const noexcept { return logo != nullptr; }
    juce::Label& getProductLabel() noexcept { return productLabel; }
    juce::TextButton& getWebsiteButton() noexcept { return websiteButton; }
    juce::TextButton& getSocialButton() noexcept { return socialButton; }
    KX_InstructionsText& getInfo() noexcept { return info; }

    /** Opens an address; replaceable so tests launch nothing. */
    std::function<void (const juce::URL&)> launchUrl;

    static constexpr const char* rightsNotice = "Copyright (c) Kexmoor Digital. All rights reserved.";

private:
    void applyFontsAndColours();
    /** The height of the info text laid out in the regular face at width w, plus its margin. */
    int measureText (int width) const;

    juce::String infoText;
    std::unique_ptr<juce::Drawable> logo;
    juce::AudioProcessor::WrapperType wrapperType;
    KX_SettingsLF* lookAndFeel = nullptr;
    juce::Label productLabel;
    juce::TextButton websiteButton, socialButton;
    KX_InstructionsText info;
    KX_SettingsTheme theme;
};

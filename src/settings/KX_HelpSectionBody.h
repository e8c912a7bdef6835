#pragma once

#include "settings/KX_SettingsLF.h"

#include <functional>

/** The "Help" section: buttons that open the product's manual, video tutorial, bug report and
    support pages. A button without an address is neither shown nor laid out. Message thread
    only. */
class KX_HelpSectionBody : public juce::Component
{
public:
    KX_HelpSectionBody (KX_SettingsLF* lookAndFeel, const juce::String& manualUrl, const juce::String& videoUrl,
                        const juce::String& bugReportUrl, const juce::String& supportUrl);
    ~KX_HelpSectionBody() override;

    void setTheme (const KX_SettingsTheme& t);
    const KX_SettingsTheme& getTheme() const noexcept { return theme; }
    void resized() override;

    /** 0 manual, 1 video, 2 bug report, 3 support. */
    juce::TextButton& getButton (int index) { return *buttons[(size_t) index]; }

    /** Opens an address; replaceable so tests launch nothing. */
    std::function<void (const juce::URL&)> launchUrl;

private:
    KX_SettingsLF* settingsLookAndFeel = nullptr;
    juce::Label title;
    juce::TextButton manualButton, videoButton, bugReportButton, supportButton;
    std::array<juce::TextButton*, 4> buttons{&manualButton, &videoButton, &bugReportButton, &supportButton};
    KX_SettingsTheme theme;
};

#pragma once

#include "editor/ProductAddresses.h"
#include "editor/VersionLookup.h"
#include "settings/KX_SettingsLF.h"
#include "settings/KX_StaticTextEditor.h"

#include <functional>

class KX_SettingsEditor;
class QuillonAudioProcessor;

/** The "Updates" section: whether a newer version is known and when the maker's version
    service was last asked, a button to ask now, a button to the download page while an update
    is known, and the switch of the daily automatic lookup (shared through "global.conf"). The
    lookup itself is the editor's; the section starts it and polls the editor's answer and
    failure counters. Message thread only. */
class KX_UpdatesSectionBody : public juce::Component, private juce::Timer
{
public:
    /** `editor` or `processor` may be null. */
    KX_UpdatesSectionBody (KX_SettingsLF* lookAndFeel, KX_SettingsEditor* editor, QuillonAudioProcessor* processor);
    ~KX_UpdatesSectionBody() override;

    /** Words the stored result and enables the download button while an update is known. */
    void refreshUpdateText();
    void setTheme (const KX_SettingsTheme& t);
    const KX_SettingsTheme& getTheme() const noexcept { return theme; }
    void resized() override;

    KX_StaticTextEditor& getStatusText() noexcept { return statusText; }
    juce::TextButton& getCheckButton() noexcept { return checkButton; }
    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }
    juce::ToggleButton& getLookupToggle() noexcept { return lookupToggle; }
    bool isPolling() const { return isTimerRunning(); }

    /** Opens an address; replaceable so tests launch nothing. */
    std::function<void (const juce::URL&)> launchUrl;
    /** Where the current time comes from (milliseconds since 1970); replaceable for tests. */
    std::function<juce::int64()> currentTimeMillis;

    static constexpr int pollIntervalMs = 500;
    static constexpr const char* searchingText = "Searching...";
    static constexpr const char* failedText = VersionLookup::SEARCH_FAILED_TEXT;
    static constexpr const char* downloadAddress = ProductAddresses::productPage;

private:
    void timerCallback() override;
    void checkClicked();

    KX_SettingsLF* settingsLookAndFeel = nullptr;
    KX_SettingsEditor* editor = nullptr;
    QuillonAudioProcessor* processor = nullptr;
    juce::Label heading;
    KX_StaticTextEditor statusText;
    juce::TextButton checkButton, downloadButton;
    juce::Label lookupHeading;
    juce::ToggleButton lookupToggle;
    KX_SettingsTheme theme;
    // The editor's counters when the search started; only a later answer counts.
    int answersAtCheck = 0;
    int failuresAtCheck = 0;
};

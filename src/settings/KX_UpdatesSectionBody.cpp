/*
 * Builds the Updates section's controls and keeps its status text in step with the editor's
 * lookups. A check click snapshots the editor's lookup answer and failure counters, asks the
 * editor to look up, and starts a 500 ms timer. Each tick waits for the answer counter to move,
 * then stops and shows either the failure text or the stored result. refreshUpdateText words that
 * result from the version and time stored under one config section and from the editor's update
 * flag, and enables download only while an update is available.
 */
#include "settings/KX_UpdatesSectionBody.h"

#include "processor/QuillonAudioProcessor.h"
#include "settings/KX_Fonts.h"
#include "settings/KX_SettingsEditor.h"
#include "settings/KX_SettingsStyle.h"

namespace
{
// Config section holding the last lookup's "version" and "time" values that refreshUpdateText
// reads.
const char* const checkSection = "last_update_check";
} // namespace

// Both function members start with real behaviour; the download click and the "searched ago"
// wording go through them.
KX_UpdatesSectionBody::KX_UpdatesSectionBody (KX_SettingsLF* lookAndFeel, KX_SettingsEditor* editorIn,
                                              QuillonAudioProcessor* processorIn)
    : launchUrl (kx_openInBrowser), currentTimeMillis ([] { return juce::Time::currentTimeMillis(); }),
      settingsLookAndFeel (lookAndFeel), editor (editorIn), processor (processorIn)
{
    kx_prepareHeading (*this, heading, "Product Updates", settingsLookAndFeel);
    kx_prepareHeading (*this, lookupHeading, "Automatic Lookups", settingsLookAndFeel);

    kx_prepareStatusText (*this, statusText, settingsLookAndFeel);

    checkButton.setButtonText ("Check for updates");
    checkButton.setLookAndFeel (settingsLookAndFeel);
    checkButton.onClick = [this] { checkClicked(); };
    addAndMakeVisible (checkButton);

    downloadButton.setButtonText ("Download latest version");
    downloadButton.setLookAndFeel (settingsLookAndFeel);
    // Stays disabled until refreshUpdateText finds an update available.
    downloadButton.setEnabled (false);
    downloadButton.onClick = [this]
    {
        // An empty std::function would throw when called, so a cleared launchUrl makes the click
        // do nothing.
        if (launchUrl)
            launchUrl (juce::URL (downloadAddress));
    };
    addAndMakeVisible (downloadButton);

    lookupToggle.setButtonText ("Check for updates (once per day)");
    lookupToggle.setLookAndFeel (settingsLookAndFeel);
    // Read without notification, so building the section does not run onClick and save; with no
    // processor the toggle starts off.
    lookupToggle.setToggleState (
        processor != nullptr && processor->getGlobalParams()[QuillonAudioProcessor::checkForUpdate]->getValueInt() != 0,
        juce::dontSendNotification);
    lookupToggle.onClick = [this]
    {
        if (processor == nullptr)
            return;
        auto* entry = processor->getGlobalParams()[QuillonAudioProcessor::checkForUpdate];
        // The toggle has already flipped when onClick runs, so its new state gives the logical 1
        // or 0, converted to the parameter's normalized range.
        entry->setNormalizedValue (entry->logicalToNormalized (lookupToggle.getToggleState() ? 1.0 : 0.0), true,
                                   0xffff);
        // Saves the global config at once; a failure is shown only when an editor exists to show
        // the alert.
        if (const auto saved = processor->getGlobalParams().saveConfig(); saved.failed() && editor != nullptr)
            editor->showAlert (ProductAlert::settingNotSaved (saved, this));
    };
    addAndMakeVisible (lookupToggle);

    // Shows whatever an earlier lookup stored, before any new check.
    refreshUpdateText();
}

KX_UpdatesSectionBody::~KX_UpdatesSectionBody()
{
    // Stops polling first so no tick runs during destruction, then clears the look-and-feel
    // pointer each child was given in the constructor.
    stopTimer();
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void KX_UpdatesSectionBody::checkClicked()
{
    if (editor == nullptr)
        return;
    statusText.setText (searchingText, false);
    // Snapshots are taken before the lookup starts, so only a later answer ends the poll; e.g.
    // with 3 answers at the click, polling stops once the count is no longer 3.
    answersAtCheck = editor->getLookupAnswerCount();
    failuresAtCheck = editor->getLookupFailureCount();
    editor->checkProductUpdateExists (true);
    // A repeated click restarts the timer with fresh snapshots.
    startTimer (pollIntervalMs);
}

void KX_UpdatesSectionBody::timerCallback()
{
    if (editor == nullptr)
    {
        stopTimer();
        return;
    }
    // There is no timeout: without an answer the timer keeps running.
    if (editor->getLookupAnswerCount() == answersAtCheck)
        return;
    stopTimer();
    // A moved failure counter means this lookup failed; otherwise the newly stored result is
    // reworded.
    if (editor->getLookupFailureCount() != failuresAtCheck)
    {
        statusText.setText (failedText, false);
        // The font is reapplied after setText at 13 points times the look-and-feel scale, e.g.
        // 19.5 at scale 1.5.
        statusText.applyFontToAllText (KX_Fonts::getRegular (13.0f * kx_scaleOf (settingsLookAndFeel)), true);
    }
    else
        refreshUpdateText();
}

void KX_UpdatesSectionBody::refreshUpdateText()
{
    // Without either pointer the status text keeps what it held.
    if (editor == nullptr || processor == nullptr)
        return;
    juce::String version, time;
    auto& store = processor->getUberParamManager();
    store.getConfigValue (checkSection, "version", version);
    store.getConfigValue (checkSection, "time", time);

    juce::String text;
    // Either value missing means no lookup result has been stored yet.
    if (version.isEmpty() || time.isEmpty())
    {
        text = "Haven't searched for updates yet.";
        downloadButton.setEnabled (false);
    }
    else if (editor->isUpdateAvailable())
    {
        text = "A product update is available!\nPlease download version " + version;
        downloadButton.setEnabled (true);
    }
    else
    {
        // The stored time is parsed as a 64-bit millisecond count and passed with the current time
        // to searchedAgoText.
        text = "Product is up to date.\n" +
               VersionLookup::searchedAgoText (currentTimeMillis(), time.getLargeIntValue(), false);
        downloadButton.setEnabled (false);
    }
    statusText.setText (text, false);
    const float s = kx_scaleOf (settingsLookAndFeel);
    statusText.applyFontToAllText (KX_Fonts::getRegular (13.0f * s), true);
}

void KX_UpdatesSectionBody::setTheme (const KX_SettingsTheme& t)
{
    theme = t;
    const float s = kx_scaleOf (settingsLookAndFeel);
    kx_themeLabel (heading, theme, s);
    kx_themeLabel (lookupHeading, theme, s);
    kx_themeTextEditor (statusText, theme, s);
    kx_themeTextButton (checkButton, theme);
    kx_themeTextButton (downloadButton, theme);
    kx_themeToggle (lookupToggle, theme);
    repaint();
    // Lays out again after restyling, since the row heights come from the same scale.
    resized();
    repaint();
}

void KX_UpdatesSectionBody::resized()
{
    // Stacks the children top to bottom: 22-unit rows, 8-unit gaps and a 40-unit status box, all
    // times the scale; e.g. at scale 2 a row is 44, a gap 16 and a half gap 8. Space below the
    // toggle stays empty.
    const float s = kx_scaleOf (settingsLookAndFeel);
    const int row = (int) (22.0f * s);
    const int gap = (int) (8.0f * s);
    auto area = getLocalBounds();
    heading.setBounds (area.removeFromTop (row));
    area.removeFromTop (gap);
    statusText.setBounds (area.removeFromTop ((int) (40.0f * s)));
    area.removeFromTop (gap);
    checkButton.setBounds (area.removeFromTop (row));
    area.removeFromTop (gap / 2);
    downloadButton.setBounds (area.removeFromTop (row));
    area.removeFromTop (gap);
    lookupHeading.setBounds (area.removeFromTop (row));
    area.removeFromTop (gap / 2);
    lookupToggle.setBounds (area.removeFromTop (row));
}

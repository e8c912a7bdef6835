/*
 * Runs the editor's dialog, banner and help-overlay slots. A menu id becomes a preset or settings
 * overlay shown in the one dialog slot. The actions that overlay posts come back through
 * actionListenerCallback, which carries them out against the parameter manager, the shared
 * settings and the configuration. createDialog deletes the open dialog first, and the banner and
 * help overlay are each replaced the same way, so there is at most one of each.
 * changeListenerCallback closes whichever of them asked to close. Failed preset and setting saves
 * reach the user through showAlert.
 */
#include "window/QuillonEditor.h"

#include "editor/ProductAddresses.h"
#include "overlays/AddUserPresetOverlay.h"
#include "overlays/CannotCreatePresetOverlay.h"
#include "overlays/DeleteUserPresetOverlay.h"
#include "overlays/EditInstanceNameOverlay.h"
#include "overlays/OverwriteDefaultPresetOverlay.h"
#include "overlays/OverwriteUserPresetOverlay.h"
#include "overlays/RevertDefaultPresetOverlay.h"
#include "overlays/SettingsOverlay.h"
#include "overlays/SharePresetOverlay.h"
#include "processor/QuillonAudioProcessor.h"

// Ids other than the seven handled return before the open dialog is touched. The current preset is
// read before the dialog opens but recorded after createDialog, because createDialog's
// deleteDialog resets dialogPresetIndex to −1.
void QuillonEditor::openPresetDialog (int id)
{
    auto& pm = processor.getParamManager();
    const int current = pm.getCurrentPreset();
    WindowOverlay* overlay = nullptr;
    switch (id)
    {
    case menuCreateUserPreset:
    {
        int slot = -1;
        {
            // The free-slot search reads the user preset files, so it holds the shared file guard,
            // which is released before any overlay is built.
            const juce::ScopedLock files (UberParamManager::file_guard);
            slot = pm.getFreeUserPreset (QuillonAudioProcessor::configFileName);
        }
        // −1 means every user slot is taken, so the user gets a notice instead of the name entry.
        // The slot found is not kept here.
        if (slot == -1)
            overlay = new CannotCreatePresetOverlay ("ALL USER PRESET SLOTS IN USE");
        else
            overlay = new AddUserPresetOverlay ("CREATE USER PRESET", uberParamManager);
        break;
    }
    case menuOverwriteUserPreset:
    {
        auto* o = new OverwriteUserPresetOverlay ("OVERWRITE USER PRESET", uberParamManager);
        o->reset (uberParamManager->getCurrentPresetName());
        overlay = o;
        break;
    }
    case menuDeleteUserPreset:
    {
        auto* o = new DeleteUserPresetOverlay ("DELETE USER PRESET");
        o->reset (current, uberParamManager->getCurrentPresetName());
        overlay = o;
        break;
    }
    case menuShareState:
    {
        auto* o = new SharePresetOverlay ("SHARE PRESET");
        o->reset (getStateLine());
        overlay = o;
        break;
    }
    case menuOverwriteDefault:
        overlay = new OverwriteDefaultPresetOverlay ("OVERWRITE DEFAULT PRESET");
        break;
    case menuRevertDefault:
        overlay = new RevertDefaultPresetOverlay ("REVERT DEFAULT PRESET");
        break;
    case menuRenameInstance:
        overlay = new EditInstanceNameOverlay ("RENAME INSTANCE", &processor);
        break;
    default:
        return;
    }
    // Not resizable and with an empty window state, so createDialog centres the window over the
    // editor.
    createDialog (overlay, false, {}, true);
    // The preset the question is about: a confirmation acts only while it is still current.
    dialogPresetIndex = current;
}

void QuillonEditor::openSettingsOverlay()
{
    // The increment mode is stored as text; "0" is used when none is stored, and text that is not
    // a number also reads as 0.
    const auto increment = readConfig ("sliderIncrement", "mode", "0").getIntValue();
    // A latency change the host has not been told about yet is the one the user will get.
    const int latency =
        processor.isLatencyChanged (false) ? processor.getReportedLatency() : processor.getLatencySamples();
    auto& shared = processor.getGlobalParams();
    auto* overlay = new SettingsOverlay ("SETTINGS", processor.wrapperType, uberParamManager, this);
    // The dialog gets the editor's clock and browser launch as they are at this moment.
    overlay->clock = clock;
    overlay->launchUrl = launchUrl;
    // The two update flags are stored as integers and passed as bools; scale is the UI scale
    // without the host's factor.
    overlay->reset (shared[QuillonAudioProcessor::sliderMode]->getValueInt(),
                    shared[QuillonAudioProcessor::mouseSensitivity]->getValueInt(), increment,
                    shared[QuillonAudioProcessor::checkForUpdate]->getValueInt() != 0,
                    shared[QuillonAudioProcessor::showUpdateNotifications]->getValueInt() != 0, scale, latency,
                    processor.getStoredSampleRate(), processor.isAlwaysHighestQuality());
    createDialog (overlay, false, {}, true);
}

// The old dialog is deleted before the null check, so a null overlay just closes the open one. The
// window is built at scale times host factor, e.g. 1.5 × 2 = 3, and only an empty windowState
// centres it over the editor.
void QuillonEditor::createDialog (WindowOverlay* overlay, bool resizable, juce::String windowState, bool modal)
{
    deleteDialog();
    if (overlay == nullptr)
        return;
    dialogOverlay = overlay;
    dialog = std::make_unique<QLNDialog> (overlay->getTitle(), *overlay, scale * hostScaleFactor, resizable,
                                          windowState, modal, this);
    if (windowState.isEmpty())
        dialog->centreAroundComponent (this, dialog->getWidth(), dialog->getHeight());
    // The editor hears the overlay's close requests and actions and the window's own close.
    overlay->addChangeListener (this);
    overlay->addActionListener (this);
    dialog->addListener (this);
}

void QuillonEditor::deleteDialog()
{
    // The window owns the overlay; messages the overlay had posted die with it.
    dialog.reset();
    // Cleared so that late actions find no overlay to read and no preset to act on.
    dialogOverlay = nullptr;
    dialogPresetIndex = -1;
}

void QuillonEditor::qlnDialogClosed (QLNDialog* closed)
{
    // A close notice from a window that has already been replaced deletes nothing.
    if (closed == dialog.get())
        deleteDialog();
}

void QuillonEditor::showBanner (juce::Colour colour, const juce::String& text, const juce::String& action,
                                bool closable, int autoHideMs)
{
    // The new banner is built and sized, across the full width at toolbar height, before the old
    // one goes.
    auto fresh = std::make_unique<InfoBanner> (colour, text, action, closable, autoHideMs);
    fresh->setBounds (0, 0, getWidth(), toolbarHeight);
    removeBanner();
    banner = std::move (fresh);
    banner->addChangeListener (this);
    banner->addActionListener (this);
    // The scale is applied before the layout runs, so the banner lays out at the current scale.
    banner->setScale (scale);
    banner->resized();
    addAndMakeVisible (*banner);
}

void QuillonEditor::removeBanner()
{
    if (banner == nullptr)
        return;
    removeChildComponent (banner.get());
    banner->setLookAndFeel (nullptr);
    banner.reset();
}

void QuillonEditor::addDynamicHelpOverlay (DynamicHelpOverlay* overlay)
{
    // A null overlay only removes the old one, which also turns the tooltips back on.
    removeAndDeleteHelpOverlay();
    if (overlay == nullptr)
        return;
    helpOverlay.reset (overlay);
    helpOverlay->addChangeListener (this);
    helpOverlay->addActionListener (this);
    // The host factor and the UI scale are handed over separately; the overlay covers the whole
    // editor.
    helpOverlay->hostScale = hostScaleFactor;
    helpOverlay->setScale (scale);
    helpOverlay->setBounds (getLocalBounds());
    addAndMakeVisible (*helpOverlay);
    // Tooltips stay off while the help overlay is up; removeAndDeleteHelpOverlay turns them on
    // again.
    tooltipWindow.setEnabled (false);
}

void QuillonEditor::createHelpContent (DynamicHelpOverlay* overlay)
{
    if (overlay == nullptr)
        return;
    // Clearing first means repeated calls never add the same area twice.
    overlay->clearHelpAreas();
    for (const auto& [key, bounds] : getToolbarHelpAreas())
        overlay->addHelpArea (bounds, key, 0, -1);
}

void QuillonEditor::removeAndDeleteHelpOverlay()
{
    if (helpOverlay == nullptr)
        return;
    removeChildComponent (helpOverlay.get());
    helpOverlay.reset();
    // Re-enables the tooltips that addDynamicHelpOverlay turned off.
    tooltipWindow.setEnabled (true);
}

void QuillonEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A close request closes its own sender only: a banner hiding itself leaves a dialog open.
    if (source != nullptr && source == static_cast<juce::ChangeBroadcaster*> (banner.get()))
        removeBanner();
    else if (source != nullptr && source == static_cast<juce::ChangeBroadcaster*> (helpOverlay.get()))
        removeAndDeleteHelpOverlay();
    else if (source != nullptr && source == static_cast<juce::ChangeBroadcaster*> (dialogOverlay))
        deleteDialog();
}

void QuillonEditor::actionListenerCallback (const juce::String& action)
{
    // Each handler returns true once it claims a string, so the update strings are checked only
    // when neither claims it; unknown strings do nothing.
    if (handlePresetAction (action) || handleSettingsAction (action))
        return;

    if (action == "infoOverlay_checkForUpdate")
        checkProductUpdateExists (true);
    else if (action == "updateNotificationBanner_download")
    {
        const juce::URL page (ProductAddresses::productPage);
        // The page opens only when the address parses and a launch function is set.
        if (page.isWellFormed() && launchUrl)
            launchUrl (page);
    }
}

juce::String QuillonEditor::presetWhat (const juce::String& name)
{
    // For example, "Bright" gives: The preset "Bright".
    return "The preset \"" + name + "\"";
}

void QuillonEditor::tellIfPresetNotSaved (const juce::Result& saved, const juce::String& what)
{
    if (saved.failed())
        showAlert (ProductAlert::presetNotSaved (what, saved, this));
}

bool QuillonEditor::tellIfSettingNotSaved (const juce::Result& saved)
{
    return settingSaves.saved (saved);
}

bool QuillonEditor::handlePresetAction (const juce::String& action)
{
    auto& pm = processor.getParamManager();
    // The question was about this preset; after a program change from the host it acts on nothing.
    const bool sameAsAsked = dialogPresetIndex >= 0 && pm.getCurrentPreset() == dialogPresetIndex;

    // Every preset action returns true once matched, even when it ends up doing nothing.
    if (action == "addUserPresetOverlay_add")
    {
        auto* add = dynamic_cast<AddUserPresetOverlay*> (dialogOverlay);
        // An overwrite dialog also counts as an add overlay, and it must not create a new preset
        // through this action.
        if (add == nullptr || dynamic_cast<OverwriteUserPresetOverlay*> (dialogOverlay) != nullptr)
            return true;
        // Checked again now: another instance may have taken the name while the dialog was open.
        const auto name = add->presetName;
        if (name.isEmpty() || uberParamManager->isPresetNameTaken (name, true))
            return true;
        tellIfPresetNotSaved (uberParamManager->createUserPresetFromUI (name), presetWhat (name));
        // The host is told to refresh its display, so it picks up the new preset.
        processor.updateHostDisplay();
        return true;
    }

    if (action == "overwriteUserPresetOverlay_add")
    {
        auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (dialogOverlay);
        if (overwrite == nullptr || ! sameAsAsked)
            return true;
        const auto name = overwrite->presetName;
        // A changed name must be non-empty and free before the rename. Keeping the current name
        // skips the check, because that name is taken by this very preset.
        if (name != uberParamManager->getCurrentPresetName())
        {
            if (name.isEmpty() || uberParamManager->isPresetNameTaken (name, true))
                return true;
            uberParamManager->renameCurrentPresetFromUI (name);
            tellIfPresetNotSaved (uberParamManager->saveCurrentUserPresetFromUI(), presetWhat (name));
            processor.updateHostDisplay();
        }
        else
            tellIfPresetNotSaved (uberParamManager->saveCurrentUserPresetFromUI(), presetWhat (name));
        return true;
    }

    if (action == "deleteUserPresetOverlay_delete")
    {
        auto* question = dynamic_cast<DeleteUserPresetOverlay*> (dialogOverlay);
        // The index the overlay was reset with must also still be current.
        if (question == nullptr || ! sameAsAsked || question->presetIndex != pm.getCurrentPreset())
            return true;
        const auto name = uberParamManager->getCurrentPresetName();
        tellIfPresetNotSaved (uberParamManager->deleteCurrentUserPreset(),
                              "The deletion of the preset \"" + name + "\"");
        processor.notifyHost();
        processor.updateHostDisplay();
        return true;
    }

    if (action == "revertDefaultPresetOverlay_revert")
    {
        // No current-preset check: these two act on the default preset, whatever preset the dialog
        // was opened on.
        tellIfPresetNotSaved (uberParamManager->revertDefaultPresetFromUI(), "The reverted default preset");
        processor.notifyHost();
        return true;
    }

    if (action == "overwriteDefaultPresetOverlay_overwrite")
    {
        tellIfPresetNotSaved (uberParamManager->saveCurrentPresetAsDefaultFromUI(), "The default preset");
        return true;
    }
    return false;
}

bool QuillonEditor::handleSettingsAction (const juce::String& action)
{
    // Every "changeSettings_" action is claimed, including suffixes this method does not know,
    // which then do nothing.
    if (! action.startsWith ("changeSettings_"))
        return false;
    // The values are read back from the dialog that sent them; with another dialog open, nothing.
    auto* settings = dynamic_cast<SettingsOverlay*> (dialogOverlay);
    if (settings == nullptr)
        return true;

    auto& shared = processor.getGlobalParams();
    // Writes a logical value through the entry's own mapping to a normalized one.
    const auto setShared = [&shared] (int index, int value)
    {
        auto* entry = shared[index];
        entry->setNormalizedValue (entry->logicalToNormalized ((double) value), true, 0xffff);
    };

    if (action == "changeSettings_scale")
        setScale (settings->getSelectedScale());
    else if (action == "changeSettings_framerate")
        resetTimer ((unsigned int) juce::jlimit (5, 100, (int) settings->framerateSlider.getValue()));
    else if (action == "changeSettings_sliderMode")
    {
        setShared (QuillonAudioProcessor::sliderMode, settings->getSelectedSliderMode());
        tellIfSettingNotSaved (shared.saveConfig());
    }
    else if (action == "changeSettings_sliderIncrementMode")
    {
        // The stored text inverts the dialog's choice: selection 0 stores "1", any other selection
        // stores "0". The dirty flag makes the next tick apply the slider settings again.
        tellIfSettingNotSaved (uberParamManager->setConfigValue (
            "sliderIncrement", "mode", settings->getSelectedSliderIncrementMode() == 0 ? "1" : "0"));
        sliderModeDirty = true;
    }
    else if (action == "changeSettings_mouseSensitivity")
    {
        setShared (QuillonAudioProcessor::mouseSensitivity, settings->getSelectedMouseSensitivity());
        // The save is handed to the dialog as a function, so the dialog decides when it runs.
        settings->saveSensitivity ([&shared] { return shared.saveConfig(); });
    }
    else if (action == "changeSettings_checkForUpdate")
    {
        // One box drives both the update check and the update notifications.
        const int on = settings->checkForUpdateBox.getToggleState() ? 1 : 0;
        setShared (QuillonAudioProcessor::checkForUpdate, on);
        setShared (QuillonAudioProcessor::showUpdateNotifications, on);
        tellIfSettingNotSaved (shared.saveConfig());
    }
    else if (action == "changeSettings_useHighestQualityRendering")
    {
        const bool on = settings->highestQualityBox.getToggleState();
        // Applied to the processor before the save, so it takes effect even when the save fails.
        processor.setAlwaysHighestQuality (on);
        tellIfSettingNotSaved (
            uberParamManager->setConfigValue ("rendering", "always_highest_quality", on ? "yes" : "no"));
    }
    return true;
}

/*
 * Runs the editor's periodic work from the timer in a fixed order: start-up curtain and update
 * lookup, following a scale written to the shared config, dispatching pending parameter changes,
 * slider mode, toolbar states, undo tooltips, the preset list, banners, help content and slider
 * texts, and last the processor's queued requests. Most steps poll a change query and act only
 * when it reports a change. The update and settings-file banners wait while any banner or the help
 * overlay is up.
 */
#include "window/QuillonEditor.h"

#include "params/Parameter.h"
#include "processor/QuillonAudioProcessor.h"

namespace
{
// Counted in timer ticks from the editor's start: the curtain fades to half at 3, goes at 4, the
// update lookup runs at 30, and counting stops at 50.
constexpr int curtainHalfTick = 3, curtainGoneTick = 4, lookupTick = 30, lastCountedTick = 50;
// The update banner is considered once per 200 ticks, when the phase reaches 100.
constexpr int updateBannerCycle = 200, updateBannerTick = 100;
// Every instance sees the same file: once the warning has been seen, one per process is enough.
bool settingsFileWarningShown = false;

Parameter* globalSetting (QuillonAudioProcessor& p, int index)
{
    return p.getGlobalParams()[index];
}
} // namespace

void QuillonEditor::timerCallback()
{
    tickStartUp();
    tickFollowStoredScale();
    tickDispatchParameters();
    processor.getGlobalParams().idleCheck();
    tickSliderMode();
    tickToolbarStates();
    tickUndoTooltips();
    if (processor.getParamManager().isPresetListChanged (true))
        rebuildPresetList();
    {
        bool changed = false;
        {
            // The current-preset query runs under the manager's lock, but the combo box is updated
            // only after the lock is released.
            const juce::ScopedLock sl (uberParamManager->getLock());
            changed = processor.getParamManager().isCurrentPresetChanged (true);
        }
        if (changed)
            selectCurrentPreset();
    }
    updateControlsState();
    tickLatencyBanner();
    tickUpdateBanner();
    tickSettingsFileBanner();
    if (helpOverlay != nullptr)
        createHelpContent (helpOverlay.get());
    tickSliderParameterInfo();
    processor.flushAsyncRequests();
}

void QuillonEditor::tickStartUp()
{
    // Once 50 ticks have passed nothing more happens, so each of ticks 3, 4 and 30 fires exactly
    // once.
    if (tickCount >= lastCountedTick)
        return;
    ++tickCount;
    // The lookup at tick 30 runs only when the checkForUpdate setting exists and is 1.
    if (tickCount == curtainHalfTick)
        curtain.setAlpha (0.5f);
    else if (tickCount == curtainGoneTick)
        removeChildComponent (&curtain);
    else if (tickCount == lookupTick)
        if (auto* check = globalSetting (processor, QuillonAudioProcessor::checkForUpdate);
            check != nullptr && check->getValueInt() == 1)
            checkProductUpdateExists (true);
}

void QuillonEditor::tickFollowStoredScale()
{
    if (! uberParamManager->isConfigModified (true, true))
        return;
    // Any write raises the revision (a theme, a shortcut, another instance's preset): only a
    // scale text or a pick this editor has not seen is followed, so an opening clamp is not
    // undone. A pick of the text already stored changes only the count, and is followed too.
    const auto text = readStoredScaleText();
    const auto picks = readStoredScalePicks();
    if (text == seenScaleText && picks == seenScalePicks)
        return;
    // Both are recorded before the scale is applied; the text is then read with a comma taken as a
    // point and clamped to 1 to 2, so "1,5" gives 1.5, "3" gives 2, and "1.1" passes the clamp but
    // applyScale resets it to 1.0. The scale is not stored back, so following never writes a new
    // pick.
    seenScaleText = text;
    seenScalePicks = picks;
    // A missing or empty value reads as 0, which the clamp makes 1.
    applyScale (juce::jlimit (1.0f, 2.0f, text.replaceCharacter (',', '.').getFloatValue()), false);
}

void QuillonEditor::tickDispatchParameters()
{
    // The lock is not touched at all while no parameter reports a change.
    if (! uberParamManager->isChangedAny (1))
        return;
    // Never wait for the audio thread: it dispatches by itself when it holds the lock.
    auto& lock = processor.getCallbackLock();
    // If the audio thread holds the lock, this tick dispatches nothing and the change is handled
    // there or on a later tick.
    if (lock.tryEnter())
    {
        processor.processParametersChange (false);
        lock.exit();
    }
}

void QuillonEditor::tickSliderMode()
{
    auto* mode = globalSetting (processor, QuillonAudioProcessor::sliderMode);
    auto* sensitivity = globalSetting (processor, QuillonAudioProcessor::mouseSensitivity);
    if (mode == nullptr || sensitivity == nullptr)
        return;
    // Because || stops at its first true term, a sensitivity change in the same tick as a mode
    // change is cleared and acted on one tick later; sliderModeDirty forces an update regardless
    // of both flags.
    if (mode->isChangedReset (Parameter::editorBit) || sensitivity->isChangedReset (Parameter::editorBit) ||
        sliderModeDirty)
    {
        updateSliderMode (mode->getValueInt(), sensitivity->getValueInt(),
                          readConfig ("sliderIncrement", "mode", "0").getIntValue());
        sliderModeDirty = false;
    }
}

void QuillonEditor::tickToolbarStates()
{
    auto& pm = processor.getParamManager();
    const bool undoOn = uberParamManager->undoEnabled.load();
    undoButton.setEnabled (undoOn && uberParamManager->undoInfo.canUndo());
    redoButton.setEnabled (undoOn && uberParamManager->undoInfo.canRedo());

    const bool linked = pm.isLinked();
    // Copy buttons are enabled whenever A and B differ, and always while linked.
    const bool copyEnabled = ! uberParamManager->abEqual.load() || linked;
    copyABButton.setEnabled (copyEnabled);
    copyBAButton.setEnabled (copyEnabled);
    stateAButton.setEnabled (! linked);
    stateBButton.setEnabled (! linked);

    const bool bCurrent = pm.isBActive();
    // Only the button of each pair that belongs to the active state is visible; the pairs share
    // bounds in resized.
    stateAButton.setVisible (! bCurrent);
    copyABButton.setVisible (! bCurrent);
    stateBButton.setVisible (bCurrent);
    copyBAButton.setVisible (bCurrent);

    const int current = pm.getCurrentPreset();
    presetBox.resetEnabled = uberParamManager->changedByUser.load();
    // Delete is offered only for a user slot that holds a preset.
    presetBox.deleteEnabled = pm.isUserPresetIndex (current) && ! pm.isEmptyUserPreset (current);
    {
        const juce::ScopedLock files (UberParamManager::file_guard);
        presetBox.userPresetsShown = pm.getNumUserPresets() > 0;
    }
    presetBox.revertEnabled = pm.getPreset (0).occupied;

    prevPresetButton.setEnabled (pm.canPrevPreset());
    nextPresetButton.setEnabled (pm.canNextPreset());
}

void QuillonEditor::tickUndoTooltips()
{
    if (! uberParamManager->isUndoRedoChanged (true))
        return;
    const bool undoOn = uberParamManager->undoEnabled.load();
    undoButton.setTooltip (undoOn && uberParamManager->undoInfo.canUndo() ? uberParamManager->getUndoItemText (0)
                                                                          : juce::String());
    redoButton.setTooltip (undoOn && uberParamManager->undoInfo.canRedo() ? uberParamManager->getRedoItemText (0)
                                                                          : juce::String());
}

void QuillonEditor::rebuildPresetList()
{
    auto& pm = processor.getParamManager();
    presetBox.clear (juce::dontSendNotification);
    const int factory = pm.getNumFactoryPresets();
    // Item ids are preset index plus one because a ComboBox id of 0 means no selection;
    // comboBoxChanged subtracts the one again.
    for (int i = 0; i < factory; ++i)
        presetBox.addItem (uberParamManager->getPresetName (i), i + 1);

    bool anyUser = false;
    {
        const juce::ScopedLock files (UberParamManager::file_guard);
        anyUser = pm.getNumUserPresets() > 0;
    }
    if (anyUser)
    {
        bool separated = false;
        // Empty user slots are skipped without renumbering, and a single separator goes above the
        // first user preset shown.
        for (int i = factory; i < pm.getNumPresets(); ++i)
        {
            if (pm.isEmptyUserPreset (i))
                continue;
            if (! separated)
                presetBox.addSeparator();
            separated = true;
            presetBox.addItem (uberParamManager->getPresetName (i), i + 1);
        }
    }
    selectCurrentPreset();
}

void QuillonEditor::selectCurrentPreset()
{
    // Set without notification so comboBoxChanged does not select the preset again.
    presetBox.setSelectedId (processor.getParamManager().getCurrentPreset() + 1, juce::dontSendNotification);
    presetBox.setText (uberParamManager->getCurrentPresetName(), juce::dontSendNotification);
}

void QuillonEditor::tickLatencyBanner()
{
    if (! processor.isLatencyChanged (true))
        return;
    showBanner (juce::Colours::greenyellow.withSaturation (0.5f),
                juce::String::formatted ("Plugin latency changed to %d samples.", processor.getLatencySamples()), {},
                true, LATENCY_BANNER_MS);
}

void QuillonEditor::tickUpdateBanner()
{
    // The phase advances every tick, even when the banner is not due.
    updateBannerPhase = (updateBannerPhase + 1) % updateBannerCycle;
    auto* notify = globalSetting (processor, QuillonAudioProcessor::showUpdateNotifications);
    if (! versionLookup.isUpdateAvailable() || banner != nullptr || helpOverlay != nullptr ||
        updateBannerPhase != updateBannerTick || notify == nullptr || notify->getValueInt() != 1)
        return;

    const auto nowMs = now();
    const auto last = readConfig ("last_update_check", "last_popup_time", "0").getLargeIntValue();
    // Compared without forming last + interval, which a corrupt stored time could overflow.
    if (last >= nowMs - UPDATE_BANNER_INTERVAL_MS)
        return;
    // The popup time is written before the banner shows, so the next popup waits a full interval.
    uberParamManager->setConfigValueUnasked ("last_update_check", "last_popup_time", juce::String (nowMs));
    showBanner (juce::Colours::yellowgreen,
                "Version " + versionLookup.getLatestVersion() + " now available! Click here to open the product page.",
                "updateNotificationBanner_download", true, 0);
    // Cleared so later ticks stop at the first test until an update is reported available again.
    versionLookup.clearUpdateAvailable();
}

void QuillonEditor::tickSettingsFileBanner()
{
    // Gone while this editor lives: the user closed it (or a banner that replaced it), so it was
    // seen. An editor closed with the warning still up leaves it for the next one.
    if (settingsFileBannerUp && banner == nullptr)
    {
        settingsFileBannerUp = false;
        settingsFileWarningShown = true;
    }

    auto& shared = processor.getGlobalParams();
    if (settingsFileWarningShown || banner != nullptr || helpOverlay != nullptr || ! shared.isFileUnreadable())
        return;
    // Marks this editor as showing the warning, so the check above notices when the banner is
    // gone.
    settingsFileBannerUp = true;
    showBanner (juce::Colours::orange,
                "Settings cannot be saved: " + shared.getConfigFilePath() +
                    " cannot be read. Repair it, fix its access rights or remove it.",
                {}, true, 0);
}

void QuillonEditor::tickSliderParameterInfo()
{
    for (auto* slider : sliders)
    {
        auto* p = slider->getParameter();
        // Only sliders whose parameter reports a default change are refreshed; the query also
        // clears that flag.
        if (p == nullptr || ! p->isChangedReset (Parameter::defaultChanged))
            continue;
        slider->setParameterInfo (p, slider->getParameterIndex());
        slider->updateText();
        slider->repaint();
    }
}

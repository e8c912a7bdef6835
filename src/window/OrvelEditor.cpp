/*
 * Builds Orvel's editor on top of KX_EditorBase. The constructor colours the shared toolbar,
 * watches the parameters, embeds the main panel and registers the four product buttons with their
 * help texts, shortcuts and theme. resized() lays the panel and icon buttons out at the UI scale.
 * Each timer tick polls uiState for parameter changes. Clicks either open the Theme or
 * Oversampling menu or flip a bound parameter through the processor, which notifies the host.
 * createPluginFilter gives each new processor a factory that builds this editor whenever one is
 * opened.
 */
#include "window/OrvelEditor.h"

#include "processor/PluginProcessor.h"

namespace
{
/** round() with halves to the even neighbour, as the panel's placement rule has it. */
int roundHalfEven (double x)
{
    // Under the default rounding mode std::nearbyint rounds ties to even, so 1066.5 gives 1066 and
    // 1279.5 gives 1280.
    return (int) std::nearbyint (x);
}
int roundHalfUp (float x)
{
    // Ties round upward, so at scale 1.25 a height of 22 × 1.25 = 27.5 gives 28.
    return (int) std::floor (x + 0.5f);
}
} // namespace

// The order must match the helpIndex each setUpProductButton call passes, 0 to 3; any other index
// reads outside the array.
const OrvelEditor::ButtonHelp OrvelEditor::buttonHelp[4] = {
    {"Delta Mode",
     "When active, outputs only the difference between the original and processed signals, letting you hear "
     "exactly what Orvel adds or removes from your audio.\n\nRight-click for options: **Include Recover** controls "
     "whether the spectral correction is included in the delta signal."},
    {"Sidechain",
     "When active, Orvel uses the sidechain input signal instead of the main input to drive the limiter's "
     "detector. The limiting is still applied to the main input. This allows you to control the high-frequency "
     "limiting of one signal based on the dynamics of another signal."},
    {"Theme",
     "Choose between different visual themes to customize the appearance of the plugin interface.\n\nThe selected "
     "theme is synchronized across all open instances and saved with your preferences."},
    {"Oversampling Quality",
     "Controls the internal oversampling factor.\n\n- **Off**: No oversampling\n- **Normal**: 2x at 44.1/48 kHz\n- "
     "**High**: 4x at 44.1/48 kHz, 2x at 88.2/96 kHz\n- **Ultra**: 8x at 44.1/48 kHz, 4x at 88.2/96 kHz\n\nOrvel's "
     "signal processing minimizes aliasing by construction. For most use cases, Off provides excellent quality."},
};

OrvelEditor::OrvelEditor (OrvelProcessor* p) : KX_EditorBase<OrvelEditor> (p), orvelProcessor (*p), mainPanel (assets)
{
    // Half the design size: 1706 / 2 = 853 by 320 / 2 = 160.
    contentWidth = designWidth / 2;
    contentHeight = designHeight / 2;

    // Toolbar colour: hue 271°, saturation 0.11, value 0.4.
    toolbarButtonColour = juce::Colour::fromHSV (0.75277776f, 0.11f, 0.4f, 1.0f);
    // Every stock toolbar button gets the same colour, so the bar reads as one strip.
    for (juce::Button* b : {&undoButton, &redoButton, &helpButton, &settingsButton, &stateAButton, &stateBButton,
                            &copyABButton, &copyBAButton, &prevPresetButton, &nextPresetButton})
        b->setColour (juce::TextButton::buttonColourId, toolbarButtonColour);
    presetBox.setColour (juce::TextButton::buttonColourId, toolbarButtonColour);
    presetBox.setColour (juce::PopupMenu::backgroundColourId, toolbarButtonColour.darker (0.6f));
    sharedToolbarSymbol->setColour (juce::TextButton::buttonColourId, toolbarButtonColour);
    for (auto* b : {&kxHelpButton, &kxSettingsButton})
    {
        b->setColour (juce::TextButton::buttonColourId, toolbarButtonColour);
        b->repaint();
    }

    // Only indices the parameter manager really holds are watched, in case KXP.count is larger
    // than its parameter count.
    for (int j = 0; j < KXP.count; ++j)
        if (j < uberParamManager->getParamManager().getNumParams())
            uiState.watch (j);

    mainPanel.setEditorRefs (uberParamManager, &orvelProcessor, &uiState);
    uiState.addListener (this);
    mainPanel.init();
    for (auto* s : mainPanel.getSubSliders())
        sliders.add (s);
    // A right click on the panel opens the editor's menu, with the panel's entries in front.
    mainPanel.onGlobalContextMenu = [this] (const juce::MouseEvent& e, juce::PopupMenu& extra)
    { showGlobalContextMenu (e, extra); };
    addAndMakeVisible (mainPanel);

    // The Delta button is bound to the delta parameter, and its help is entry 0.
    setUpProductButton (paramToggle1, assets.buttonDelta, KXP.delta, 0);
    paramToggle1.shortcutId1 = "delta";
    paramToggle1.onRightClick = [this] (const juce::MouseEvent&) { showDeltaMenu(); };
    setUpProductButton (paramToggle2, assets.buttonSidechain, KXP.sidechain, 1);
    // A parameter of -1 leaves the button unbound, so buttonClicked opens a menu for it instead of
    // toggling a parameter.
    setUpProductButton (themeButton, assets.buttonTheme, -1, 2);
    setUpProductButton (oversamplingButton, assets.buttonOversampling, -1, 3);
    // toolbarButtons is filled by the setUpProductButton calls, so this loop must run after all
    // four.
    for (auto* b : toolbarButtons)
    {
        b->setLookAndFeel (&*sharedToolbarSymbol);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    using Keys = KX_ModifierKeyHandler;
    shortcutOverlay.addRow ("Active", {{"active", 'E'}});
    shortcutOverlay.addRow ("Delta", {{"delta", 'D'}});
    shortcutOverlay.addRow ("Depth", {{"depth_down", 'Q'}, {"depth_up", 'W'}});
    shortcutOverlay.addRow ("Crossover", {{"crossover_down", 'A'}, {"crossover_up", 'S'}});
    shortcutOverlay.addRow ("Tilt", {{"tilt_down", 'Y'}, {"tilt_up", 'X'}});
    shortcutOverlay.addRow ("Recover", {{"recover_down", 'R'}, {"recover_up", 'T'}});
    shortcutOverlay.addRow ("Output", {{"output_down", 'V'}, {"output_up", 'B'}});
    shortcutOverlay.addRow ("Focus Listen LF", {{"focus_lf", Keys::shiftCode}});
    shortcutOverlay.addRow ("Focus Listen HF", {{"focus_hf", Keys::altCode}});
    initShortcutOverlay();

    // Lays the editor out at the scale it opened with, without storing it: the stored scale
    // may be a larger one the opening clamped.
    forceScale();

    // The value is shared with every open instance, which is how a theme pick reaches the other
    // editors.
    themeValue.referTo (sharedTheme->value);
    juce::String themeName;
    uberParamManager->getConfigValue ("theme", "selected", themeName);
    if (themeName.isEmpty())
    {
        themeName = "Classic";
        // The "Classic" fallback is written only where no theme is stored yet.
        uberParamManager->setConfigValueUnasked ("theme", "selected", themeName, UberParamManager::Unasked::whereUnset);
    }
    // The value is set before the listener is added, so this first assignment does not call back
    // into the editor.
    themeValue = themeName;
    applyThemeFromConfig (themeName);
    themeValue.addListener (this);

    // One tick and one poll run right away, so the controls show the current state before the
    // refresh thread's first tick.
    QuillonEditor::timerCallback();
    uiState.checkForUpdates();
}

OrvelEditor::~OrvelEditor()
{
    // The listeners and look-and-feel pointers are cleared here, while the buttons and the shared
    // toolbar style still exist.
    themeValue.removeListener (this);
    uiState.removeListener (this);
    for (auto* b : toolbarButtons)
    {
        b->setLookAndFeel (nullptr);
        b->removeListener (this);
    }
    setLookAndFeel (nullptr);
    mainPanel.cleanup();
}

void OrvelEditor::setUpProductButton (KX_Button& button, std::shared_ptr<KX_Asset> asset, int parameter, int helpIndex)
{
    button.setAsset (std::move (asset));
    // A negative index leaves the button with no parameter binding.
    if (parameter >= 0)
        button.setParamIndex (parameter, -1);
    button.setHitTestPadding (0.0f, 0.0f);
    button.helpTitle = buttonHelp[helpIndex].title;
    button.helpText = buttonHelp[helpIndex].text;
    toolbarButtons.add (&button);
}

juce::LookAndFeel& OrvelEditor::getPresetMenuLookAndFeel() noexcept
{
    return presetBox.menuLookAndFeel;
}

void OrvelEditor::resized()
{
    // Without a parameter manager there is nothing to lay out.
    if (uberParamManager == nullptr)
        return;
    QuillonEditor::resized();

    contentWidth = designWidth / 2;
    contentHeight = designHeight / 2;
    const float s = scale;
    // At scale 1.5 the panel is 1706 × 1.5 / 2 = 1279.5, which rounds to 1280, by 240 pixels. It
    // sits just below the toolbar.
    mainPanel.setBounds (0, toolbarHeight, roundHalfEven (designWidth * (double) s / 2.0),
                         roundHalfEven (designHeight * (double) s / 2.0));

    // At scale 1.5: w = 36, h = 33, y = round(4.5) = 5 and step = round(37.5) = 38.
    const int w = roundHalfUp (24.0f * s), h = roundHalfUp (22.0f * s), y = roundHalfUp (3.0f * s);
    const int step = roundHalfUp (25.0f * s);
    kxHelpButton.setModifiedBounds ({helpButton.getX(), y, w, h});
    kxSettingsButton.setModifiedBounds ({settingsButton.getX(), y, w, h});
    // The buttons go right to left from the help button. With helpX = 1000 and step = 38, Theme
    // lands at 962, Oversampling at 924, Delta at 886 and Sidechain at 848.
    int x = helpButton.getX();
    for (auto* b : {&themeButton, &oversamplingButton, &paramToggle1, &paramToggle2})
    {
        x -= step;
        b->setModifiedBounds ({x, y, w, h});
    }

    // Snaps a size the host forced back to the scale's, without storing the scale.
    forceScale();
    // The help targets follow the new layout.
    refreshHelpMode();
    repaint();
}

void OrvelEditor::addExtraHelpAreas()
{
    auto* overlay = getKxHelpOverlay();
    if (overlay == nullptr)
        return;
    // The meter bounds are in design pixels, so they are halved and then multiplied by the UI
    // scale.
    const float b = 0.5f * scale;
    const auto top = KX_Orvel_Assets::Bounds::meter_top * b;
    const auto bottom = KX_Orvel_Assets::Bounds::meter_bottom * b;
    const auto usable = [] (juce::Rectangle<float> r) { return r.getWidth() > 0.0f && r.getHeight() > 0.0f; };
    // When both meters have an area the union is used. Otherwise the one with an area is used, and
    // when neither has one, the empty top rectangle is used.
    auto meters = usable (top) ? (usable (bottom) ? top.getUnion (bottom) : top) : (usable (bottom) ? bottom : top);
    // The panel starts below the toolbar, so the rectangle is shifted down by toolbarHeight.
    const juce::Rectangle<int> r (juce::roundToInt (meters.getX()), juce::roundToInt (meters.getY()) + toolbarHeight,
                                  juce::roundToInt (meters.getWidth()), juce::roundToInt (meters.getHeight()));
    const KX_HelpArea area{r, meterHelpTitle,
                           "Shows the current amount of gain reduction in real-time (dB). Displays per-channel gain "
                           "reduction including channel linking and M/S weighting.",
                           -1};

    // Also reached from the older hover help's refresh, which runs every tick: renew, never pile up.
    for (auto& a : overlay->areas)
        if (a.title == area.title)
        {
            a = area;
            return;
        }
    overlay->areas.push_back (area);
}

void OrvelEditor::timerCallback()
{
    // The base tick comes first, then the poll of watched parameters.
    QuillonEditor::timerCallback();
    uiState.checkForUpdates();
}

void OrvelEditor::buttonClicked (juce::Button* button)
{
    // The base handles its own buttons first; the product buttons below are matched by pointer.
    KX_EditorBase<OrvelEditor>::buttonClicked (button);

    if (button == &oversamplingButton)
    {
        oversamplingButton.setValue (1.0f);
        showOversamplingMenu (4);
        return;
    }
    if (button == &themeButton)
    {
        themeButton.setValue (1.0f);
        showThemeMenu();
        return;
    }
    for (auto* b : toolbarButtons)
        if (b == button && b->getParamIndex() >= 0)
        {
            // toggleState gives the next logical value, such as 0 to 1. The parameter converts
            // that value to the normalized range the host expects.
            const int next = b->toggleState();
            auto* parameter = uberParamManager->getParamManager()[b->getParamIndex()];
            orvelProcessor.setParameterNotifyingHost (b->getParamIndex(),
                                                      parameter->logicalToNormalized ((double) next));
        }
}

// Nothing is added to the base handling.
void OrvelEditor::handleContextMenuClick (int id, juce::Component* source)
{
    KX_EditorBase<OrvelEditor>::handleContextMenuClick (id, source);
}

void OrvelEditor::showDeltaMenu()
{
    // The menu follows the current UI scale.
    menuLookAndFeel.setScale (scale);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addSectionHeader ("Delta Mode");
    // The item shows a tick while Recover is included in the delta signal.
    menu.addItem (deltaMenuIncludeRecover, "Include Recover", true, orvelProcessor.isDeltaRecoverIncluded());
    showOwnMenu (menu, paramToggle1, this,
                 [] (OrvelEditor& editor, int result)
                 {
                     // Handed to the audio thread by the processor, which also keeps it for new instances.
                     if (result == deltaMenuIncludeRecover)
                         editor.tellIfSettingNotSaved (editor.orvelProcessor.setDeltaRecoverIncluded (
                             ! editor.orvelProcessor.isDeltaRecoverIncluded()));
                 });
}

//==============================================================================
// The module's entry point: the host's factory calls it once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The processor owns the factory and creates an editor only when the host opens one.
    auto* processor = new OrvelProcessor();
    processor->setEditorFactory ([] (OrvelProcessor& p) -> juce::AudioProcessorEditor*
                                 { return new OrvelEditor (&p); });
    return processor;
}

#pragma once

#include "editor/EditorScreenshot.h"
#include "editor/KX_Palette.h"
#include "editor/KX_UI_State.h"
#include "editor/ThemeMenuItem.h"
#include "editor/Themes.h"
#include "panel/KX_Button.h"
#include "panel/KX_LookAndFeel.h"
#include "panel/KX_Slider.h"
#include "params/Parameter.h"
#include "params/UberParamManager.h"
#include "processor/QuillonAudioProcessor.h"
#include "settings/KX_HelpOverlay.h"
#include "settings/KX_SettingsContent.h"
#include "settings/KX_ShortcutOverlay.h"
#include "window/QuillonEditor.h"

#include "dsp/KXP.h"

#include <cmath>

/** The editor behaviour every product editor shares: the toolbar's asset-drawn buttons that the
    product fills, themed help and settings buttons in place of the editor base's own, the theme
    and oversampling menus, the parameter-change poller, the process-wide theme value and the
    screenshot. `Product` is the product editor (CRTP): it provides `getAssets()` (with
    `applyTheme` and the three accent colours), `getMainPanel()` and `addExtraHelpAreas()`.

    Message thread only. Every menu is asynchronous and its result is dropped when the editor has
    gone by the time the menu closes. */
template <typename Product>
class KX_EditorBase : public QuillonEditor, public KX_UI_State::Listener, public juce::Value::Listener
{
public:
    /** Menu ids of the template's own entries. */
    enum TemplateMenuId
    {
        menuShortcuts = 9001,
        menuQualityFirst = 2001,
        menuSetDefaultQuality = 2010
    };

    static constexpr int refreshRateFps = 60;
    /** Icon-font code points: question mark and cog. */
    static constexpr int helpGlyph = 0xF128, settingsGlyph = 0xF013;

    explicit KX_EditorBase (QuillonAudioProcessor* p) : QuillonEditor (p), uiState (uberParamManager)
    {
        // Tips come from the help mode instead.
        tooltipWindow.setEnabled (false);

        setUpIconButton (kxHelpButton, helpGlyph, "Help",
                         "Click to toggle the help mode. Hover over any control to see a description.");
        helpButton.setVisible (false);
        setUpIconButton (kxSettingsButton, settingsGlyph, "Settings", "Open the plugin settings dialog.");
        settingsButton.setVisible (false);

        uberParamManager->setConfigValueUnasked ("refreshRate", "fps", juce::String (refreshRateFps));
        resetTimer ((unsigned int) refreshRateFps);
    }

    ~KX_EditorBase() override
    {
        // Before the dialogs the boxes may be placed over.
        alertBoxes.close();
        if (kxHelpOverlay != nullptr)
            removeChildComponent (kxHelpOverlay.get());
        kxHelpOverlay.reset();
        settingsWindow.reset();
        // The window shows the shortcut editor without owning it, so it goes first.
        shortcutsWindow.reset();
        // A menu of this editor must not stay on screen (or be picked from) once it is gone; its
        // result then arrives for a dead editor and is dropped.
        if (menusOpen > 0)
            juce::PopupMenu::dismissAllActiveMenus();
        kxSettingsButton.removeListener (this);
        kxHelpButton.removeListener (this);
        toolbarButtons.clear();
    }

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isRightButtonDown())
        {
            juce::MessageManager::callAsync (
                [safe = juce::Component::SafePointer<KX_EditorBase> (this)]
                {
                    if (auto* editor = safe.getComponent())
                    {
                        juce::PopupMenu extra;
                        extra.addItem (menuShortcuts, "Shortcuts...", true, false);
                        extra.addSeparator();
                        editor->showGlobalContextMenu (extra);
                    }
                });
            return;
        }
        product().getMainPanel().grabKeyboardFocus();
        QuillonEditor::mouseDown (e);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void focusGained (juce::Component::FocusChangeType) override
    {
        auto& panel = product().getMainPanel();
        if (panel.isShowing())
            panel.grabKeyboardFocus();
    }

    void sliderValueChanged (juce::Slider* s) override { QuillonEditor::sliderValueChanged (s); }
    void comboBoxChanged (juce::ComboBox* box) override { QuillonEditor::comboBoxChanged (box); }

    void buttonClicked (juce::Button* button) override
    {
        if (button == &kxSettingsButton)
        {
            showKxSettings();
            return;
        }
        if (button == &kxHelpButton)
        {
            toggleKxHelp();
            return;
        }
        QuillonEditor::buttonClicked (button);
    }

    void updateControlsState() override {}

    void prepareGFXForScale() override
    {
        QuillonEditor::prepareGFXForScale();
        toolbarSymbolLookAndFeel.scale = scale;
        product().getMainPanel().setScale (scale);
        if (settingsWindow != nullptr)
            KX_SettingsContent::rescale (*settingsWindow, scale * hostScaleFactor);
    }

    //==============================================================================
    /** Opens the settings dialog in its own window, replacing the one opened before; while it
        is open the panel's dialog-open switch is set and the settings button shows it. */
    void showKxSettings()
    {
        juce::Component::SafePointer<KX_EditorBase> safe (this);
        KX_SettingsContent::showSettings (
            settingsWindow, settingsContext(), this,
            [this]
            {
                product().getMainPanel().shortcuts.dialogOpen = true;
                kxSettingsButton.setValue (1.0f);
            },
            [safe]
            {
                if (auto* editor = safe.getComponent())
                {
                    editor->product().getMainPanel().shortcuts.dialogOpen = false;
                    editor->kxSettingsButton.setValue (0.0f);
                }
            });
    }

    /** Adds the product's settings sections to a frame whose scale is set. */
    void buildSettingsContent (KX_SettingsOverlay& frame)
    {
        KX_SettingsContent::buildSettingsContent (frame, settingsContext());
    }

    /** The settings window, shown or hidden; null before the first opening. */
    KX_DialogWindow* getSettingsWindow() const noexcept { return settingsWindow.get(); }

    void handleContextMenuClick (int id, juce::Component* source) override
    {
        if (id == menuScreenshot)
        {
            EditorScreenshot::save (*this, juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                    juce::Time::getCurrentTime());
            return;
        }
        if (id == menuShortcuts)
        {
            showShortcuts();
            return;
        }
        QuillonEditor::handleContextMenuClick (id, source);
    }

    //==============================================================================
    // Shortcuts

    /** Opens the shortcut editor in its own window at the dialog scale, replacing the window
        opened before; while it is open the panel's dialog-open switch is set. */
    void showShortcuts()
    {
        const float u = scale, h = hostScaleFactor, s = u * h;
        menuLookAndFeel.setScale (u);
        menuLookAndFeel.hostScale = h;
        shortcutOverlay.themeLookAndFeel = &menuLookAndFeel;
        shortcutOverlay.scale = s;
        shortcutOverlay.setSize ((int) (280.0f * s),
                                 (int) ((float) (30 * (int) shortcutOverlay.rows.size() + 170) * s));

        if (shortcutsWindow != nullptr)
            shortcutsWindow.reset();
        product().getMainPanel().shortcuts.dialogOpen = true;
        juce::Component::SafePointer<KX_EditorBase> safe (this);
        shortcutsWindow =
            std::make_unique<KX_DialogWindow> ("Shortcuts", &shortcutOverlay, this, s,
                                               [safe]
                                               {
                                                   if (auto* editor = safe.getComponent())
                                                       editor->product().getMainPanel().shortcuts.dialogOpen = false;
                                               });
    }

    /** Hands the shortcut editor, whose rows the product has added, the settings store and the
        panel: stored keys are read and pushed into the panel now and after every change, and a
        step key flashes the value of the control it moved. */
    void initShortcutOverlay()
    {
        shortcutOverlay.configManager = uberParamManager;
        shortcutOverlay.onChange = [this] { applyShortcutsToPanel(); };
        shortcutOverlay.onSaveFailed = [this] (const juce::Result& failure) { tellIfSettingNotSaved (failure); };
        shortcutOverlay.loadAll();
        applyShortcutsToPanel();
        product().getMainPanel().shortcuts.onStepKey = [this] (int index) { flashSteppedSlider (index); };
    }

    /** The shortcut editor's keys, row switches and global switches into the panel's bindings. */
    void applyShortcutsToPanel()
    {
        auto& panel = product().getMainPanel();
        shortcutOverlay.applyTo (panel.shortcuts, panel.getSliders());
        panel.repaint();
    }

    /** Shows the value of every panel control on the parameter for a second. */
    void flashSteppedSlider (int parameterIndex)
    {
        for (auto* s : product().getMainPanel().getSliders())
            if (s != nullptr && s->getParamIndex() == parameterIndex)
                s->flashLabel (1000);
    }

    //==============================================================================
    // Help mode and the older hover help

    /** An area of the older hover help, keyed by a control's name, in editor coordinates. */
    struct HelpAreaData
    {
        juce::Rectangle<int> bounds;
        juce::String name;
        int side = -1;
    };

    /** Where a tip goes for a target of an editor W × H: beside controls near the left or right
        edge, toward the middle; below the others in the upper half, above in the lower half. */
    static int helpSideFor (juce::Rectangle<int> r, int W, int H)
    {
        const int cx = r.getX() + r.getWidth() / 2;
        if (cx < W / 4)
            return 3;
        if (cx > (3 * W) / 4)
            return 1;
        return r.getY() + r.getHeight() / 2 < H / 2 ? 0 : 2;
    }

    /** Switches the help mode: on builds the overlay with every target of the current layout,
        off removes it with its tip. */
    void toggleKxHelp()
    {
        kxHelpButton.toggleState();
        kxHelpButton.repaint();
        if (kxHelpOverlay != nullptr)
        {
            removeChildComponent (kxHelpOverlay.get());
            kxHelpOverlay.reset();
            return;
        }
        kxHelpOverlay = std::make_unique<KX_HelpOverlay>();
        kxHelpOverlay->shortcutEditor = &shortcutOverlay;
        refreshHelpMode();
        addAndMakeVisible (*kxHelpOverlay);
    }

    /** Brings the help mode's scales, colour, targets and size up to date with the layout. */
    void refreshHelpMode()
    {
        if (kxHelpOverlay == nullptr)
            return;
        kxHelpOverlay->setUiScale (scale);
        kxHelpOverlay->setHostScale (hostScaleFactor);
        kxHelpOverlay->tip.background = product().getAssets().backgroundColour.brighter (0.1f);
        registerHelpProviders();
        product().addExtraHelpAreas();
        kxHelpOverlay->setBounds (0, 0, getWidth(), getHeight());
    }

    /** Rebuilds the help mode's lists: the panel's buttons and sliders, the product's toolbar
        buttons, the toolbar's three groups of standard widgets, and the help and settings
        buttons. Hidden controls are registered too; the help mode skips them while hidden. */
    void registerHelpProviders()
    {
        auto* overlay = kxHelpOverlay.get();
        if (overlay == nullptr)
            return;
        overlay->providers.clear();
        overlay->sliders.clear();
        overlay->areas.clear();
        const int W = getWidth(), H = getHeight();
        auto& panel = product().getMainPanel();

        const auto addButtons = [&] (const juce::Array<KX_Button*>& buttons, int yOffset)
        {
            for (auto* b : buttons)
                if (b != nullptr && b->helpTitle.isNotEmpty())
                    overlay->providers.push_back (
                        {b, yOffset, helpSideFor (b->getHitBounds().translated (0, yOffset), W, H)});
        };
        addButtons (panel.getButtons(), toolbarHeight);
        addButtons (toolbarButtons, 0);

        for (auto* s : panel.getSliders())
            if (s != nullptr && s->helpTitle.isNotEmpty())
            {
                const auto r = sliderHelpBounds (*s);
                overlay->sliders.push_back ({s, r, helpSideFor (r, W, H)});
            }

        for (const auto& [key, bounds] : getToolbarHelpAreas())
            for (const auto& group : toolbarHelpGroups)
                if (key == group.key)
                    overlay->areas.push_back ({bounds, group.title, group.text, 0});

        overlay->providers.push_back ({&kxHelpButton, 0, helpSideFor (kxHelpButton.getBounds(), W, H)});
        kxSettingsButton.helpTitle = "Settings";
        kxSettingsButton.helpText = settingsHelpText;
        overlay->providers.push_back ({&kxSettingsButton, 0, helpSideFor (kxSettingsButton.getBounds(), W, H)});
    }

    /** Rebuilds the older hover help's areas from the visible buttons and sliders, keyed by
        their names. */
    void genHelpAreas()
    {
        helpAreaData.clear();
        const int W = getWidth(), H = getHeight();
        auto& panel = product().getMainPanel();

        const auto addButtons = [&] (const juce::Array<KX_Button*>& buttons, int yOffset)
        {
            for (auto* b : buttons)
                if (b != nullptr && b->isVisible())
                {
                    const auto r = b->getHitBounds().translated (0, yOffset);
                    helpAreaData.push_back ({r, b->getName(), helpSideFor (r, W, H)});
                }
        };
        addButtons (panel.getButtons(), toolbarHeight);
        addButtons (toolbarButtons, 0);

        for (auto* s : panel.getSliders())
            if (s != nullptr && s->isVisible())
            {
                const auto r = sliderHelpBounds (*s);
                helpAreaData.push_back ({r, s->getName(), helpSideFor (r, W, H)});
            }

        product().addExtraHelpAreas();
    }

    /** The older hover help: the toolbar's generic areas, then the panel's and the product's
        controls by name. */
    void createHelpContent (DynamicHelpOverlay* overlay) override
    {
        if (overlay == nullptr)
            return;
        QuillonEditor::createHelpContent (overlay);
        genHelpAreas();
        for (const auto& a : helpAreaData)
            overlay->addHelpArea (a.bounds, a.name, a.side, -1);
    }

    /** The poller's report: toolbar buttons bound to the parameter show its value. */
    void uiStateChanged (int index, double value, unsigned int) override
    {
        for (auto* b : toolbarButtons)
            if (b->getParamIndex() == index)
                b->setValue ((float) (int) value);
    }

    /** The shared theme changed (in this editor or another): apply it here too. */
    void valueChanged (juce::Value& v) override
    {
        if (v.refersToSameSourceAs (themeValue))
            applyThemeFromConfig (v.toString());
    }

    //==============================================================================
    /** The Quality menu with the first `count` steps, the stored default marked, and "Set as
        Default". Quality is read without consuming the processor's pending change. */
    void showOversamplingMenu (int count)
    {
        const int current = qualityParameter().getValueInt();
        int defaultIndex = -1;
        juce::String stored;
        if (uberParamManager->getConfigValue ("oversampling", "default", stored))
            defaultIndex = stored.getIntValue();

        menuLookAndFeel.setScale (scale);
        juce::PopupMenu menu;
        menu.setLookAndFeel (&menuLookAndFeel);
        menu.addSectionHeader ("Oversampling Quality");
        static const char* const names[] = {"Off", "Normal", "High", "Ultra"};
        for (int j = 0; j < juce::jmin (count, 4); ++j)
            menu.addItem (menuQualityFirst + j, juce::String (names[j]) + (j == defaultIndex ? " (default)" : ""), true,
                          j == current);
        menu.addSeparator();
        menu.addItem (menuSetDefaultQuality, "Set as Default", true, false);

        showOwnMenu (menu, oversamplingButton, this,
                     [count] (KX_EditorBase& editor, int result) { editor.oversamplingPicked (result, count); });
    }

    /** The ten themes, the stored one ticked. */
    void showThemeMenu()
    {
        const auto current = storedThemeName();
        menuLookAndFeel.setScale (scale);
        juce::PopupMenu menu;
        menu.setLookAndFeel (&menuLookAndFeel);
        menu.addSectionHeader ("Color Themes");
        for (int i = 0; i < ThemeMenuItem::themeNames.size(); ++i)
        {
            const auto& name = ThemeMenuItem::themeNames[i];
            menu.addCustomItem (ThemeMenuItem::firstId + i,
                                std::make_unique<ThemeMenuItem> (name, ThemeMenuItem::swatchesOf (i), name == current,
                                                                 scale, &toolbarLookAndFeel),
                                nullptr, name);
        }
        showOwnMenu (menu, themeButton, this, [] (KX_EditorBase& editor, int result) { editor.themePicked (result); });
    }

    /** Makes a theme current here and in the shared colours; an unknown name gives Classic. */
    void applyThemeFromConfig (const juce::String& themeName)
    {
        auto& assets = product().getAssets();
        assets.applyTheme (Themes::createByName (themeName));

        const auto c1 = assets.backgroundColour.brighter (0.1f);
        const auto c2 = c1.brighter (0.15f);
        menuLookAndFeel.menuBackground = c1;
        menuLookAndFeel.accentColour = assets.redColour;
        menuLookAndFeel.highlightColour = c2;

        toolbarLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, c1);
        colourContextMenu (contextMenuLookAndFeel, c1, c2);
        colourContextMenu (product().getPresetMenuLookAndFeel(), c1, c2);

        for (auto* b : {&kxHelpButton, &kxSettingsButton})
        {
            b->iconOnColor = assets.yellowColour;
            b->iconOffColor = KX::TOOLBAR_OFF;
        }
        product().getMainPanel().updateThemeColors();
        shortcutOverlay.repaint();
        refreshHelpMode();

        for (auto* child : getChildren())
            child->repaint();
        repaint();
    }

    //==============================================================================
    /** The stored theme name; "Classic" when none is stored. */
    juce::String storedThemeName() const
    {
        juce::String name;
        uberParamManager->getConfigValue ("theme", "selected", name);
        return name.isEmpty() ? juce::String ("Classic") : name;
    }

    KX_UI_State& getUIState() noexcept { return uiState; }
    const juce::Array<KX_Button*>& getToolbarButtons() const noexcept { return toolbarButtons; }
    KX_Button& getHelpIconButton() noexcept { return kxHelpButton; }
    KX_Button& getSettingsIconButton() noexcept { return kxSettingsButton; }
    KX_LookAndFeel& getMenuLookAndFeel() noexcept { return menuLookAndFeel; }
    KX_ShortcutOverlay& getShortcutOverlay() noexcept { return shortcutOverlay; }
    /** The shortcut editor's window, shown or closed; null before the first opening. */
    KX_DialogWindow* getShortcutsWindow() const noexcept { return shortcutsWindow.get(); }
    /** The help mode's overlay; null while the mode is off. */
    KX_HelpOverlay* getKxHelpOverlay() const noexcept { return kxHelpOverlay.get(); }
    const std::vector<HelpAreaData>& getHelpAreaData() const noexcept { return helpAreaData; }
    juce::LookAndFeel& getContextMenuLookAndFeel() noexcept { return contextMenuLookAndFeel; }
    juce::LookAndFeel& getToolbarLookAndFeel() noexcept { return toolbarLookAndFeel; }

protected:
    /** What the settings dialog is built from: this editor, its processor, its look-and-feel,
        scales and the current theme's colours. */
    KX_SettingsContent::Context settingsContext()
    {
        KX_SettingsContent::Context context;
        context.editor = this;
        context.processor = &getProcessor();
        context.editorLookAndFeel = &menuLookAndFeel;
        context.uiScale = scale;
        context.hostScale = hostScaleFactor;
        context.themeBackground = product().getAssets().backgroundColour;
        context.themeAccent = product().getAssets().redColour;
        return context;
    }

    /** The settings window; deleted first when the editor goes. */
    std::unique_ptr<KX_DialogWindow> settingsWindow;

    /** The two parameter toggles (the product binds them), the theme and oversampling buttons,
        and the themed help and settings buttons. */
    KX_Button paramToggle1{{}}, paramToggle2{{}}, themeButton{{}}, oversamplingButton{{}};
    KX_Button kxHelpButton{{}}, kxSettingsButton{{}};
    /** The buttons driven by parameters and clicks, in the product's order; not owned. */
    juce::Array<KX_Button*> toolbarButtons;
    KX_UI_State uiState;
    juce::Colour toolbarButtonColour;
    /** Refers to the process-wide theme value once the product has set it up. */
    juce::Value themeValue;
    /** The look of the theme, oversampling and Delta menus and of the shortcut editor. */
    KX_LookAndFeel menuLookAndFeel;
    /** Lives as long as the editor; its window only shows it. */
    KX_ShortcutOverlay shortcutOverlay;
    std::unique_ptr<KX_DialogWindow> shortcutsWindow;
    std::unique_ptr<KX_HelpOverlay> kxHelpOverlay;
    std::vector<HelpAreaData> helpAreaData;

    /** A menu target: the button and its place on screen. */
    static juce::PopupMenu::Options optionsFor (juce::Component& target)
    {
        return juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea (target.getScreenBounds());
    }

    /** Shows one of this editor's menus; `picked` runs with the result (0 when dismissed) only
        while the editor exists. */
    template <typename Editor, typename Handler>
    void showOwnMenu (juce::PopupMenu& menu, juce::Component& target, Editor* self, Handler picked)
    {
        ++menusOpen;
        menu.showMenuAsync (optionsFor (target),
                            [safe = juce::Component::SafePointer<Editor> (self), picked] (int r)
                            {
                                if (auto* editor = safe.getComponent())
                                {
                                    --editor->menusOpen;
                                    picked (*editor, r);
                                }
                            });
    }

    /** Menus of this editor on screen now. */
    int menusOpen = 0;

private:
    Product& product() { return static_cast<Product&> (*this); }

    /** A help-mode group of standard toolbar widgets, by the key of its area. */
    struct ToolbarHelpGroup
    {
        const char* key;
        const char* title;
        const char* text;
    };
    static constexpr ToolbarHelpGroup toolbarHelpGroups[] = {
        {"undoRedo", "Undo / Redo",
         "Use the undo/redo buttons to recall previous/next parameter changes.\n\nCertain parameter changes are not "
         "tracked (e.g. Bypass)."},
        {"presetManagement", "Preset Management",
         "The preset drop-down offers quick access to factory settings and user presets.\n\nUse the arrow buttons to "
         "cycle through presets.\n\n**Right-click** for advanced options: save, rename, delete user presets, "
         "copy/paste state."},
        {"abStates", "A/B Compare",
         "A/B allows to compare two alternative parameter states.\n\nUse the copy buttons to transfer one state to "
         "the other."},
    };
    static constexpr const char* settingsHelpText =
        "Opens the settings dialog with options for slider behavior, graphics scaling, processing info and updates.";

    /** A panel control's rectangle in editor coordinates, from its design-space bounds. */
    juce::Rectangle<int> sliderHelpBounds (const KX_Slider& s) const
    {
        const float k = s.getScale() > 0.0f ? s.getScale() : 1.0f;
        const auto c = s.getCoreBounds();
        return {juce::roundToInt (c.getX() * k * 0.5f), juce::roundToInt (c.getY() * k * 0.5f) + toolbarHeight,
                juce::roundToInt (c.getWidth() * k * 0.5f), juce::roundToInt (c.getHeight() * k * 0.5f)};
    }

    Parameter& qualityParameter() const { return *uberParamManager->getParamManager()[KXP.oversampling]; }

    void setUpIconButton (KX_Button& b, int glyph, const juce::String& title, const juce::String& text)
    {
        b.iconCode = glyph;
        b.numStates = 2;
        // The icon starts in its off colour.
        b.iconFade.startTimedFade (0.0f, 0.0f, 0.0f, 0.0f, 60);
        b.setValue (0.0f);
        b.helpTitle = title;
        b.helpText = text;
        b.setHitTestPadding (0.0f, 0.0f);
        b.addListener (this);
        addAndMakeVisible (b);
    }

    static void colourContextMenu (juce::LookAndFeel& style, juce::Colour c1, juce::Colour c2)
    {
        style.setColour (juce::PopupMenu::backgroundColourId, c1);
        style.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
        style.setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
        style.setColour (juce::PopupMenu::highlightedBackgroundColourId, c2);
        style.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    }

    void oversamplingPicked (int result, int count)
    {
        auto& quality = qualityParameter();
        if (result >= menuQualityFirst && result < menuQualityFirst + count)
            getProcessor().setParameterNotifyingHost (
                KXP.oversampling, quality.logicalToNormalized ((double) (result - menuQualityFirst)));
        else if (result == menuSetDefaultQuality)
            tellIfSettingNotSaved (
                uberParamManager->setConfigValue ("oversampling", "default", juce::String (quality.getValueInt())));
        oversamplingButton.setValue (0.0f);
    }

    void themePicked (int result)
    {
        const int row = result - ThemeMenuItem::firstId;
        if (row >= 0 && row < ThemeMenuItem::themeNames.size())
        {
            const auto& name = ThemeMenuItem::themeNames[row];
            tellIfSettingNotSaved (uberParamManager->setConfigValue ("theme", "selected", name));
            themeValue = name;
            applyThemeFromConfig (name);
        }
        themeButton.setValue (0.0f);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_EditorBase)
};

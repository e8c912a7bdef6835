#pragma once

#include "editor/EditorScreenshot.h"
#include "editor/KX_Palette.h"
#include "editor/KX_UI_State.h"
#include "editor/ThemeMenuItem.h"
#include "editor/Themes.h"
#include "editor/window/QuillonEditor.h"
#include "panel/KX_Button.h"
#include "panel/KX_LookAndFeel.h"
#include "params/Parameter.h"
#include "params/UberParamManager.h"
#include "processor/QuillonAudioProcessor.h"
#include "settings/KX_SettingsContent.h"

#include "dsp/KXP.h"

#include <cmath>

/** The editor behaviour every product editor shares: the toolbar's asset-drawn buttons that the
    product fills, themed help and settings buttons in place of the editor base's own, the theme
    and oversampling menus, the parameter-change poller, the process-wide theme value and the
    screenshot. `Product` is the product editor (CRTP): it provides `getAssets()` (with
    `applyTheme` and the three accent colours) and `getMainPanel()`.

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

        uberParamManager->setConfigValue ("refreshRate", "fps", juce::String (refreshRateFps));
        resetTimer ((unsigned int) refreshRateFps);
    }

    ~KX_EditorBase() override
    {
        settingsWindow.reset();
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
        // The help mode comes with the help part.
        if (button == &kxHelpButton)
            return;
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
            return; // the shortcut dialog comes with the shortcuts part
        QuillonEditor::handleContextMenuClick (id, source);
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
    /** The look of the theme, oversampling and Delta menus. */
    KX_LookAndFeel menuLookAndFeel;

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
            uberParamManager->setConfigValue ("oversampling", "default", juce::String (quality.getValueInt()));
        oversamplingButton.setValue (0.0f);
    }

    void themePicked (int result)
    {
        const int row = result - ThemeMenuItem::firstId;
        if (row >= 0 && row < ThemeMenuItem::themeNames.size())
        {
            const auto& name = ThemeMenuItem::themeNames[row];
            uberParamManager->setConfigValue ("theme", "selected", name);
            themeValue = name;
            applyThemeFromConfig (name);
        }
        themeButton.setValue (0.0f);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_EditorBase)
};

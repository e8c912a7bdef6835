#pragma once

#include "editor/OrvelSharedTheme.h"
#include "lookandfeel/LookAndFeelToolbarSymbol.h"
#include "panel/KX_Orvel_Assets.h"
#include "panel/KX_Orvel_Main_Component.h"
#include "window/KX_EditorBase.h"

class OrvelProcessor;

/** Orvel's editor window: the toolbar with the Delta, Sidechain, Theme and Oversampling buttons,
    and the main panel below it at half its design size times the UI scale. Created by the
    processor for each opening of the editor; message thread only. */
class OrvelEditor : public KX_EditorBase<OrvelEditor>
{
public:
    /** The product buttons' help texts, in toolbar order: Delta, Sidechain, Theme, Oversampling. */
    struct ButtonHelp
    {
        const char* title;
        const char* text;
    };
    static const ButtonHelp buttonHelp[4];

    explicit OrvelEditor (OrvelProcessor* processor);
    ~OrvelEditor() override;

    /** Lays out the panel and the toolbar's icon buttons at the UI scale. */
    void resized() override;
    /** The editor base's tick, then the poll of parameter changes. */
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void handleContextMenuClick (int id, juce::Component* source) override;

    /** Appends (or renews) the gain-reduction meters' area to the help mode; nothing while the
        mode is off. */
    void addExtraHelpAreas();

    /** The Delta button's right-click menu with "Include Recover". */
    void showDeltaMenu();

    KX_Orvel_Assets& getAssets() noexcept { return assets; }
    KX_Orvel_Main_Component& getMainPanel() noexcept { return mainPanel; }
    /** The preset box's right-click menu style, which the theme colours too. */
    juce::LookAndFeel& getPresetMenuLookAndFeel() noexcept;

    KX_Button& getDeltaButton() noexcept { return paramToggle1; }
    KX_Button& getSidechainButton() noexcept { return paramToggle2; }
    KX_Button& getThemeButton() noexcept { return themeButton; }
    KX_Button& getOversamplingButton() noexcept { return oversamplingButton; }

    /** The panel's design size (the background picture); the editor shows it at half size. */
    static constexpr int designWidth = 1706, designHeight = 320;
    static constexpr int deltaMenuIncludeRecover = 3001;
    static constexpr const char* meterHelpTitle = "Gain Reduction Meter";

private:
    void setUpProductButton (KX_Button& button, std::shared_ptr<KX_Asset> asset, int parameter, int helpIndex);

    OrvelProcessor& orvelProcessor;
    KX_Orvel_Assets assets;
    juce::SharedResourcePointer<LookAndFeelToolbarSymbol> sharedToolbarSymbol;
    KX_Orvel_Main_Component mainPanel;
    juce::SharedResourcePointer<OrvelSharedTheme> sharedTheme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvelEditor)
};

#pragma once

#include "lookandfeel/LookAndFeelContextMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The toolbar's preset drop-down. A left click opens the preset list as any combo box does; a
    right click on the enabled box opens the menu of preset operations. The editor fills the
    list, listens for the selection and carries out the menu's choice through onMenuResult.
    Message thread only. */
class PresetComboBox : public juce::ComboBox
{
public:
    /** Menu item ids of the right-click menu. */
    enum MenuId
    {
        resetPreset = 1,
        createUserPreset = 2,
        overwriteUserPreset = 3,
        deleteUserPreset = 4,
        copyState = 5,
        pasteState = 6,
        shareState = 7,
        saveDefault = 8,
        revertDefault = 9
    };

    PresetComboBox();
    ~PresetComboBox() override;

    void mouseDown (const juce::MouseEvent& e) override;
    /** Lays the box out, then gives the menu look-and-feel the box's scale. */
    void resized() override;
    /** Stores the UI scale and lays the box out again; nothing when the scale is unchanged. */
    virtual void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    /** The right-click menu as the four switches make it now. Allocates. */
    juce::PopupMenu createContextMenu();

    /** The look-and-feel of the right-click menu; the editor recolours it with the theme. */
    LookAndFeelContextMenu menuLookAndFeel;

    // Set by the editor's tick before the user can click.
    bool resetEnabled = false;
    bool deleteEnabled = false;
    bool userPresetsShown = false;
    bool revertEnabled = false;

    /** Receives the chosen menu id (0 when the menu was dismissed) and the box's parent at the
        time of the click, or null when that parent is gone. The editor installs it. */
    std::function<void (int result, juce::Component* parent)> onMenuResult;

    /** Shows a menu and calls back with the chosen id; replaceable so tests answer the menu. */
    std::function<void (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)> showMenu =
        [] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
    { menu.showMenuAsync (options, std::move (done)); };

private:
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};

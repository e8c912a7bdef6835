/*
 * Extends the combo box with a right-click menu of preset operations whose items the editor
 * switches on and off through public flags. A right click on an enabled box builds the menu, shows
 * it through the replaceable showMenu and passes the chosen id and the box's parent to
 * onMenuResult. The menu's look-and-feel follows the box's scale on every resized.
 */
#include "panel/PresetComboBox.h"

PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String())
{
    menuLookAndFeel.scale = 1.0f;
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
}

PresetComboBox::~PresetComboBox() = default;

juce::PopupMenu PresetComboBox::createContextMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    // The reset item is always present; the other eight appear only when user presets are shown,
    // and three flags grey out reset, delete and revert.
    menu.addItem (resetPreset, "Reset to Original State", resetEnabled);
    if (! userPresetsShown)
        return menu;

    menu.addSeparator();
    menu.addItem (createUserPreset, "Save As New Global User Preset...");
    menu.addItem (overwriteUserPreset, "Overwrite/Rename Selected User Preset...");
    menu.addItem (deleteUserPreset, "Delete Selected User Preset", deleteEnabled);
    menu.addSeparator();
    menu.addItem (saveDefault, "Save As Default State");
    menu.addItem (revertDefault, "Revert Default State To Factory Setting", revertEnabled);
    menu.addSeparator();
    menu.addItem (copyState, "Copy State (Ctrl+C)");
    menu.addItem (pasteState, "Paste State (Ctrl+V)");
    menu.addItem (shareState, "Share State...");
    return menu;
}

void PresetComboBox::mouseDown (const juce::MouseEvent& e)
{
    // The base handler runs first, so the combo box keeps its own click behaviour.
    juce::ComboBox::mouseDown (e);
    if (! isEnabled() || ! e.mods.isRightButtonDown())
        return;

    // The parent and callback are captured at the click because the menu is asynchronous; a parent
    // deleted meanwhile arrives as null.
    juce::Component::SafePointer<juce::Component> parent (getParentComponent());
    auto callback = onMenuResult;
    auto menu = createContextMenu();
    showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this),
              [parent, callback] (int result)
              {
                  if (callback)
                      callback (result, parent.getComponent());
              });
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();
    menuLookAndFeel.scale = scale;
}

void PresetComboBox::setScale (float newScale)
{
    // Exact comparison: only a changed value triggers a new layout.
    if (newScale == scale)
        return;
    scale = newScale;
    resized();
}

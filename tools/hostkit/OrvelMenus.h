#pragma once

#include "HostedEditor.h"

namespace orvel::host
{

/** Orvel's editor used through its own menus, as a user picks from them: the pointer opens the
    menu and the keyboard walks down to the entry, so nothing but the module's own code changes
    its state. Message thread only. */
class OrvelMenus
{
public:
    /** The UI scale steps of the editor's right-click menu, in menu order. */
    static constexpr float scales[] = {1.0f, 1.25f, 1.5f, 2.0f};
    /** The colour themes of the theme menu, in menu order. */
    static const juce::StringArray themes;

    /** Index of a scale step, or -1. */
    static int scaleIndex (float scale);

    /** Picks a UI scale step from the editor's right-click menu and waits until the window has
        its new size. False when the window did not take the size of that step. */
    static bool chooseScale (HostedEditor& editor, int step);
    /** Picks a theme from the theme button's menu. `uiScale` is the editor's current scale. */
    static bool chooseTheme (HostedEditor& editor, int themeIndex, float uiScale);

    /** Closes a dialog the editor opened (a top-level window) with the close button of its title
        bar, as the user does; the dialog must be at 100 %. False when the window is gone. */
    static bool closeDialog (unsigned long window);

    /** The window size Orvel's editor has at a UI scale step. */
    static juce::Rectangle<int> windowSize (int step);
    /** The centre of the theme button at a UI scale, for a window `width` wide. */
    static juce::Point<int> themeButtonCentre (int width, float uiScale);
    /** The centre of the settings button (the gear) at a UI scale, for a window `width` wide. */
    static juce::Point<int> settingsButtonCentre (int width, float uiScale);

    /** Opens the settings dialog with the gear and picks its Local Data section, with clicks
        the X server places (as a user's); the dialog's window on the screen, or empty when it
        did not open. `uiScale` is the editor's current scale. */
    static juce::Rectangle<int> openLocalDataSettings (HostedEditor& editor, float uiScale);
    /** The screen position of the Local Data entry of the section list in a settings dialog at
        `dialogBounds` on the screen. */
    static juce::Point<int> localDataSectionEntry (juce::Rectangle<int> dialogBounds, float uiScale);
    /** Where the close cross of a dialog's title bar is, from the dialog's top left, for a dialog
        `width` wide at 100 %. */
    static juce::Point<int> dialogCloseCross (int width);
    /** The screen position of the Local Data section's "Export Zip" (or "Import Zip") button in
        a settings dialog at `dialogBounds` on the screen. */
    static juce::Point<int> localDataButton (juce::Rectangle<int> dialogBounds, float uiScale, bool exportButton);
    /** The screen position of the Local Data section's delete button (the bin, left of the folder
        button at the right of its heading) in a settings dialog at `dialogBounds`. */
    static juce::Point<int> localDataDeleteButton (juce::Rectangle<int> dialogBounds, float uiScale);
};

} // namespace orvel::host

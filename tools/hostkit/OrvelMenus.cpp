#include "OrvelMenus.h"

#include <X11/keysym.h>

#include <cmath>

namespace orvel::host
{

namespace
{
    int scaled (double k, float s)
    {
        return (int) std::floor (k * s + 0.5);
    }

    /** Walks down `steps` entries of the open menu and picks the entry there. */
    bool pickDown (HostedEditor& editor, int steps)
    {
        for (int i = 0; i < steps; ++i)
            if (! editor.pressKey (XK_Down))
                return false;
        return editor.pressKey (XK_Return);
    }

    /** The left edge of the settings button, the toolbar's rightmost: buttons 24 wide, 25 apart. */
    int settingsButtonX (int width, float s)
    {
        return width - scaled (3, s) - 2 * (scaled (24, s) + scaled (1, s));
    }
} // namespace

const juce::StringArray OrvelMenus::themes{"Classic", "Fire & Ice", "Clean",    "Nordic", "Kelvic",
                                           "Metal",   "Retro",      "Midnight", "Forest", "Copper"};

int OrvelMenus::scaleIndex (float scale)
{
    for (int i = 0; i < 4; ++i)
        if (scales[i] == scale)
            return i;
    return -1;
}

juce::Rectangle<int> OrvelMenus::windowSize (int step)
{
    // The panel at half its 1706 x 320 design size times the scale, below the toolbar.
    static constexpr int widths[] = {853, 1066, 1280, 1706};
    static constexpr int heights[] = {188, 235, 282, 376};
    return {widths[step], heights[step]};
}

juce::Point<int> OrvelMenus::themeButtonCentre (int width, float s)
{
    // Left of the settings button: help, then the theme button.
    const int y = scaled (3, s);
    const int w = scaled (24, s);
    const int g = scaled (1, s);
    const int helpX = settingsButtonX (width, s) - w - g;
    const int themeX = helpX - scaled (25, s);
    return {themeX + w / 2, y + scaled (11, s)};
}

juce::Point<int> OrvelMenus::settingsButtonCentre (int width, float s)
{
    return {settingsButtonX (width, s) + scaled (24, s) / 2, scaled (3, s) + scaled (11, s)};
}

bool OrvelMenus::closeDialog (unsigned long window)
{
    // The cross sits at the right of the 30 pixel title bar, inside the window's 1 pixel border.
    const auto size = HostedEditor::topLevelWindowSize (window);
    return ! size.isEmpty() && HostedEditor::clickTopLevelWindow (window, {size.getWidth() - 24, 16});
}

bool OrvelMenus::chooseScale (HostedEditor& editor, int step)
{
    if (step < 0 || step > 3)
        return false;
    // A right click on the toolbar strip above the buttons opens the editor's own menu: the
    // shortcut entry first, then the four scale steps.
    if (! editor.click ({editor.getBounds().getWidth() / 2, 1}, true))
        return false;
    HostedEditor::pump (300);
    if (! pickDown (editor, 2 + step))
        return false;
    const auto wanted = windowSize (step);
    return HostedEditor::pumpUntil (
        [&] {
            return editor.getBounds().getWidth() == wanted.getWidth() &&
                   editor.getBounds().getHeight() == wanted.getHeight();
        },
        3000);
}

bool OrvelMenus::chooseTheme (HostedEditor& editor, int themeIndex, float uiScale)
{
    if (themeIndex < 0 || themeIndex >= themes.size())
        return false;
    if (! editor.click (themeButtonCentre (editor.getBounds().getWidth(), uiScale), false))
        return false;
    HostedEditor::pump (300);
    if (! pickDown (editor, 1 + themeIndex))
        return false;
    HostedEditor::pump (200);
    return true;
}

} // namespace orvel::host

#include "OrvelMenus.h"

#include "ServerInput.h"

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

juce::Rectangle<int> OrvelMenus::openLocalDataSettings (HostedEditor& editor, float s)
{
    // One click, at once: the editor takes the first click after it shows.
    juce::Rectangle<int> dialog;
    if (! editor.click (settingsButtonCentre (editor.getBounds().getWidth(), s), false) ||
        ! HostedEditor::pumpUntil ([&]
                                   { return ! (dialog = HostedEditor::findTopLevelWindow ("Settings")).isEmpty(); }))
        return {};
    ServerInput input;
    if (! input.isAvailable())
        return {};
    input.click (localDataSectionEntry (dialog, s));
    HostedEditor::pump (200);
    return dialog;
}

juce::Point<int> OrvelMenus::localDataSectionEntry (juce::Rectangle<int> dialog, float s)
{
    // The section list: rows 28 high from 8 below the content's top, Local Data the fourth; the
    // content sits below a title bar 26 high, inside a one-pixel border.
    const juce::Point<int> content (1, 1 + (int) (26.0f * s));
    const int rowHeight = (int) (28.0f * s);
    const juce::Point<int> row ((int) (120.0f * s) / 2, (int) (8.0f * s) + 3 * rowHeight + rowHeight / 2);
    return dialog.getTopLeft() + content + row;
}

juce::Point<int> OrvelMenus::dialogCloseCross (int width)
{
    // At the right of the 30 pixel title bar, inside the window's 1 pixel border.
    return {width - 24, 16};
}

juce::Point<int> OrvelMenus::localDataButton (juce::Rectangle<int> dialog, float s, bool exportButton)
{
    // The section's column: right of the 120 list, its divider and a 12 margin, 6 + 8 from the
    // top, 20 in; within it a heading row, the instructions, then each button below its heading
    // and description.
    const auto scaledInt = [s] (float design) { return (int) (design * s); };
    const int row = scaledInt (22.0f), gap = scaledInt (8.0f), half = gap / 2, description = scaledInt (30.0f);
    const juce::Point<int> content (1, 1 + scaledInt (26.0f));
    const juce::Point<int> column (scaledInt (120.0f) + 1 + scaledInt (12.0f) + scaledInt (20.0f),
                                   scaledInt (8.0f) + scaledInt (12.0f) / 2 + scaledInt (8.0f));
    int y = row + half + scaledInt (96.0f) + gap + row + half + description + half;
    if (! exportButton)
        y += row + gap + row + half + description + half;
    return dialog.getTopLeft() + content + column + juce::Point<int> (scaledInt (40.0f), y + row / 2);
}

juce::Point<int> OrvelMenus::localDataDeleteButton (juce::Rectangle<int> dialog, float s)
{
    // The section's column spans the viewport right of the list, less a 16 pixel room for the
    // scroll bar and 20 on each side; its heading row holds the bin and the folder button (28
    // wide each, 2 apart) at its right.
    const auto scaledInt = [s] (float design) { return (int) (design * s); };
    const int contentWidth = dialog.getWidth() - 2;
    const int list = scaledInt (120.0f), margin = scaledInt (12.0f), side = scaledInt (20.0f);
    const int viewport = contentWidth - list - 1 - 2 * margin;
    const int columnRight = list + 1 + margin + side + (viewport - 16) - 2 * side;
    const int icon = scaledInt (28.0f);
    const juce::Point<int> content (1, 1 + scaledInt (26.0f));
    const juce::Point<int> bin (columnRight - icon - 2 - icon / 2,
                                scaledInt (8.0f) + margin / 2 + scaledInt (8.0f) + scaledInt (22.0f) / 2);
    return dialog.getTopLeft() + content + bin;
}

juce::Point<int> OrvelMenus::settingsButtonCentre (int width, float s)
{
    return {settingsButtonX (width, s) + scaled (24, s) / 2, scaled (3, s) + scaled (11, s)};
}

bool OrvelMenus::closeDialog (unsigned long window)
{
    const auto size = HostedEditor::topLevelWindowSize (window);
    return ! size.isEmpty() && HostedEditor::clickTopLevelWindow (window, dialogCloseCross (size.getWidth()));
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
        });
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

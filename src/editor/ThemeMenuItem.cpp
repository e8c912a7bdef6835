/*
 * Draws and sizes one custom row of the theme menu, and supplies the menu's names and swatch
 * colours as two static tables indexed by the same row.
 */
#include "editor/ThemeMenuItem.h"

#include "editor/KX_Palette.h"

const juce::StringArray ThemeMenuItem::themeNames{"Classic", "Fire & Ice", "Clean",    "Nordic", "Kelvic",
                                                  "Metal",   "Retro",      "Midnight", "Forest", "Copper"};

// Row i here belongs to themeNames[i]: row 4, Kelvic, shows four swatches.
std::vector<juce::Colour> ThemeMenuItem::swatchesOf (int row)
{
    switch (row)
    {
    case 0:
        return {KX::YELLOW, KX::BLUE, KX::PURPLE, KX::RED, KX::GREEN};
    case 1:
        return {KX::BLUE, KX::RED, KX::YELLOW};
    case 2:
        return {KX::YELLOW, KX::BLUE, KX::PURPLE};
    case 3:
        return {KX::NO::YELLOW, KX::NO::BLUE, KX::NO::PURPLE};
    case 4:
        return {KX::KE::RED, KX::KE::BROWN, KX::KE::TEAL, KX::KE::BEIGE};
    case 5:
        return {KX::RED, KX::BLACK};
    case 6:
        return {KX::MP::GOLD, KX::MP::TEAL, KX::MP::ORANGE};
    case 7:
        return {KX::MN::PINK, KX::MN::CYAN, KX::MN::VIOLET};
    case 8:
        return {KX::FO::MOSS, KX::FO::SAGE, KX::FO::BROWN};
    case 9:
        return {KX::CO::COPPER, KX::CO::PATINA, KX::CO::BRASS};
    default:
        return {};
    }
}

ThemeMenuItem::ThemeMenuItem (const juce::String& themeName, std::vector<juce::Colour> colours, bool isTicked,
                              float itemScale, juce::LookAndFeel* tickLookAndFeel)
    : name (themeName), swatches (std::move (colours)), ticked (isTicked), scale (itemScale),
      tickSource (tickLookAndFeel)
{
}

void ThemeMenuItem::mouseUp (const juce::MouseEvent&)
{
    // Releasing the mouse over the row selects this row's item in the menu.
    triggerMenuItem();
}

void ThemeMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // The casts truncate: at scale 1.25 the size is 275 × 27.
    idealWidth = (int) (220.0f * scale);
    idealHeight = (int) (22.0f * scale);
}

void ThemeMenuItem::paint (juce::Graphics& g)
{
    const float s = scale;
    const int h = getHeight();

    if (isItemHighlighted())
        g.fillAll (KX::WHITE_DARK.withAlpha (0.3f));

    g.setFont (juce::Font (14.0f * s, juce::Font::plain));
    g.setColour (KX::TEXT_LABEL);
    g.drawText (name, juce::Rectangle<int> ((int) (25.0f * s), 0, (int) (100.0f * s), h),
                juce::Justification::centredLeft, true);

    // The tick is drawn only while the lent look-and-feel still exists; its shape is scaled,
    // keeping its proportions, into an 8-unit square centred vertically 10 units from the left.
    if (auto* source = tickSource.get(); ticked && source != nullptr)
    {
        const float side = 8.0f * s;
        const juce::Rectangle<float> box (10.0f * s, ((float) h - side) * 0.5f, side, side);
        const auto tick = source->getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true));
    }

    // Swatches are q-sized squares laid edge to edge from x = 120 units; at scale 1 and row height
    // 22, q = 16 and y = 3, so Classic's five swatches end at x = 200, inside the 220-unit width.
    const int q = (int) (16.0f * s);
    const int y = (h - q) / 2;
    int x = (int) (120.0f * s);
    for (const auto& c : swatches)
    {
        g.setColour (c);
        g.fillRect (x, y, q, q);
        x += q;
    }
}

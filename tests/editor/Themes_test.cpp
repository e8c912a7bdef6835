/*
 * Checks each theme factory against a table of expected ARGB values per slot, and checks the
 * KX_Theme container the factories fill. themeCases gives each factory and its name in the table's
 * column order. The helpers expectSlotsOfColumn and expectSameTheme compare a theme slot by slot
 * with a column or with another theme. Lookup by name must match names exactly and give Classic
 * otherwise, and the global COLORS theme must start out as Classic. KX_Theme must start with every
 * slot transparent, ignore writes outside its slots, and copy in place only from a theme with as
 * many slots.
 */
#include "editor/Themes.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using Theme = KX_Theme<OrvelColor>;
using Factory = Theme (*)();

// Pairs a theme's expected display name with the factory that builds it; its index in themeCases
// is the theme's column in slotTable.
struct ThemeCase
{
    const char* name;
    Factory factory;
};

// In the column order of the slot table below.
const ThemeCase themeCases[] = {
    {"Classic", &Themes::createClassic}, {"Fire & Ice", &Themes::createFireAndIce}, {"Clean", &Themes::createClean},
    {"Nordic", &Themes::createNordic},   {"Kelvic", &Themes::createKelvic},         {"Metal", &Themes::createMetal},
    {"Retro", &Themes::createRetro},     {"Midnight", &Themes::createMidnight},     {"Forest", &Themes::createForest},
    {"Copper", &Themes::createCopper},
};

// Slots 0 to 32 (rows), themes in the order above (columns), ARGB.
constexpr std::array<std::array<juce::uint32, 10>, 33> slotTable{{
    {0xffbe2f14u, 0xfff3e2d4u, 0xffbe2f14u, 0xfff3e2d4u, 0xfff2dcc2u, 0xffbe2f14u, 0xffba5900u, 0xffe00086u,
     0xffcc5b00u, 0xffd84100u}, // 0
    {0xff731a08u, 0xff6f6d6au, 0xff731a08u, 0xff6f6d6au, 0xff766656u, 0xff731a08u, 0xff6b3300u, 0xff84004fu,
     0xff6d3100u, 0xff7c2300u}, // 1
    {0xff54116au, 0xff1e3e5cu, 0xff54116au, 0xff6d2083u, 0xff0b4e57u, 0xff000000u, 0xff6b3300u, 0xff84004fu,
     0xff6d3100u, 0xff7c2300u}, // 2
    {0xff54116au, 0xff1e3e5cu, 0xff54116au, 0xff6d2083u, 0xff0b4e57u, 0xff000000u, 0xff6b3300u, 0xff84004fu,
     0xff6d3100u, 0xff7c2300u}, // 3
    {0xffa027c6u, 0xff4887c6u, 0xffa027c6u, 0xffb61de2u, 0xff2f8a98u, 0xff000000u, 0xffba5900u, 0xffe00086u,
     0xffcc5b00u, 0xffd84100u}, // 4
    {0xffa027c6u, 0xff4887c6u, 0xffa027c6u, 0xffb61de2u, 0xff2f8a98u, 0xffbbbabbu, 0xffba5900u, 0xffe00086u,
     0xffcc5b00u, 0xffd84100u}, // 5
    {0xff32540du, 0xff54116au, 0xff1e3e5cu, 0xff235566u, 0xff654336u, 0xff000000u, 0xff00493cu, 0xff00474fu,
     0xff004c32u, 0xff00493cu}, // 6
    {0xff32540du, 0xff54116au, 0xff1e3e5cu, 0xff235566u, 0xff654336u, 0xff000000u, 0xff00493cu, 0xff00474fu,
     0xff004c32u, 0xff00493cu}, // 7
    {0xff5a951eu, 0xffa027c6u, 0xff4887c6u, 0xff39b5e0u, 0xffc48d78u, 0xff000000u, 0xff008c79u, 0xff0088a0u,
     0xff009664u, 0xff008c79u}, // 8
    {0xff5a951eu, 0xffa027c6u, 0xff4887c6u, 0xff39b5e0u, 0xffc48d78u, 0xffbbbabbu, 0xff008c79u, 0xff0088a0u,
     0xff009664u, 0xff008c79u}, // 9
    {0xff6d4c0eu, 0xff6d4c0eu, 0xff6d4c0eu, 0xff6f6a31u, 0xff7a2f25u, 0xff000000u, 0xff5c4306u, 0xff6b0099u,
     0xff214900u, 0xff564200u}, // 10
    {0xff6d4c0eu, 0xff6d4c0eu, 0xff6d4c0eu, 0xff6f6a31u, 0xff7a2f25u, 0xff000000u, 0xff5c4306u, 0xff6b0099u,
     0xff214900u, 0xff564200u}, // 11
    {0xff6d4c0eu, 0xff6d4c0eu, 0xff6d4c0eu, 0xff6f6a31u, 0xff7a2f25u, 0xff000000u, 0xff5c4306u, 0xff6b0099u,
     0xff214900u, 0xff564200u}, // 12
    {0xff6d4c0eu, 0xff6d4c0eu, 0xff6d4c0eu, 0xff6f6a31u, 0xff7a2f25u, 0xff000000u, 0xff5c4306u, 0xff6b0099u,
     0xff214900u, 0xff564200u}, // 13
    {0xffb6811fu, 0xffb6811fu, 0xffb6811fu, 0xfff5ea5au, 0xffc45445u, 0xff000000u, 0xffb88608u, 0xffd714ffu,
     0xff2b8900u, 0xffb27c00u}, // 14
    {0xffb6811fu, 0xffb6811fu, 0xffb6811fu, 0xfff5ea5au, 0xffc45445u, 0xffbbbabbu, 0xffb88608u, 0xffd714ffu,
     0xff2b8900u, 0xffb27c00u}, // 15
    {0xfff3e2d4u, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff2dcc2u, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff3e2d4u,
     0xfff3e2d4u, 0xfff3e2d4u}, // 16
    {0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff766656u, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au,
     0xff6f6d6au, 0xff6f6d6au}, // 17
    {0xff5a951eu, 0xff4887c6u, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff2dcc2u, 0xffbe2f14u, 0xfff3e2d4u, 0xfff3e2d4u,
     0xfff3e2d4u, 0xfff3e2d4u}, // 18
    {0xff9aff33u, 0xff5daeffu, 0xfff3e2d4u, 0xfff3e2d4u, 0xffffe8ccu, 0xffff3f1bu, 0xfff3e2d4u, 0xfff3e2d4u,
     0xfff3e2d4u, 0xfff3e2d4u}, // 19
    {0xff32540du, 0xff1e3e5cu, 0xff6f6d6au, 0xff6f6d6au, 0xff766656u, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au,
     0xff6f6d6au, 0xff6f6d6au}, // 20
    {0xffbe2f14u, 0xffbe2f14u, 0xffbbbabbu, 0xffbbbabbu, 0xfff3e2d4u, 0xffbe2f14u, 0xffbbbabbu, 0xffbbbabbu,
     0xffbbbabbu, 0xffbbbabbu}, // 21
    {0xff731a08u, 0xff731a08u, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au,
     0xff6f6d6au, 0xff6f6d6au}, // 22
    {0xff4887c6u, 0xff4887c6u, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff2dcc2u, 0xffbe2f14u, 0xfff3e2d4u, 0xfff3e2d4u,
     0xfff3e2d4u, 0xfff3e2d4u}, // 23
    {0xff1e3e5cu, 0xff1e3e5cu, 0xff6f6d6au, 0xff6f6d6au, 0xff766656u, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au,
     0xff6f6d6au, 0xff6f6d6au}, // 24
    {0xffa027c6u, 0xffbe2f14u, 0xffbbbabbu, 0xffbbbabbu, 0xfff3e2d4u, 0xffbe2f14u, 0xffbbbabbu, 0xffbbbabbu,
     0xffbbbabbu, 0xffbbbabbu}, // 25
    {0xff54116au, 0xff731a08u, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au,
     0xff6f6d6au, 0xff6f6d6au}, // 26
    {0xffb6811fu, 0xffb6811fu, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff2dcc2u, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff3e2d4u,
     0xfff3e2d4u, 0xfff3e2d4u}, // 27
    {0xff6d4c0eu, 0xff6d4c0eu, 0xff6f6d6au, 0xff6f6d6au, 0xff766656u, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au,
     0xff6f6d6au, 0xff6f6d6au}, // 28
    {0xffb6811fu, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff2dcc2u, 0xfff3e2d4u, 0xfff3e2d4u, 0xfff3e2d4u,
     0xfff3e2d4u, 0xfff3e2d4u}, // 29
    {0xff6d4c0eu, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au, 0xff766656u, 0xff6f6d6au, 0xff6f6d6au, 0xff6f6d6au,
     0xff6f6d6au, 0xff6f6d6au}, // 30
    {0xffbe2f14u, 0xffbe2f14u, 0xffbe2f14u, 0xfff5ea5au, 0xffc45445u, 0xffbe2f14u, 0xffba5900u, 0xffe00086u,
     0xffcc5b00u, 0xffd84100u}, // 31
    {0xff731a08u, 0xff731a08u, 0xff731a08u, 0xff6f6a31u, 0xff7a2f25u, 0xff731a08u, 0xff6b3300u, 0xff84004fu,
     0xff6d3100u, 0xff7c2300u}, // 32
}};

// Checked for every column after the table's 33 rows, so this value must be the same in every
// theme.
constexpr juce::uint32 slot33 = 0xff1f1d20u;

// The slot count is asserted first, so a theme of another size fails before any slot is compared;
// rows 0 to 32 then come from the column, and OrvelColor::background is compared with slot33.
void expectSlotsOfColumn (const Theme& theme, size_t column)
{
    ASSERT_EQ (theme.getNumSlots(), 34);
    for (size_t slot = 0; slot < slotTable.size(); ++slot)
        EXPECT_EQ (theme.getColour ((int) slot).getARGB(), slotTable[slot][column]) << "slot " << slot;
    EXPECT_EQ (theme.getColour (OrvelColor::background).getARGB(), slot33);
}

// The slot counts must agree first, since the loop runs over a's slots and reads the same indices
// of b.
void expectSameTheme (const Theme& a, const Theme& b)
{
    EXPECT_EQ (a.getName(), b.getName());
    ASSERT_EQ (a.getNumSlots(), b.getNumSlots());
    for (int slot = 0; slot < a.getNumSlots(); ++slot)
        EXPECT_EQ (a.getColour (slot), b.getColour (slot)) << "slot " << slot;
}
} // namespace

// Each factory's name is compared with a UTF-8 conversion of the case's name, and its slots with
// the column at the case's index.
TEST (Themes, EveryFactoryGivesItsNameAndTheSlotTable)
{
    for (size_t column = 0; column < std::size (themeCases); ++column)
    {
        SCOPED_TRACE (themeCases[column].name);
        const auto theme = themeCases[column].factory();
        EXPECT_EQ (theme.getName(), juce::String (juce::CharPointer_UTF8 (themeCases[column].name)));
        expectSlotsOfColumn (theme, column);
    }
}

TEST (Themes, BrightenedSlotKeepsHueAtFullBrightness)
{
    // Repeats row 19 for the four themes whose slot 19 differs from the value the other six share,
    // so a change to that slot fails here on its own.
    EXPECT_EQ (Themes::createClassic().getColour (19).getARGB(), 0xff9aff33u);
    EXPECT_EQ (Themes::createFireAndIce().getColour (19).getARGB(), 0xff5daeffu);
    EXPECT_EQ (Themes::createKelvic().getColour (19).getARGB(), 0xffffe8ccu);
    EXPECT_EQ (Themes::createMetal().getColour (19).getARGB(), 0xffff3f1bu);
}

TEST (Themes, ByNameFindsEachThemeAndFallsBackToClassic)
{
    // Every listed name must build the same theme as calling its factory directly.
    for (const auto& c : themeCases)
    {
        SCOPED_TRACE (c.name);
        expectSameTheme (Themes::createByName (juce::CharPointer_UTF8 (c.name)), c.factory());
    }
    // Names that differ from a listed one only in case or spacing, or are not listed at all, must
    // give Classic, so matching is exact.
    for (const char* unknown : {"", "classic", "Fire &Ice", "Copper ", "Unknown"})
    {
        SCOPED_TRACE (unknown);
        expectSameTheme (Themes::createByName (unknown), Themes::createClassic());
    }
}

// Relies on the later tests copying into a local theme rather than into COLORS.
TEST (Themes, CurrentThemeStartsAsClassic)
{
    // No test writes COLORS, so it still holds what the module's load built.
    expectSameTheme (COLORS, Themes::createClassic());
}

// Fixed colours outside any theme, each compared by exact ARGB value.
TEST (Themes, PaletteConstantsOutsideTheThemes)
{
    const std::pair<juce::Colour, juce::uint32> cases[] = {
        {KX::REPLACE1, 0xffff00ffu},     {KX::REPLACE2, 0xffff00feu},  {KX::REPLACE3, 0xfffe00feu},
        {KX::BG, 0xff1f1f1fu},           {KX::FFT_LINES, 0xff2e2e2eu}, {KX::TOOLBAR_OFF, 0xffbbbabbu},
        {KX::GREEN_BRIGHT, 0xff99ff32u},
    };
    for (const auto& [colour, argb] : cases)
        EXPECT_EQ (colour.getARGB(), argb);
}

TEST (KX_Theme, NewThemeIsTransparentAndIgnoresSlotsOutsideIt)
{
    Theme theme ("t");
    // A theme built with only a name gets 34 slots, the same count every factory theme has.
    ASSERT_EQ (theme.getNumSlots(), 34);
    EXPECT_EQ (theme.getColour (0).getARGB(), 0u);

    // Both writes fall outside slots 0 to 33 and must change nothing, which the loop below
    // confirms for every slot.
    theme.setColour (34, KX::RED);
    theme.setColour (-1, KX::RED);
    for (int slot = 0; slot < 34; ++slot)
        EXPECT_EQ (theme.getColour (slot).getARGB(), 0u);
    // Reading an out-of-range slot gives transparent black instead of failing, while getSlot
    // reports it with nullptr.
    EXPECT_EQ (theme.getColour (34).getARGB(), 0u);
    EXPECT_EQ (theme.getSlot (34), nullptr);
}

TEST (KX_Theme, CopyKeepsSlotStorageInPlaceAndRefusesOtherSlotCounts)
{
    auto current = Themes::createClassic();
    // Kept as a raw pointer into current so the test can see whether copyFrom reuses the same
    // storage.
    const juce::Colour* slot0 = current.getSlot (0);

    EXPECT_TRUE (current.copyFrom (Themes::createMidnight()));
    // The pointer taken before the copy still points at slot 0 and now reads Midnight's first
    // colour, so a pointer taken earlier sees the new colour without being fetched again.
    EXPECT_EQ (current.getSlot (0), slot0);
    EXPECT_EQ (*slot0, KX::MN::PINK);
    expectSameTheme (current, Themes::createMidnight());

    // Copying a theme into itself must succeed and leave it unchanged.
    EXPECT_TRUE (current.copyFrom (current));
    expectSameTheme (current, Themes::createMidnight());

    // A theme with 33 slots is refused, and current keeps every Midnight colour.
    const Theme shorter ("Short", 33);
    EXPECT_FALSE (current.copyFrom (shorter));
    expectSameTheme (current, Themes::createMidnight());
}

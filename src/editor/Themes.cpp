/*
 * Builds each of the ten colour themes by writing palette colours into numbered slots of a fresh
 * KX_Theme, and defines the process-wide current theme as Classic. Every theme starts from
 * makeTheme, which sets the shared background; the factories then fill slots 0 to 32 directly or
 * through the two shared patterns. createByName maps a name to its factory, using the same names,
 * in the same order, as the theme menu's list.
 */
#include "editor/Themes.h"

#include <initializer_list>

namespace
{
using Theme = KX_Theme<OrvelColor>;

// A slot listed twice takes the later colour; no factory here lists a slot twice.
void fill (Theme& theme, std::initializer_list<int> slots, juce::Colour colour)
{
    for (int slot : slots)
        theme.setColour (slot, colour);
}

/** A theme colour at full HSB brightness, for the brightened slot 19. */
juce::Colour bright (juce::Colour c)
{
    // HSB brightness is set to 1 while hue and saturation stay: a colour at brightness 0.6 comes
    // out at 1.0.
    return c.withBrightness (1.0f);
}

const juce::Colour themeBackground{0xff1f1d20u};

Theme makeTheme (const char* name)
{
    Theme theme (name);
    // Every factory starts from here, so all ten themes share this background.
    theme.setColour (OrvelColor::background, themeBackground);
    return theme;
}

/** Slots 16 to 30 of the themes whose controls stay neutral: white markings, grey labels. */
void fillNeutralControls (Theme& t)
{
    // Together these three calls set each of slots 16 to 30 exactly once.
    fill (t, {16, 18, 19, 23, 27, 29}, KX::WHITE);
    fill (t, {17, 20, 22, 24, 26, 28, 30}, KX::WHITE_DARK);
    fill (t, {21, 25}, KX::TEXT_LABEL);
}

/** The pattern of Retro, Midnight, Forest and Copper over their three colour pairs. */
Theme makeThreePairTheme (const char* name, juce::Colour a, juce::Colour aDark, juce::Colour b, juce::Colour bDark,
                          juce::Colour c, juce::Colour cDark)
{
    // Slots 0 to 5 and 31 to 32 all come from the first pair (its light shade on 0, 4, 5 and 31),
    // where Classic gives 2 to 5 a colour of their own; slots 6 to 15 follow Classic's layout of a
    // dark pair, then a light pair.
    auto t = makeTheme (name);
    fill (t, {0, 4, 5, 31}, a);
    fill (t, {1, 2, 3, 32}, aDark);
    fill (t, {6, 7}, bDark);
    fill (t, {8, 9}, b);
    fill (t, {10, 11, 12, 13}, cDark);
    fill (t, {14, 15}, c);
    fillNeutralControls (t);
    return t;
}
} // namespace

// Built during the module's static initialisation, after the palette (whose inline definitions come
// first in this unit). It sits beside the factories so that any user of themes links it in.
KX_Theme<OrvelColor> COLORS = Themes::createClassic();

KX_Theme<OrvelColor> Themes::createClassic()
{
    // Unlike the neutral themes, Classic gives slots 16 to 32 the colours of its accent pairs:
    // slot 21, for one, takes the red of slot 0.
    auto t = makeTheme ("Classic");
    fill (t, {0, 21, 31}, KX::RED);
    fill (t, {1, 22, 32}, KX::RED_DARK);
    fill (t, {2, 3, 26}, KX::PURPLE_DARK);
    fill (t, {4, 5, 25}, KX::PURPLE);
    fill (t, {6, 7, 20}, KX::GREEN_DARK);
    fill (t, {8, 9, 18}, KX::GREEN);
    fill (t, {10, 11, 12, 13, 28, 30}, KX::YELLOW_DARK);
    fill (t, {14, 15, 27, 29}, KX::YELLOW);
    fill (t, {16}, KX::WHITE);
    fill (t, {17}, KX::WHITE_DARK);
    fill (t, {19}, bright (KX::GREEN));
    fill (t, {23}, KX::BLUE);
    fill (t, {24}, KX::BLUE_DARK);
    return t;
}

KX_Theme<OrvelColor> Themes::createFireAndIce()
{
    // Fire & Ice swaps Classic's accents: white takes slot 0's place, and red moves to 21, 25 and
    // 31.
    auto t = makeTheme ("Fire & Ice");
    fill (t, {0, 16, 29}, KX::WHITE);
    fill (t, {1, 17, 30}, KX::WHITE_DARK);
    fill (t, {2, 3, 20, 24}, KX::BLUE_DARK);
    fill (t, {4, 5, 18, 23}, KX::BLUE);
    fill (t, {6, 7}, KX::PURPLE_DARK);
    fill (t, {8, 9}, KX::PURPLE);
    fill (t, {10, 11, 12, 13, 28}, KX::YELLOW_DARK);
    fill (t, {14, 15, 27}, KX::YELLOW);
    fill (t, {19}, bright (KX::BLUE));
    fill (t, {21, 25, 31}, KX::RED);
    fill (t, {22, 26, 32}, KX::RED_DARK);
    return t;
}

KX_Theme<OrvelColor> Themes::createClean()
{
    auto t = makeTheme ("Clean");
    fill (t, {0, 31}, KX::RED);
    fill (t, {1, 32}, KX::RED_DARK);
    fill (t, {2, 3}, KX::PURPLE_DARK);
    fill (t, {4, 5}, KX::PURPLE);
    fill (t, {6, 7}, KX::BLUE_DARK);
    fill (t, {8, 9}, KX::BLUE);
    fill (t, {10, 11, 12, 13}, KX::YELLOW_DARK);
    fill (t, {14, 15}, KX::YELLOW);
    fillNeutralControls (t);
    return t;
}

KX_Theme<OrvelColor> Themes::createNordic()
{
    auto t = makeTheme ("Nordic");
    // Slots 0 and 1 take the shared white and its dark shade; 2 to 15 and 31 to 32 take the KX::NO
    // set.
    fill (t, {0}, KX::WHITE);
    fill (t, {1}, KX::WHITE_DARK);
    fill (t, {2, 3}, KX::NO::PURPLE_DARK);
    fill (t, {4, 5}, KX::NO::PURPLE);
    fill (t, {6, 7}, KX::NO::BLUE_DARK);
    fill (t, {8, 9}, KX::NO::BLUE);
    fill (t, {10, 11, 12, 13, 32}, KX::NO::YELLOW_DARK);
    fill (t, {14, 15, 31}, KX::NO::YELLOW);
    fillNeutralControls (t);
    return t;
}

KX_Theme<OrvelColor> Themes::createKelvic()
{
    auto t = makeTheme ("Kelvic");
    fill (t, {0, 16, 18, 23, 27, 29}, KX::KE::BEIGE);
    fill (t, {1, 17, 20, 24, 28, 30}, KX::KE::BEIGE_DARK);
    fill (t, {2, 3}, KX::KE::TEAL_DARK);
    fill (t, {4, 5}, KX::KE::TEAL);
    fill (t, {6, 7}, KX::KE::BROWN_DARK);
    fill (t, {8, 9}, KX::KE::BROWN);
    fill (t, {10, 11, 12, 13, 32}, KX::KE::RED_DARK);
    fill (t, {14, 15, 31}, KX::KE::RED);
    fill (t, {19}, bright (KX::KE::BEIGE));
    fill (t, {21, 25}, KX::WHITE);
    fill (t, {22, 26}, KX::WHITE_DARK);
    return t;
}

KX_Theme<OrvelColor> Themes::createMetal()
{
    auto t = makeTheme ("Metal");
    fill (t, {0, 18, 21, 23, 25, 31}, KX::RED);
    fill (t, {1, 32}, KX::RED_DARK);
    // Metal draws slots 2 to 15 in black, with TEXT_LABEL on 5, 9 and 15, leaving red as its only
    // accent.
    fill (t, {2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14}, KX::BLACK);
    fill (t, {5, 9, 15}, KX::TEXT_LABEL);
    fill (t, {16, 27, 29}, KX::WHITE);
    fill (t, {17, 20, 22, 24, 26, 28, 30}, KX::WHITE_DARK);
    fill (t, {19}, bright (KX::RED));
    return t;
}

KX_Theme<OrvelColor> Themes::createRetro()
{
    using namespace KX::MP;
    return makeThreePairTheme ("Retro", ORANGE, ORANGE_DARK, TEAL, TEAL_DARK, GOLD, GOLD_DARK);
}

KX_Theme<OrvelColor> Themes::createMidnight()
{
    using namespace KX::MN;
    return makeThreePairTheme ("Midnight", PINK, PINK_DARK, CYAN, CYAN_DARK, VIOLET, VIOLET_DARK);
}

KX_Theme<OrvelColor> Themes::createForest()
{
    using namespace KX::FO;
    return makeThreePairTheme ("Forest", BROWN, BROWN_DARK, SAGE, SAGE_DARK, MOSS, MOSS_DARK);
}

KX_Theme<OrvelColor> Themes::createCopper()
{
    using namespace KX::CO;
    return makeThreePairTheme ("Copper", COPPER, COPPER_DARK, PATINA, PATINA_DARK, BRASS, BRASS_DARK);
}

KX_Theme<OrvelColor> Themes::createByName (const juce::String& themeName)
{
    using Factory = KX_Theme<OrvelColor> (*)();
    // These are the same ten names in the same order as ThemeMenuItem::themeNames, so a menu row's
    // name finds its factory; the match is exact, so "classic" reaches Classic only through the
    // fallback below.
    static constexpr std::pair<const char*, Factory> factories[] = {
        {"Classic", &Themes::createClassic}, {"Fire & Ice", &Themes::createFireAndIce},
        {"Clean", &Themes::createClean},     {"Nordic", &Themes::createNordic},
        {"Kelvic", &Themes::createKelvic},   {"Metal", &Themes::createMetal},
        {"Retro", &Themes::createRetro},     {"Midnight", &Themes::createMidnight},
        {"Forest", &Themes::createForest},   {"Copper", &Themes::createCopper},
    };
    for (const auto& [name, factory] : factories)
        if (themeName == name)
            return factory();
    // This line is also reached for names that differ from a listed one only in case or spacing.
    return createClassic();
}

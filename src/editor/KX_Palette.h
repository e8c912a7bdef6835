#pragma once

// The named colours of the editor's artwork and themes. Inline so every unit shares one copy,
// initialised before any later definition in a unit that includes this header (such as COLORS).

#include <juce_graphics/juce_graphics.h>

namespace KX
{
// Placeholders painted into the SVG artwork; the asset system substitutes theme colours for them.
inline const juce::Colour REPLACE1{0xffff00ffu};
inline const juce::Colour REPLACE2{0xffff00feu};
inline const juce::Colour REPLACE3{0xfffe00feu};

inline const juce::Colour BG{0xff1f1f1fu};
inline const juce::Colour FFT_LINES{0xff2e2e2eu};
inline const juce::Colour TEXT_LABEL{0xffbbbabbu};
inline const juce::Colour TOOLBAR_OFF = TEXT_LABEL;
inline const juce::Colour BLACK{0xff000000u};
inline const juce::Colour WHITE_DARK{0xff6f6d6au};
inline const juce::Colour WHITE{0xfff3e2d4u};
inline const juce::Colour PURPLE_DARK{0xff54116au};
inline const juce::Colour PURPLE{0xffa027c6u};
inline const juce::Colour BLUE_DARK{0xff1e3e5cu};
inline const juce::Colour BLUE{0xff4887c6u};
inline const juce::Colour GREEN_DARK{0xff32540du};
inline const juce::Colour GREEN{0xff5a951eu};
inline const juce::Colour GREEN_BRIGHT{0xff99ff32u};
inline const juce::Colour RED_DARK{0xff731a08u};
inline const juce::Colour RED{0xffbe2f14u};
inline const juce::Colour YELLOW_DARK{0xff6d4c0eu};
inline const juce::Colour YELLOW{0xffb6811fu};

/** Nordic. */
namespace NO
{
    inline const juce::Colour YELLOW{0xfff5ea5au};
    inline const juce::Colour YELLOW_DARK{0xff6f6a31u};
    inline const juce::Colour BLUE{0xff39b5e0u};
    inline const juce::Colour BLUE_DARK{0xff235566u};
    inline const juce::Colour PURPLE{0xffb61de2u};
    inline const juce::Colour PURPLE_DARK{0xff6d2083u};
} // namespace NO

/** Kelvic. */
namespace KE
{
    inline const juce::Colour BEIGE{0xfff2dcc2u};
    inline const juce::Colour BEIGE_DARK{0xff766656u};
    inline const juce::Colour RED{0xffc45445u};
    inline const juce::Colour RED_DARK{0xff7a2f25u};
    inline const juce::Colour BROWN{0xffc48d78u};
    inline const juce::Colour BROWN_DARK{0xff654336u};
    inline const juce::Colour TEAL{0xff2f8a98u};
    inline const juce::Colour TEAL_DARK{0xff0b4e57u};
} // namespace KE

/** Retro. */
namespace MP
{
    inline const juce::Colour ORANGE{0xffba5900u};
    inline const juce::Colour ORANGE_DARK{0xff6b3300u};
    inline const juce::Colour GOLD{0xffb88608u};
    inline const juce::Colour GOLD_DARK{0xff5c4306u};
    inline const juce::Colour TEAL{0xff008c79u};
    inline const juce::Colour TEAL_DARK{0xff00493cu};
} // namespace MP

/** Midnight. */
namespace MN
{
    inline const juce::Colour PINK{0xffe00086u};
    inline const juce::Colour PINK_DARK{0xff84004fu};
    inline const juce::Colour CYAN{0xff0088a0u};
    inline const juce::Colour CYAN_DARK{0xff00474fu};
    inline const juce::Colour VIOLET{0xffd714ffu};
    inline const juce::Colour VIOLET_DARK{0xff6b0099u};
} // namespace MN

/** Forest. */
namespace FO
{
    inline const juce::Colour MOSS{0xff2b8900u};
    inline const juce::Colour MOSS_DARK{0xff214900u};
    inline const juce::Colour BROWN{0xffcc5b00u};
    inline const juce::Colour BROWN_DARK{0xff6d3100u};
    inline const juce::Colour SAGE{0xff009664u};
    inline const juce::Colour SAGE_DARK{0xff004c32u};
} // namespace FO

/** Copper. */
namespace CO
{
    inline const juce::Colour COPPER{0xffd84100u};
    inline const juce::Colour COPPER_DARK{0xff7c2300u};
    inline const juce::Colour PATINA{0xff008c79u};
    inline const juce::Colour PATINA_DARK{0xff00493cu};
    inline const juce::Colour BRASS{0xffb27c00u};
    inline const juce::Colour BRASS_DARK{0xff564200u};
} // namespace CO
} // namespace KX

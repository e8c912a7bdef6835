/*
 * Fills a shortcut overlay with nine rows, each a label and its key bindings: single-key toggles,
 * down and up pairs for stepped controls, and two rows bound to modifier codes from
 * KX_ModifierKeyHandler instead of letters, so that tests build the same rows as the product.
 */
#pragma once

#include "panel/KX_ModifierKeyHandler.h"
#include "settings/KX_ShortcutOverlay.h"

namespace orvel::test
{
/** The product's nine shortcut rows, in the product editor's order. */
inline void addProductRows (KX_ShortcutOverlay& o)
{
    constexpr int shift = KX_ModifierKeyHandler::shiftCode;
    constexpr int alt = KX_ModifierKeyHandler::altCode;
    o.addRow ("Active", {{"active", 'E'}});
    o.addRow ("Delta", {{"delta", 'D'}});
    o.addRow ("Depth", {{"depth_down", 'Q'}, {"depth_up", 'W'}});
    o.addRow ("Crossover", {{"crossover_down", 'A'}, {"crossover_up", 'S'}});
    o.addRow ("Tilt", {{"tilt_down", 'Y'}, {"tilt_up", 'X'}});
    o.addRow ("Recover", {{"recover_down", 'R'}, {"recover_up", 'T'}});
    o.addRow ("Output", {{"output_down", 'V'}, {"output_up", 'B'}});
    o.addRow ("Focus Listen LF", {{"focus_lf", shift}});
    o.addRow ("Focus Listen HF", {{"focus_hf", alt}});
}
} // namespace orvel::test

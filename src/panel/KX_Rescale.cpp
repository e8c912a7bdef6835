/*
 * Stores the UI scale factor unchecked; getEffectiveScale maps 0 or below to 1.
 */
#include "panel/KX_Rescale.h"

void KX_Rescale::setScale (float newScale)
{
    scale = newScale;
}

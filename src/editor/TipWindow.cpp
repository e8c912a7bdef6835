#include "editor/TipWindow.h"

TipWindow::TipWindow()
{
    setOpaque (! seeThrough);
    setInterceptsMouseClicks (false, false);
}

void TipWindow::setSeeThrough (bool shouldBeSeeThrough)
{
    seeThrough = shouldBeSeeThrough;
    setOpaque (! seeThrough);
}

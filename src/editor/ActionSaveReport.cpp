#include "editor/ActionSaveReport.h"

ActionSaveReport::ActionSaveReport (Tell tellFailure) : tell (std::move (tellFailure)) {}

bool ActionSaveReport::saved (const juce::Result& result)
{
    if (result.wasOk())
        return true;
    if (! toldThisTurn)
    {
        toldThisTurn = true;
        // Runs once the action's whole turn is over, so its later failures stay untold.
        triggerAsyncUpdate();
        if (tell)
            tell (result);
    }
    return false;
}

void ActionSaveReport::handleAsyncUpdate()
{
    toldThisTurn = false;
}

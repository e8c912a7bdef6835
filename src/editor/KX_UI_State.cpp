#include "editor/KX_UI_State.h"

#include "params/UberParamManager.h"

KX_UI_State::KX_UI_State (UberParamManager* paramsToWatch) : params (paramsToWatch) {}

void KX_UI_State::checkForUpdates()
{
    if (params == nullptr)
        return;

    auto& manager = params->getParamManager();
    for (const auto index : watchedIndices)
    {
        auto* parameter = manager[index];

        // The mark is taken before the value is read, so a change landing in between is
        // reported again by the next look instead of leaving a stale value on screen. Both
        // steps are atomic: bits and flags other threads set meanwhile are never lost.
        if (! parameter->isChangedReset (Parameter::editorBit))
            continue;

        const auto value = parameter->getLogicalValue();
        const auto flags = parameter->paramChangeFlags.exchange (0);

        listeners.call ([&] (Listener& l) { l.uiStateChanged (index, value, flags); });
    }
}

#pragma once

// The newer settings dialog's Local Data section, reached as a user reaches it.

#include "MouseClicks.h"
#include "OverlayTestHelpers.h"
#include "settings/KX_LocalDataSectionBody.h"
#include "settings/KX_SettingsOverlay.h"
#include "window/OrvelEditor.h"

namespace orvel::test
{
/** Settings, then Local Data, as a user clicks them: the section with the delete button. */
inline KX_LocalDataSectionBody* openLocalDataSection (OrvelEditor& editor)
{
    clickOn (editor.getSettingsIconButton());
    auto* window = editor.getSettingsWindow();
    if (window == nullptr)
        return nullptr;
    auto& frame = *dynamic_cast<KX_SettingsOverlay*> (window->getContentComponent());
    for (auto& section : frame.getSections())
        if (section.name == "Local Data")
        {
            // The list rows are known once the dialog has painted.
            pumpUntil ([&] { return ! section.listBounds.isEmpty(); });
            clickAt (frame, section.listBounds.getCentre());
            auto* body = dynamic_cast<KX_LocalDataSectionBody*> (section.items[0].component.get());
            return body != nullptr && body->getDeleteButton().isShowing() ? body : nullptr;
        }
    return nullptr;
}
} // namespace orvel::test

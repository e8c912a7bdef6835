#pragma once

#include "editor/ProductAlert.h"

/** What the older settings dialog asks of the editor that opened it: whether the stored reply of
    the version lookup names a newer version, and its alerts. The editor base implements it; the dialog sits below
    the editor windows and knows the editor only through this. Message thread only. */
class SettingsOverlayEditor
{
public:
    virtual ~SettingsOverlayEditor() = default;

    /** Compares the stored reply of the last lookup with the built-in version again. */
    virtual void refreshLocalProductUpdateInfo() = 0;
    /** Whether the stored reply names a newer version than this build. */
    virtual bool isUpdateAvailable() const = 0;
    /** Shows one of the product's alert boxes, without waiting. */
    virtual void showAlert (const ProductAlert& alert) = 0;
};

#pragma once

#include "editor/ProductAlert.h"

/** What the settings sections ask of the editor that opened them: its UI scale, the slider
    modes, the version lookup and its alerts. The editor implements it; the sections hold a pointer that may
    be null. Message thread only. */
class KX_SettingsEditor
{
public:
    virtual ~KX_SettingsEditor() = default;

    /** The editor's UI scale (without the host's factor). */
    virtual float getUiScale() const = 0;
    /** Rescales the editor, and with it an open settings dialog. */
    virtual void setScale (float uiScale) = 0;
    /** Applies drag mode (0 velocity, 1 linear), sensitivity (1 to 200) and the swap of
        continuous and stepped dragging (1 swapped) to every slider of the editor. */
    virtual void updateSliderMode (int mode, int sensitivity, int incrementMode) = 0;

    /** Starts a version lookup now (force) or when the last one is more than a day old. */
    virtual void checkProductUpdateExists (bool force) = 0;
    /** Whether the stored reply names a newer version than this build. */
    virtual bool isUpdateAvailable() const = 0;
    /** Counts the lookups that have answered, failed or not; a reader tells a new answer from
        an old one by the count. */
    virtual int getLookupAnswerCount() const = 0;
    /** Counts the lookups that failed: no connection, an HTTP error status, or a reply that is
        not a version. */
    virtual int getLookupFailureCount() const = 0;

    /** Shows one of the product's alert boxes, without waiting. */
    virtual void showAlert (const ProductAlert& alert) = 0;
};

#pragma once

/** Carries the editor's UI scale factor. A factor of 0 or below (the unset -1 included) counts
    as 1 wherever it is used. Message thread only. */
class KX_Rescale
{
public:
    virtual ~KX_Rescale() = default;

    /** Stores the factor; nothing else. */
    virtual void setScale (float newScale);

    float getScale() const noexcept { return scale; }
    /** The factor to place and stroke with: the stored one when above 0, else 1. */
    float getEffectiveScale() const noexcept { return scale > 0.0f ? scale : 1.0f; }

protected:
    float scale = -1.0f;
};

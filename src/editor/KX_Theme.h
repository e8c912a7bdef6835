#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A colour theme: a name and a fixed number of colour slots indexed by SlotEnum.
    The slot storage never moves after construction: asset layers keep pointers into it. */
template <typename SlotEnum> class KX_Theme
{
public:
    static constexpr int defaultNumSlots = static_cast<int> (SlotEnum::numSlots);

    /** A theme with every slot transparent black. */
    explicit KX_Theme (juce::String themeName = {}, int numSlots = defaultNumSlots)
        : name (std::move (themeName)), colours ((size_t) juce::jmax (0, numSlots))
    {
    }

    KX_Theme (const KX_Theme&) = default;
    KX_Theme (KX_Theme&&) noexcept = default;
    // Assignment would be free to reallocate the slots; copyFrom keeps them in place.
    KX_Theme& operator= (const KX_Theme&) = delete;
    KX_Theme& operator= (KX_Theme&&) = delete;

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }

    int getNumSlots() const noexcept { return (int) colours.size(); }

    /** The colour of a slot; transparent black for an index outside the theme. */
    juce::Colour getColour (int slot) const noexcept
    {
        return isValid (slot) ? colours[(size_t) slot] : juce::Colour();
    }
    juce::Colour getColour (SlotEnum slot) const noexcept { return getColour (static_cast<int> (slot)); }

    /** Writes one slot; an index outside the theme is ignored. */
    void setColour (int slot, juce::Colour colour) noexcept
    {
        if (isValid (slot))
            colours[(size_t) slot] = colour;
    }
    void setColour (SlotEnum slot, juce::Colour colour) noexcept { setColour (static_cast<int> (slot), colour); }

    /** The storage of a slot, stable for the theme's life; null for an index outside the theme. */
    const juce::Colour* getSlot (int slot) const noexcept { return isValid (slot) ? &colours[(size_t) slot] : nullptr; }

    /** Copies another theme's slots in place and takes its name, when both have the same number
        of slots; otherwise changes nothing and returns false. */
    bool copyFrom (const KX_Theme& other)
    {
        if (other.getNumSlots() != getNumSlots())
            return false;
        if (&other != this)
        {
            std::copy (other.colours.begin(), other.colours.end(), colours.begin());
            name = other.name;
        }
        return true;
    }

private:
    bool isValid (int slot) const noexcept { return slot >= 0 && slot < (int) colours.size(); }

    juce::String name;
    std::vector<juce::Colour> colours;
};

#pragma once

#include "SvgWriter.h"

#include <map>

/** Draws the product's vector artwork: every SVG file of the embedded-files table, by source file
    name. The recoloured parts are drawn in the placeholder colours that the asset catalogue binds
    to theme slots; everything else in neutral, theme-independent greys. Light comes from above:
    highlights and shadows live only on layers that never rotate. Texts are outlined glyphs. */
class OrvelArtwork
{
public:
    /** fontDir holds OpenSans-Semibold.ttf and OpenSans-Bold.ttf. */
    explicit OrvelArtwork (const juce::File& fontDir);

    /** False when a font could not be read. */
    bool isValid() const { return semibold != nullptr && bold != nullptr; }

    /** File name ("knob_big_0.svg") to SVG text, for every SVG file of the table. */
    std::map<juce::String, juce::String> drawAll() const;

    /** The brand mark, in a 31 x 38 box; also drawn into the PNG logo. */
    static juce::Path brandMark();

private:
    juce::Path text (const juce::String& line, float emSize, bool useBold, float tracking, float centreX,
                     float baselineY) const;

    juce::String knobScale (int size, float halfRangeDeg, int ticks, bool twoGradients) const;
    juce::String knobRing (int size) const;
    juce::String knobBody (int size) const;
    juce::String knobTop (int size) const;

    enum class Shape
    {
        rect,
        round
    };
    juce::String buttonBase (int size, Shape shape) const;
    juce::String buttonShading (int size, Shape shape) const;
    juce::String buttonMarking (const juce::String& prefix, bool lit, int which = 3) const;

    juce::String linkPiece (juce::Colour c) const;
    juce::String weightPiece (juce::Colour c, bool sides) const;
    juce::String caption (const juce::String& line) const;
    juce::String toolbarIcon (const juce::String& name, bool on) const;
    juce::String dragHandle (bool ring) const;
    juce::String logo() const;
    juce::String background() const;

    juce::Typeface::Ptr semibold, bold;
};

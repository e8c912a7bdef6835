#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The maker's shared painter routines for product panels: display backgrounds, knobs, marker rings
    and value pointers. Every routine is static, paints into the given context and keeps no state;
    the knob painters share the decoded noise texture through the image cache.
    Message thread only (paint calls); each call builds its paths and gradients afresh. */
class LookAndFeelQLN
{
public:
    LookAndFeelQLN() = delete;

    /** A large display panel: eight nested layers, an inner shadow and an optional glare band.
        When inactive every layer is drawn at 30 % of its alpha. Leaves the context's opacity at 1. */
    static void drawLargeDisplayBackground (juce::Graphics&, int x, int y, int width, int height, bool active,
                                            float scale, bool glare);

    /** A recessed display: a frame ring shaded on its upper-left half and a graded screen face.
        Its gradients are anchored at y = 0 of the context. */
    static void drawDisplayBackground (juce::Graphics&, const juce::Rectangle<int>& area, float scale);
    /** The same on the component's local bounds. */
    static void drawDisplayBackground (juce::Graphics&, juce::Component&, float scale);
    /** The recessed display with tighter corners and gradients anchored at the area. */
    static void drawGlimraDisplayBackground (juce::Graphics&, const juce::Rectangle<int>& area, float scale);

    /** Draws nothing: the plain knob has no face in this library. */
    static void drawQLNKnob (juce::Graphics&, int, int, int, int, juce::Slider&, float) {}
    static void drawQLNKnob (juce::Graphics&, int, int, int, int, int, juce::Slider&, float) {}

    /** The base shared by the knobs: shadows, two rim gradients, an inner disc and a highlight on knob. */
    static void drawQLNKnobBBase (juce::Graphics&, const juce::Rectangle<float>& knob, float scale);

    /** A round knob with a knurled ring turning with the value, pointers, a cap and the noise texture.
        Reads only the slider's value and range. sizeOverride (when above 0 and below the fitted size)
        shrinks the knob and keeps it centred. */
    static void drawQLNKnobB (juce::Graphics&, int x, int y, int width, int height, int sizeOverride, juce::Slider&,
                              float scale);
    static void drawQLNKnobB (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider, float scale)
    {
        drawQLNKnobB (g, x, y, width, height, 0, slider, scale);
    }

    /** A pointer-head knob: faceted head lit by its angle, a shadow stack, a centre line and a marker. */
    static void drawQLNChickenKnob (juce::Graphics&, int x, int y, int width, int height, int sizeOverride,
                                    juce::Slider&, float scale);
    static void drawQLNChickenKnob (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider,
                                    float scale)
    {
        drawQLNChickenKnob (g, x, y, width, height, 0, slider, scale);
    }

    /** A second pointer-head knob with a curved head outline and its own facets. */
    static void drawQLNChickenKnobB (juce::Graphics&, int x, int y, int width, int height, int sizeOverride,
                                     juce::Slider&, float scale);
    static void drawQLNChickenKnobB (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider,
                                     float scale)
    {
        drawQLNChickenKnobB (g, x, y, width, height, 0, slider, scale);
    }

    /** A ring of steps + 1 ticks from startDegrees over rangeDegrees (0 = 12 o'clock, clockwise) with a
        shadow, and two larger end marks at the start and the end of the range. With fewer than one step
        only the end marks are drawn. */
    static void drawMarkersB (juce::Graphics&, juce::Rectangle<float> area, int steps, float startDegrees,
                              float rangeDegrees, juce::Colour colour, juce::Colour shadowColour, float shadowOffset);
    /** Draws nothing. */
    static void drawMarkers (juce::Graphics&, juce::Rectangle<float>, int, float, float, juce::Colour, juce::Colour,
                             float)
    {
    }

    /** A white value pointer on a 264° sweep (proportion 0..1) over the square fitted into the box, with a
        shadow shifted by shadowOffset. The box's x is replaced when it is wider than high. */
    static void drawMarker (juce::Graphics&, int x, int y, int width, int height, float proportion, float shadowOffset);
    /** The same pointer on a 280° sweep, on the square inset by 9 × scale, without shadow. */
    static void drawMarker2 (juce::Graphics&, int x, int y, int width, int height, float proportion, float scale);

    /** (cos (angle − lightAngle) + 1) / 2, squared when asked; angles in radians. */
    static float getBrightness (float angle, float lightAngle, bool squared);

    /** The knob's pointer angle in radians from 12 o'clock: −132° at the minimum, +132° at the maximum
        (the minimum when the range is empty). */
    static double getKnobAngle (const juce::Slider&);

    /** The square a knob occupies in a box: its left edge and side; y is never moved. */
    struct KnobFit
    {
        int x = 0;
        int size = 0;
    };
    static KnobFit fitKnob (int x, int width, int height, int sizeOverride);

    /** The size class of drawQLNKnobB (0 … 3) for a box width at the given scale. */
    static int getKnobSizeClass (int width, float scale);
};

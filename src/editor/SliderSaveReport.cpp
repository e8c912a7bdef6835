/*
 * Turns each outcome passed to saved() into at most one call of the tell function per gesture,
 * with the slider's drag callbacks marking where a gesture starts and ends.
 */
#include "editor/SliderSaveReport.h"

void SliderSaveReport::attach (juce::Slider& slider, Tell tellFailure)
{
    tell = std::move (tellFailure);
    slider.onDragStart = [this]
    {
        dragging = true;
        told = false;
        // A new gesture forgets any failure held.
        held = juce::Result::ok();
    };
    slider.onDragEnd = [this] { dragEnded(); };
}

void SliderSaveReport::saved (const juce::Result& result)
{
    if (result.wasOk())
    {
        held = result;
        told = false;
        return;
    }
    if (dragging)
    {
        held = result;
        return;
    }
    if (! told && tell)
        tell (result);
    told = true;
}

void SliderSaveReport::dragEnded()
{
    dragging = false;
    if (held.failed() && ! told && tell)
    {
        told = true;
        tell (held);
    }
    held = juce::Result::ok();
}

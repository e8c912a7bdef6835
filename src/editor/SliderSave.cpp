#include "editor/SliderSave.h"

#include <utility>

SliderSave::~SliderSave()
{
    if (auto* slider = attached.getComponent())
    {
        slider->onDragStart = nullptr;
        slider->onDragEnd = nullptr;
    }
    // A dialog closed during a drag still keeps the value dragged to; nobody is left to tell of a
    // failure.
    if (auto save = std::exchange (pending, nullptr))
        save();
}

void SliderSave::attach (juce::Slider& slider, Tell tellFailure)
{
    attached = &slider;
    tell = std::move (tellFailure);
    slider.onDragStart = [this]
    {
        ++drags;
        told = false;
    };
    // The drag's last steps may still be queued (a dialog that passes them on by message): the
    // save waits for them.
    slider.onDragEnd = [this]
    {
        ++ended;
        triggerAsyncUpdate();
    };
}

void SliderSave::changed (Save save)
{
    if (drags > 0)
        pending = std::move (save);
    else
        run (save);
}

void SliderSave::handleAsyncUpdate()
{
    // A drag begun since the end stays one gesture with it.
    drags -= std::exchange (ended, 0);
    if (drags > 0)
        return;
    if (auto save = std::exchange (pending, nullptr))
        run (save);
}

void SliderSave::run (const Save& save)
{
    const auto result = save();
    if (result.wasOk())
    {
        told = false;
        return;
    }
    if (! told && tell)
        tell (result);
    told = true;
}

#include "editor/SliderSave.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::MouseEvent mouseAt (juce::Slider& slider, juce::ModifierKeys mods)
{
    const auto at = slider.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &slider, &slider, now, at, now, 1, false);
}

// A dialog declares its save after the slider, so the save goes first; a drag can still end after
// that, when the slider goes in the middle of it. The end must not reach the save that is gone.
TEST (SliderSave, ADragThatEndsAfterTheSaveIsGoneDoesNotReachIt)
{
    for (const bool sliderGoesMidDrag : {false, true})
    {
        SCOPED_TRACE (sliderGoesMidDrag ? "the slider goes during the drag" : "the mouse is released");
        auto slider = std::make_unique<juce::Slider>();
        slider->setBounds (0, 0, 100, 20);
        int told = 0, saved = 0;
        auto save = std::make_unique<SliderSave>();
        save->attach (*slider, [&told] (const juce::Result&) { ++told; });
        slider->mouseDown (mouseAt (*slider, juce::ModifierKeys::leftButtonModifier));
        save->changed (
            [&saved]
            {
                ++saved;
                return juce::Result::fail ("no room");
            });
        EXPECT_EQ (saved, 0) << "held for the drag's end";

        save.reset();
        EXPECT_EQ (saved, 1) << "the value dragged to was not saved when the dialog closed";
        EXPECT_FALSE (slider->onDragStart || slider->onDragEnd) << "the slider keeps a handler of the gone save";
        if (sliderGoesMidDrag)
            slider.reset();
        else
            slider->mouseUp (mouseAt (*slider, {}));
        orvel::test::runMessageLoopFor (30);
        EXPECT_EQ (told, 0);
    }
}
} // namespace

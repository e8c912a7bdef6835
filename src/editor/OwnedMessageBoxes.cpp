#include "editor/OwnedMessageBoxes.h"

#include <algorithm>

OwnedMessageBoxes::~OwnedMessageBoxes()
{
    close();
}

void OwnedMessageBoxes::show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                              const juce::StringArray& buttons, juce::Component* over, Answered answered)
{
    jassert (buttons.size() >= 1 && buttons.size() <= 3);
    auto& lookAndFeel = over != nullptr ? over->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    std::shared_ptr<juce::AlertWindow> box (
        lookAndFeel.createAlertWindow (title, message, buttons[0], buttons[1], buttons[2], icon, buttons.size(), over));
    if (box == nullptr)
        return;
    boxes.push_back (box);

    // The modal manager keeps the callback after the box is deleted and then calls it with 0: the
    // callback holds the box only weakly and does nothing once the box is gone from here.
    std::weak_ptr<juce::AlertWindow> shown (box);
    auto finished = [this, shown, answered = std::move (answered)] (int result)
    {
        auto answeredBox = shown.lock();
        if (answeredBox == nullptr)
            return;
        boxes.erase (std::remove (boxes.begin(), boxes.end(), answeredBox), boxes.end());
        answeredBox.reset();
        // The answer may close the holder or open the next box, so it runs last.
        if (answered)
            answered (result);
    };
    // Not deleted when dismissed: only this holder deletes its boxes.
    box->enterModalState (true, juce::ModalCallbackFunction::create (std::move (finished)), false);
}

void OwnedMessageBoxes::close()
{
    // Deleting a modal component ends its modal state at once: the other windows take input again.
    auto closing = std::move (boxes);
    boxes.clear();
    closing.clear();
}

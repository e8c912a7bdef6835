#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The alert boxes and questions held by the object that opened them. Each box is JUCE's
    AlertWindow in the look of the component it is placed over, modal and asynchronous as JUCE's
    own; but this holder, not JUCE's modal manager, owns it. Every box still open closes without
    answering when its holder goes or close() is called, so no box of a closed editor is left on
    the screen blocking the other editors of the process, and no answer reaches an object that
    has gone. Message thread only. */
class OwnedMessageBoxes
{
public:
    /** Gets the value of the button that closed the box: for two buttons 1 for the first and 0
        for the second (and for escape), 0 for a single button. */
    using Answered = std::function<void (int result)>;

    OwnedMessageBoxes() = default;
    /** Closes every open box without answering. */
    ~OwnedMessageBoxes();

    /** Shows a box with one to three buttons over `over` (free standing without one) without
        waiting. `answered` runs once a button closed it; never for a box that was closed. */
    void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
               const juce::StringArray& buttons, juce::Component* over = nullptr, Answered answered = {});

    /** Closes every open box without answering; nothing when none is open. */
    void close();

    /** The boxes on the screen now. */
    int getNumOpen() const noexcept { return (int) boxes.size(); }

private:
    std::vector<std::shared_ptr<juce::AlertWindow>> boxes;

    JUCE_DECLARE_NON_COPYABLE (OwnedMessageBoxes)
};

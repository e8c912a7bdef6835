#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tells a failed save of a setting once per user action: the first failure within one turn of
    the message loop is told, and the ones after it in the same turn are held back, as one click
    may store several times (a radio group's click also reports the button it turned off). A
    failure in a later turn is told again. Message thread only. */
class ActionSaveReport : private juce::AsyncUpdater
{
public:
    using Tell = std::function<void (const juce::Result&)>;

    explicit ActionSaveReport (Tell tellFailure);

    /** The outcome of one save; returns whether it succeeded. */
    bool saved (const juce::Result& result);

private:
    void handleAsyncUpdate() override;

    Tell tell;
    bool toldThisTurn = false;
};

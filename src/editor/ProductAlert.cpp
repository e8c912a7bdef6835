/*
 * Builds the product's alert boxes and hands them to an OwnedMessageBoxes holder; the two failure
 * factories share one sentence form for the reason.
 */
#include "editor/ProductAlert.h"

namespace
{
/** "<what> could not be saved: <reason>." with the reason as the system gives it. */
juce::String notSavedMessage (const juce::String& what, const juce::Result& failure)
{
    // A reason "Disk full" gives "The setting could not be saved: Disk full."; an empty or blank
    // reason gives the fallback sentence, which then gets its closing full stop.
    auto reason = failure.getErrorMessage().trim();
    if (reason.isEmpty())
        reason = "The file could not be written";
    if (! reason.endsWithChar ('.'))
        reason << '.';
    return what + " could not be saved: " + reason;
}
} // namespace

void ProductAlert::showIn (OwnedMessageBoxes& boxes) const
{
    boxes.show (juce::MessageBoxIconType::NoIcon, title, message, {button.isEmpty() ? "Ok" : button}, owner);
}

ProductAlert ProductAlert::settingNotSaved (const juce::Result& failure, juce::Component* owner)
{
    return {"Setting not saved", notSavedMessage ("The setting", failure), "Ok", owner};
}

ProductAlert ProductAlert::presetNotSaved (const juce::String& what, const juce::Result& failure,
                                           juce::Component* owner)
{
    return {"Preset not saved", notSavedMessage (what, failure), "Ok", owner};
}

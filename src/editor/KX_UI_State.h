#pragma once

#include "editor/OrderedListenerList.h"

#include <juce_core/juce_core.h>

class UberParamManager;

/** Turns the parameters' change marks into calls for the user interface: on every refresh tick
    the editor asks it to look at the watched parameters, and each one that changed since the
    last look is reported once to every listener, with its logical value and the sources of the
    change. Message thread. */
class KX_UI_State
{
public:
    /** A receiver of parameter changes, called on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** index: the parameter's index; value: its logical value (in its own unit);
            changeFlags: the change-source bits recorded since the last report, 0 for none. */
        virtual void uiStateChanged (int index, double value, unsigned int changeFlags) = 0;
    };

    /** params may be null: then nothing is ever reported. */
    explicit KX_UI_State (UberParamManager* params);

    /** Appends a parameter index; indices are looked at in the order they were added. */
    void watch (int index) { watchedIndices.add (index); }
    const juce::Array<int>& getWatchedIndices() const noexcept { return watchedIndices; }

    /** Listeners are called in the order they were added; adding one twice has no effect. */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** One look at the watched parameters: every parameter with the editor's change mark loses
        that mark and its change-source word, and is reported with both. Allocates nothing. */
    void checkForUpdates();

private:
    UberParamManager* params = nullptr;
    juce::Array<int> watchedIndices;
    OrderedListenerList<Listener> listeners;
};

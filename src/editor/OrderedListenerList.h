#pragma once

#include <juce_core/juce_core.h>

/** A list of non-owned listeners called in the order in which they were added.

    juce::ListenerList of this framework version calls its listeners last-added first, while the
    editor's receivers rely on registration order (the main panel before the editor template).
    During a call, a listener removed before its turn is not called and one added is first called
    by the next call; calls may nest. LockType guards the list against other threads
    (juce::DummyCriticalSection when every call happens on one thread). */
template <class ListenerClass, class LockType = juce::DummyCriticalSection> class OrderedListenerList
{
public:
    OrderedListenerList() = default;
    OrderedListenerList (const OrderedListenerList&) = delete;
    OrderedListenerList& operator= (const OrderedListenerList&) = delete;

    /** Adding a listener that is already in the list has no effect. */
    void add (ListenerClass* listener)
    {
        jassert (listener != nullptr);
        const typename LockType::ScopedLockType sl (lock);
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerClass* listener)
    {
        const typename LockType::ScopedLockType sl (lock);
        const auto index = listeners.indexOf (listener);
        if (index < 0)
            return;

        listeners.remove (index);
        for (auto* pass = activePasses; pass != nullptr; pass = pass->outer)
        {
            if (index < pass->next)
                --pass->next;
            if (index < pass->end)
                --pass->end;
        }
    }

    bool contains (ListenerClass* listener) const
    {
        const typename LockType::ScopedLockType sl (lock);
        return listeners.contains (listener);
    }

    int size() const
    {
        const typename LockType::ScopedLockType sl (lock);
        return listeners.size();
    }

    /** Calls callback (ListenerClass&) on every listener, first added first. */
    template <typename Callback> void call (Callback&& callback)
    {
        const typename LockType::ScopedLockType sl (lock);
        Pass pass{0, listeners.size(), activePasses};
        activePasses = &pass;

        while (pass.next < pass.end)
            callback (*listeners.getUnchecked (pass.next++));

        activePasses = pass.outer;
    }

private:
    // One running call: the index of the next listener and the end fixed when the call began.
    struct Pass
    {
        int next;
        int end;
        Pass* outer;
    };

    juce::Array<ListenerClass*> listeners;
    Pass* activePasses = nullptr;
    LockType lock;
};

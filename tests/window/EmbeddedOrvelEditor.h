#pragma once

// Orvel's editor embedded in a plain window of a host, as a DAW shows it on Linux: the editor's
// window is a child of the host's, and it learns where it is on the screen only from the X
// server. Used through the server's own pointer (ServerInput), so the windows get what a user's
// mouse gives them.

#include "EditorTestKit.h"
#include "OpenOrvelEditor.h"
#include "ServerInput.h"

#include <memory>

namespace orvel::test
{
/** A processor made by the module's factory and its editor, at a scale, embedded in a host frame
    with its top-left corner at a place on the screen, past the start-up curtain. */
struct EmbeddedOrvelEditor
{
    EmbeddedOrvelEditor (juce::Point<int> topLeft, float scale = 1.0f)
        : processor (dynamic_cast<OrvelProcessor*> (createPluginFilter())), at (topLeft)
    {
        usePrivateDisplay();
        editor.reset (dynamic_cast<OrvelEditor*> (processor->createEditorIfNeeded()));
        editor->setScale (scale);
        frame = std::make_unique<orvel::host::HostFrame> (editor->getLocalBounds() + topLeft);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0, frame->getNativeHandle());
        editor->setVisible (true);
        runMessageLoopUntil ([this] { return editor->getTickCount() >= 5; });
    }
    ~EmbeddedOrvelEditor()
    {
        editor.reset();
        frame.reset();
        runMessageLoopFor (30);
    }

    KX_Orvel_Main_Component& panel() { return editor->getMainPanel(); }
    /** A rectangle of the editor on the screen, from where the host put its frame: not from the
        editor's own idea of its screen position, which is what is tested. */
    juce::Rectangle<int> onScreen (juce::Rectangle<int> inEditor) const { return inEditor + at; }
    /** The Depth knob on the screen. */
    juce::Rectangle<int> depthKnob()
    {
        return onScreen (editor->getLocalArea (&panel(), panel().depth.getSliders()[0].slider->getBounds()));
    }
    /** The window that takes the keyboard focus when a user clicks into the editor. */
    void* focusWindow() const { return editor->getPeer()->getNativeHandle(); }
    /** Moves the host's frame, as a user drags the host window. */
    void moveTo (juce::Point<int> topLeft)
    {
        at = topLeft;
        frame->moveTo (topLeft);
    }

    std::unique_ptr<OrvelProcessor> processor;
    std::unique_ptr<OrvelEditor> editor;
    std::unique_ptr<orvel::host::HostFrame> frame;
    juce::Point<int> at;
};
} // namespace orvel::test

#pragma once

#include "editor/KX_UI_State.h"
#include "panel/BetterSlider.h"
#include "panel/KX_Asset.h"
#include "panel/KX_Button.h"
#include "panel/KX_Geometry.h"
#include "panel/KX_ModifierKeyHandler.h"
#include "panel/KX_Slider.h"
#include "params/UberParamManager.h"
#include "processor/QuillonAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The generic half of a product's main panel: the lists of its controls, the wiring of slider
    gestures to host gestures and parameter changes, the keyboard shortcuts with the focus
    outline, the right-click menu that leads to the shortcut editor, and the 60 Hz timer, which
    runs the focus tracking and then the product's timerCallbackDerived(). The product class
    fills in the controls, reacts to clicks and parameter changes, and feeds its meters.

    Derived must provide `QuillonAudioProcessor* getProcessor()` and `void timerCallbackDerived()`.
    Message thread only. */
template <typename Derived>
class KX_MainComponentBase : public juce::Component,
                             public KX_Geometry,
                             public juce::Timer,
                             public juce::Button::Listener,
                             public juce::Slider::Listener,
                             public KX_UI_State::Listener,
                             public KX_Asset::Listener
{
public:
    static constexpr int timerHz = 60;
    static constexpr int shortcutsMenuId = 9001;

    /** Stops the timer, leaves the poller and restores every hold key still engaged. */
    ~KX_MainComponentBase() override
    {
        if (uiState != nullptr)
            uiState->removeListener (this);
        stopTimer();
        shortcuts.releaseAll();
    }

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isRightButtonDown())
        {
            grabKeyboardFocus();
            return;
        }

        auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
        if (editor == nullptr)
            return;
        juce::Component::SafePointer<juce::AudioProcessorEditor> weakEditor (editor);
        auto show = onGlobalContextMenu;
        juce::MessageManager::callAsync (
            [weakEditor, show]
            {
                auto* ed = weakEditor.getComponent();
                if (ed == nullptr || ! show)
                    return;
                juce::PopupMenu menu;
                menu.addItem (shortcutsMenuId, "Shortcuts...");
                menu.addSeparator();
                const auto now = juce::Time::getCurrentTime();
                const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                              0.0f, 0.0f, 0.0f, ed, ed, now, {}, now, 1, false);
                show (event, menu);
            });
    }

    bool keyPressed (const juce::KeyPress& key) override { return shortcuts.keyPressed (key, textFieldHasFocus()); }

    bool keyStateChanged (bool isKeyDown) override
    {
        if (! isKeyDown)
            shortcuts.keyReleased();
        return false;
    }

    //==============================================================================
    void sliderValueChanged (juce::Slider* s) override
    {
        auto* p = processorForGestures();
        const int index = indexOfSubSlider (s);
        if (p != nullptr && index >= 0)
            p->setParameterNotifyingHost (index, (float) s->getValue());
    }

    void sliderDragStarted (juce::Slider* s) override
    {
        const int index = indexOfSubSlider (s);
        if (auto* p = processorForGestures(); p != nullptr && index >= 0)
        {
            p->beginParameterChangeGesture (index);
            paramManager->touchParameterFromUI (index);
        }
        shortcuts.dragInProgress = true;
    }

    void sliderDragEnded (juce::Slider* s) override
    {
        const int index = indexOfSubSlider (s);
        if (auto* p = processorForGestures(); p != nullptr && index >= 0)
        {
            paramManager->releaseParameterFromUI (index);
            p->endParameterChangeGesture (index);
        }
        shortcuts.dragInProgress = false;
    }

    void assetNeedsRepaint (KX_Asset*) override { repaint(); }

    /** Focus tracking, then the product's meter feed. */
    void timerCallback() override
    {
        focusTrackingTick();
        static_cast<Derived*> (this)->timerCallbackDerived();
    }

    //==============================================================================
    /** Shift and Alt hold keys, letter hold keys released meanwhile, and the outline. */
    void focusTrackingTick()
    {
        auto* focused = focusedComponent ? focusedComponent() : nullptr;
        KX_ModifierKeyHandler::FocusInput in;
        in.textFieldFocused = dynamic_cast<juce::TextEditor*> (focused) != nullptr;

        auto* parent = getParentComponent();
        const auto holds = [focused] (juce::Component& c)
        { return focused != nullptr && (focused == &c || c.isParentOf (focused)); };
        in.hasFocus = holds (*this) || (parent != nullptr && holds (*parent));

        in.pointer = shortcuts.dragInProgress;
        if (parent != nullptr && pointerInParent)
            in.pointer = parent->getLocalBounds().contains (pointerInParent (*parent)) || shortcuts.dragInProgress;

        in.modifiers = currentModifiers ? currentModifiers() : juce::ModifierKeys();
        if (shortcuts.focusTrackingTick (in))
            repaint();
    }

    /** Whether the outline is drawn now. */
    bool isFocusOutlineShown() const noexcept { return shortcuts.focusShown && shortcuts.visualizeFocus; }

    const juce::Array<KX_Slider*>& getSliders() const noexcept { return sliders; }
    const juce::Array<KX_Button*>& getButtons() const noexcept { return buttons; }
    const juce::Array<BetterSlider*>& getSubSliders() const noexcept { return subSliders; }
    int getChannelMode() const noexcept { return channelMode; }

    /** The keyboard shortcuts; the shortcut editor writes their codes and switches. */
    KX_ModifierKeyHandler shortcuts;

    /** Shows the editor's right-click menu, given the panel's own items and an event on the
        editor; the editor installs it. Without it a right click shows nothing. */
    std::function<void (const juce::MouseEvent&, juce::PopupMenu&)> onGlobalContextMenu;

    // What the focus tracking reads of the desktop; replaceable so tests move the mouse, hold
    // modifier keys and move the keyboard focus without a window manager.
    std::function<juce::Point<int> (juce::Component& parent)> pointerInParent = [] (juce::Component& parent)
    { return parent.getMouseXYRelative(); };
    std::function<juce::ModifierKeys()> currentModifiers = []
    { return juce::ModifierKeys::getCurrentModifiersRealtime(); };
    std::function<juce::Component*()> focusedComponent = [] { return juce::Component::getCurrentlyFocusedComponent(); };

protected:
    KX_MainComponentBase() = default;

    bool textFieldHasFocus() const
    {
        return dynamic_cast<juce::TextEditor*> (focusedComponent ? focusedComponent() : nullptr) != nullptr;
    }

    /** The parameter index of a sub-slider of this panel, or -1. */
    int indexOfSubSlider (juce::Slider* s) const
    {
        for (auto* sub : subSliders)
            if (sub == s)
                return sub->getParameterIndex();
        return -1;
    }

    QuillonAudioProcessor* processorForGestures()
    {
        auto* p = static_cast<Derived*> (this)->getProcessor();
        return paramManager != nullptr ? p : nullptr;
    }

    juce::Array<KX_Slider*> sliders;
    juce::Array<KX_Button*> buttons;
    juce::Array<BetterSlider*> subSliders;
    UberParamManager* paramManager = nullptr;
    KX_UI_State* uiState = nullptr;
    std::unique_ptr<juce::Drawable> background;
    juce::Image backgroundCache;
    int channelMode = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (KX_MainComponentBase)
};

#pragma once

#include "overlays/WindowOverlay.h"

/** The always-on-top desktop window of an overlay dialog. It owns the overlay, draws its own title
    bar with a close button, and follows a component (the editor) when that moves on screen. The
    close button only informs the listeners; the owner deletes the window. Message thread only. */
class QLNDialog : public juce::DocumentWindow, public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void qlnDialogClosed (QLNDialog*) = 0;
    };

    QLNDialog (const juce::String& title, WindowOverlay& content, float scale, bool resizable, juce::String windowState,
               bool modal, juce::Component* follow);
    ~QLNDialog() override;

    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;
    void timerCallback() override;

    /** Adds a listener once. */
    void addListener (Listener* listener);

    /** Rescales the title bar only; the owner rescales the content right after. */
    void setScale (float newScale);

    float getScale() const noexcept { return scale; }

private:
    void applyScale (float newScale);

    bool modal;
    juce::ListenerList<Listener> listeners;
    LookAndFeelOverlay lookAndFeel;
    float scale = 1.0f;
    juce::Component* followComponent = nullptr;
    juce::Point<int> lastFollowPosition;
};

#pragma once

#include "editor/ProductAddresses.h"
#include "settings/KX_DialogWindow.h"
#include "settings/KX_SettingsOverlay.h"

#include <functional>
#include <memory>

class KX_LookAndFeel;
class KX_SettingsEditor;
class QuillonAudioProcessor;

/** Builds the settings dialog for an editor: the frame with its sections in their fixed order
    (Sliders, Drawing, Processing, AAX Maintenance under the AAX wrapper only, Local Data,
    Updates, Help, About), each with its body and its rescale callback, and the window that shows
    it. The editor keeps the window in its settings slot. Message thread only. */
class KX_SettingsContent
{
public:
    /** What the dialog is built from. Pointers may be null (a section then shows and stores
        nothing, as its own class says). */
    struct Context
    {
        KX_SettingsEditor* editor = nullptr;
        QuillonAudioProcessor* processor = nullptr;
        /** The editor's look-and-feel: colours of the section list, UI scale and host factor. */
        KX_LookAndFeel* editorLookAndFeel = nullptr;
        float uiScale = 1.0f;
        float hostScale = 1.0f;
        /** Colour slots 33 (background) and 0 (accent) of the current colour theme. */
        juce::Colour themeBackground{0xff1f1d20u};
        juce::Colour themeAccent{0xffffcc00u};
        /** The local-data folder the Local Data section manages. */
        juce::File localDataFolder;
    };

    static KX_SettingsTheme makeTheme (juce::Colour themeBackground, juce::Colour themeAccent);

    /** Adds the sections to a frame whose scale is already set. */
    static void buildSettingsContent (KX_SettingsOverlay& frame, const Context& context);

    /** A frame sized and filled for the context's scale, showing its first section. Sets the
        editor look-and-feel's scale and host factor first. */
    static std::unique_ptr<KX_SettingsOverlay> createFrame (const Context& context);

    /** Opens the settings dialog into the editor's settings slot: a window already there, shown
        or hidden, leaves its modal state and is deleted first; then a new frame is built and
        `onOpen` runs (the editor sets its dialog-open switch and its settings button) before the
        window appears. `onClose` runs when the user closes the window. */
    static void showSettings (std::unique_ptr<KX_DialogWindow>& slot, const Context& context, juce::Component* owner,
                              const std::function<void()>& onOpen, std::function<void()> onClose);

    /** Shows the frame in a new window titled "Settings" that owns it. */
    static std::unique_ptr<KX_DialogWindow> showInWindow (std::unique_ptr<KX_SettingsOverlay> frame,
                                                          juce::Component* owner, float dialogScale,
                                                          std::function<void()> onClose);

    /** Resizes and rescales the frame of an open (or hidden) settings window and fits the
        window to it; the title bar keeps its height. */
    static void rescale (KX_DialogWindow& window, float dialogScale);

    static int frameWidth (float dialogScale) { return (int) (460.0f * dialogScale); }
    static int frameHeight (float dialogScale) { return (int) (360.0f * dialogScale); }

    static constexpr const char* manualAddress = ProductAddresses::manual;
    static constexpr const char* videoAddress = "";
    static constexpr const char* bugReportAddress = ProductAddresses::bugReport;
    static constexpr const char* supportAddress = "https://store.quillon.example/";
    static constexpr const char* productAddress = ProductAddresses::productPage;
    static constexpr const char* socialAddress = ProductAddresses::socialPage;
    static const char* const credits;
};

#pragma once

#include "editor/ActionSaveReport.h"
#include "editor/VersionLookup.h"
#include "lookandfeel/LookAndFeelContextMenu.h"
#include "lookandfeel/LookAndFeelOverlay.h"
#include "lookandfeel/LookAndFeelToolbar.h"
#include "lookandfeel/LookAndFeelToolbarAB.h"
#include "lookandfeel/LookAndFeelToolbarBA.h"
#include "lookandfeel/LookAndFeelToolbarSymbol.h"
#include "overlays/DynamicHelpOverlay.h"
#include "overlays/InfoBanner.h"
#include "overlays/QLNDialog.h"
#include "overlays/SettingsOverlayEditor.h"
#include "panel/BetterSlider.h"
#include "panel/PresetComboBox.h"
#include "settings/KX_SettingsEditor.h"
#include "window/Curtain.h"
#include "window/CustomToolTipWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

class QuillonAudioProcessor;
class UberParamManager;
class WindowOverlay;

/** The maker's plug-in editor, from which every product editor derives: the toolbar strip
    (undo, redo, the preset box with its step buttons, the A/B toggle and copy buttons, and two
    older help and settings toggles), the right-click menu with copy, paste, share and the UI
    scale, one slot each for a dialog, a banner and an older help overlay, a black start-up
    curtain, a tooltip window, the version lookup, and a refresh thread that has the message
    thread run one refresh tick at a time.

    Everything runs on the message thread except the refresh thread, which only times and posts
    the ticks, and the version lookup's fetch thread. The editor never runs a modal loop: menus
    and dialogs are asynchronous. */
class QuillonEditor : public juce::AudioProcessorEditor,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public juce::TextEditor::Listener,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener,
                      public juce::KeyListener,
                      public juce::ActionListener,
                      public QLNDialog::Listener,
                      public KX_SettingsEditor,
                      public SettingsOverlayEditor
{
public:
    class TimerThread;
    class TimerThreadMessage;

    /** Menu ids of the editor's and the preset box's right-click menus. */
    enum MenuId
    {
        menuDismissed = 0,
        menuResetPreset = 1,
        menuCreateUserPreset = 2,
        menuOverwriteUserPreset = 3,
        menuDeleteUserPreset = 4,
        menuCopyState = 5,
        menuPasteState = 6,
        menuShareState = 7,
        menuOverwriteDefault = 8,
        menuRevertDefault = 9,
        menuScale100 = 20,
        menuScale125 = 21,
        menuScale150 = 22,
        menuScale200 = 23,
        menuRenameInstance = 99,
        menuScreenshot = 9100
    };

    static constexpr int DEFAULT_REFRESH_RATE = 25;
    static constexpr unsigned int MIN_REFRESH_RATE = 5, MAX_REFRESH_RATE = 100;
    static constexpr int REFRESH_STOP_TIMEOUT_MS = 5000;
    /** The refresh thread waits at most this long (50 × 10 ms) for a posted tick. */
    static constexpr int TICK_WAIT_STEPS = 50, TICK_WAIT_STEP_MS = 10;
    static constexpr int TOOLBAR_HEIGHT = 28;
    static constexpr int LATENCY_BANNER_MS = 1000;
    static constexpr juce::int64 UPDATE_BANNER_INTERVAL_MS = 86400000;

    /** Message thread. Reads the stored scale and refresh rate, builds the toolbar, registers
        the editor and starts its refresh thread. */
    explicit QuillonEditor (QuillonAudioProcessor* processor);
    /** Message thread. Stops the refresh and fetch threads, leaves the registry and deletes
        whatever dialog, banner or help overlay is left. */
    ~QuillonEditor() override;

    //==============================================================================
    // Refresh

    /** One refresh tick (message thread): brings the toolbar, banners and sliders up to date with
        the model. Derived editors run this first, then their own refresh. */
    virtual void timerCallback();
    /** Restarts the refresh thread at fps ticks per second, clamped to 5..100. */
    void resetTimer (unsigned int fps);
    unsigned int getRefreshRate() const noexcept { return refreshRate; }
    int getTickCount() const noexcept { return tickCount; }

    /** Whether the editor is live (registered); any thread. */
    static bool valid (QuillonEditor* editor);
    static int getNumLiveEditors();

    //==============================================================================
    // Component and host

    void mouseDown (const juce::MouseEvent& e) override;
    /** Opaque black; the product's panel covers it below the toolbar. */
    void paint (juce::Graphics& g) override;
    /** Lays out the toolbar strip, the curtain, the banner and the help overlay. */
    void resized() override;
    /** The parameter a control drives, for the host; −1 for anything that is not bound. */
    int getControlParameterIndex (juce::Component& component) override;
    /** The host's own scaling of the editor; the right-click menu follows it. */
    void setScaleFactor (float factor) override;

    //==============================================================================
    // Toolbar and widgets (message thread)

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    /** Ctrl+C copies and Ctrl+V pastes the state; any other key is not consumed. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

    /** Applies the slider settings to every registered slider: mode 0 velocity, 1 linear;
        sensitivity 0..200; increment 1 swaps the stepped mode (and keeps dragging linear). */
    void updateSliderMode (int mode, int sensitivity, int increment) override;
    /** Makes every registered slider's text box read-only, keeping its place and size. */
    virtual void disableSliderTextEditing();
    /** Run once per tick for derived editors; nothing here. */
    virtual void updateControlsState() {}

    /** The toolbar's areas for the older hover help, by help key, in the order it lists them. */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> getToolbarHelpAreas() const;

    //==============================================================================
    // Menus, copy and paste, UI scale (message thread)

    /** Shows the right-click menu at the mouse, with extra's items in front. */
    void showGlobalContextMenu (const juce::PopupMenu& extra);
    /** The event is not used for placement. */
    virtual void showGlobalContextMenu (const juce::MouseEvent& e, const juce::PopupMenu& extra);
    /** The right-click menu: extra's items, then the editor's own. */
    juce::PopupMenu buildGlobalContextMenu (const juce::PopupMenu& extra);
    /** The result of both right-click menus; nothing when component is null or not an editor. */
    static void contextMenuClicked (int result, juce::Component* component);
    /** Carries out a menu id; unknown ids and 0 (dismissed) do nothing. */
    virtual void handleContextMenuClick (int id, juce::Component* source);

    /** The current state as one line of XML on the system clipboard. */
    virtual void copy();
    /** Pastes the clipboard's text. */
    virtual void paste();
    /** Applies a state line as one undo step; text that is not ours, or larger than a host state
        may be, is ignored. */
    virtual void paste (const juce::String& text);
    /** The state line that copy and share use. */
    juce::String getStateLine() const;

    /** The user's pick of a UI scale: 1, 1.25, 1.5 or any value in (1.5, 2]; anything else
        becomes 1. Resizes the editor and everything it owns and stores the scale for every
        instance, also when it is the one shown (which may be a clamped form of the stored one). */
    void setScale (float newScale) override;
    /** Rescales the look-and-feels and the registered sliders; derived editors add their own. */
    virtual void prepareGFXForScale();
    /** Lays everything out again at the current scale without storing it: the scale an editor
        opens at may be a clamped form of the stored one, which must stay as the user chose it. */
    void forceScale();
    /** The toolbar height that goes with a scale, and the scale itself (1 for refused values). */
    static int toolbarHeightForScale (float& newScale);

    //==============================================================================
    // Dialog slots and action strings (message thread)

    /** Shows overlay (taking ownership) in a new dialog window, replacing the open one. */
    void createDialog (WindowOverlay* overlay, bool resizable, juce::String windowState, bool modal);
    /** Shows a banner over the toolbar, replacing the one shown; autoHideMs 0 keeps it. */
    void showBanner (juce::Colour colour, const juce::String& text, const juce::String& action, bool closable,
                     int autoHideMs);
    void removeBanner();
    /** Shows the older hover help overlay (taking ownership) at the editor's scales and
        disables the tooltips. */
    void addDynamicHelpOverlay (DynamicHelpOverlay* overlay);
    void removeAndDeleteHelpOverlay();
    /** Refills the older hover help overlay with the toolbar's five areas, keyed for its help
        files. */
    virtual void createHelpContent (DynamicHelpOverlay* overlay);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void actionListenerCallback (const juce::String& action) override;
    void qlnDialogClosed (QLNDialog* closed) override;

    QLNDialog* getDialog() const noexcept { return dialog.get(); }
    WindowOverlay* getDialogOverlay() const noexcept { return dialogOverlay; }
    InfoBanner* getBanner() const noexcept { return banner.get(); }
    DynamicHelpOverlay* getHelpOverlay() const noexcept { return helpOverlay.get(); }

    //==============================================================================
    // Version lookup

    /** Starts a lookup when forced or when the stored reply is more than a day old. */
    void checkProductUpdateExists (bool force) override;
    VersionLookup& getVersionLookup() noexcept { return versionLookup; }
    const juce::String& getLatestVersion() const noexcept { return versionLookup.getLatestVersion(); }
    bool isUpdateAvailable() const noexcept override { return versionLookup.isUpdateAvailable(); }
    /** Compares the stored reply with the built-in version again. */
    void refreshLocalProductUpdateInfo() override { versionLookup.refreshLocalProductUpdateInfo(); }
    /** What the settings dialog's Updates section polls: answers, and the failures among them. */
    int getLookupAnswerCount() const override { return versionLookup.getAnswerCount(); }
    int getLookupFailureCount() const override { return versionLookup.getFailureCount(); }
    /** The UI scale without the host's factor. */
    float getUiScale() const override { return scale; }

    //==============================================================================
    // Replaceable for tests: the wall clock (milliseconds since 1970) and the browser launch.

    using Clock = std::function<juce::int64()>;
    void setClock (Clock newClock);
    std::function<void (const juce::URL&)> launchUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    /** Every alert this editor and its dialogs ask for goes through here; by default a box
        that closes with this editor. */
    ProductAlert::Show alert = [this] (const ProductAlert& a) { a.showIn (alertBoxes); };

    void showAlert (const ProductAlert& a) override
    {
        if (alert)
            alert (a);
    }
    /** Tells the user when a change of a setting they made could not be saved, once per user
        action; returns whether it was saved. */
    bool tellIfSettingNotSaved (const juce::Result& saved);

    //==============================================================================
    /** Horizontal insets of the toolbar layout, for derived editors. */
    int toolbarInsetLeft = 0, toolbarInsetRight = 0;
    /** The unscaled size of the area below the toolbar; derived editors set it. */
    int contentWidth = 400, contentHeight = 300;
    int toolbarHeight = TOOLBAR_HEIGHT;
    float scale = 1.0f;
    float hostScaleFactor = 1.0f;
    /** The parameter sliders derived editors register; not owned. */
    juce::Array<BetterSlider*> sliders;
    /** Makes the next tick apply the slider settings again. */
    bool sliderModeDirty = true;
    /** Whether the right-click menu offers the UI scale. */
    bool scaleMenuEnabled = true;
    /** The preset box's widest width in pixels; −1 for no maximum. */
    int presetBoxMaxWidth = -1;

protected:
    QuillonAudioProcessor& getProcessor() const noexcept { return processor; }
    /** The refresh thread, which a derived editor or a test may stop to drive ticks itself. */
    TimerThread& getRefreshThread() noexcept { return *refreshThread; }

    QuillonAudioProcessor& processor;
    UberParamManager* uberParamManager = nullptr;

    LookAndFeelToolbar toolbarLookAndFeel;
    LookAndFeelToolbarAB toolbarABLookAndFeel;
    LookAndFeelToolbarBA toolbarBALookAndFeel;
    LookAndFeelToolbarSymbol toolbarSymbolLookAndFeel;
    LookAndFeelOverlay overlayLookAndFeel;
    LookAndFeelContextMenu contextMenuLookAndFeel;

    CustomToolTipWindow tooltipWindow;
    Curtain curtain;

    juce::ToggleButton undoButton, redoButton, helpButton, settingsButton;
    juce::ToggleButton stateAButton, stateBButton, copyABButton, copyBAButton;
    PresetComboBox presetBox;
    juce::ToggleButton prevPresetButton, nextPresetButton;

    int tickCount = 0;
    int updateBannerPhase = 0;
    unsigned int refreshRate = DEFAULT_REFRESH_RATE;
    std::atomic<int> busyCount{0};
    /** The alert boxes this editor shows; they close with it. */
    OwnedMessageBoxes alertBoxes;

private:
    friend class TimerThreadMessage;

    void readStoredScale();
    void readStoredRefreshRate();
    void addToolbarButton (juce::ToggleButton& button, juce::LookAndFeel& style, const juce::String& text);
    void rebuildPresetList();
    void selectCurrentPreset();

    void tickStartUp();
    void tickFollowStoredScale();
    void tickDispatchParameters();
    void tickSliderMode();
    void tickToolbarStates();
    void tickUndoTooltips();
    void tickLatencyBanner();
    void tickUpdateBanner();
    void tickSettingsFileBanner();
    void tickSliderParameterInfo();

    /** Applies a scale; store also writes it to the configuration. */
    void applyScale (float newScale, bool store);
    /** The stored scale's text; empty when there is none. */
    juce::String readStoredScaleText() const;
    /** The stored count of scale picks; empty when there is none. */
    juce::String readStoredScalePicks() const;
    /** Stores a picked scale's text and counts the pick, so every open editor follows it. */
    void storeScalePick (const juce::String& text);
    void deleteDialog();
    void openPresetDialog (int id);
    bool handlePresetAction (const juce::String& action);
    /** "The preset "<name>"", as a preset save's alert names it. */
    static juce::String presetWhat (const juce::String& name);
    /** Tells the user when a preset save could not be written; `what` names the preset. */
    void tellIfPresetNotSaved (const juce::Result& saved, const juce::String& what);
    bool handleSettingsAction (const juce::String& action);
    /** The older settings dialog, loaded with the current settings and shown. */
    void openSettingsOverlay();
    juce::String readConfig (const juce::String& section, const juce::String& key, const juce::String& fallback) const;
    juce::int64 now() const { return clock(); }

    Clock clock{[] { return juce::Time::currentTimeMillis(); }};
    VersionLookup versionLookup;
    std::unique_ptr<TimerThread> refreshThread;
    /** The stored scale's text and count of picks as this editor last saw or wrote them: every
        configuration write raises the revision, but only a new text or a new pick is followed. */
    juce::String seenScaleText, seenScalePicks;
    /** A click on a scale in the settings dialog stores the scale it turned off, then the new
        one, each telling its failure: one action, one alert. */
    ActionSaveReport settingSaves{[this] (const juce::Result& failure)
                                  { showAlert (ProductAlert::settingNotSaved (failure, this)); }};

    std::unique_ptr<QLNDialog> dialog;
    WindowOverlay* dialogOverlay = nullptr;
    /** The preset a delete or overwrite question was asked about; −1 for none. */
    int dialogPresetIndex = -1;
    std::unique_ptr<InfoBanner> banner;
    // The unreadable-settings warning is up in this editor; it counts as seen once it is gone.
    bool settingsFileBannerUp = false;
    std::unique_ptr<DynamicHelpOverlay> helpOverlay;

    static juce::CriticalSection m_valid_editors_lock;
    static std::set<QuillonEditor*> m_valid_editors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonEditor)
};

/** The refresh thread of one editor: waits the interval, posts one tick to the message thread
    and waits (at most 500 ms) until it ran, so a slow tick lowers the rate instead of filling
    the message queue. Ticks of several editors are kept 2 ms apart. */
class QuillonEditor::TimerThread : public juce::Thread
{
public:
    TimerThread() : juce::Thread ({}) {}
    void run() override;

    QuillonEditor* editor = nullptr;
    unsigned int intervalMs = 0;

    /** The millisecond counter at which any refresh thread last stopped waiting for its tick. */
    static std::atomic<int> last_release_ms;
};

/** One posted tick: runs the editor's tick only while the editor is registered, then signals. */
class QuillonEditor::TimerThreadMessage : public juce::MessageManager::MessageBase
{
public:
    explicit TimerThreadMessage (QuillonEditor* e) : editor (e) {}
    void messageCallback() override;

    QuillonEditor* editor;
    juce::WaitableEvent done;
};

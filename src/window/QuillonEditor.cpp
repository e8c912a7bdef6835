#include "window/QuillonEditor.h"

#include "overlays/SettingsOverlay.h"
#include "processor/QuillonAudioProcessor.h"

#include <limits>

juce::CriticalSection QuillonEditor::m_valid_editors_lock;
std::set<QuillonEditor*> QuillonEditor::m_valid_editors;
std::atomic<int> QuillonEditor::TimerThread::last_release_ms{0};

namespace
{
constexpr const char* scaleSection = "ui_scale";
constexpr const char* scaleKey = "scale";
/** Counts the scale picks of every instance: a pick of the scale already stored leaves the text
    as it is, and only the count shows the other editors that they must follow. */
constexpr const char* scalePicksKey = "picks";
constexpr const char* refreshSection = "refreshRate";
constexpr const char* refreshKey = "fps";
/** The scale a new editor opens at is at most this; open editors follow up to 2.0. */
constexpr float maxOpeningScale = 1.5f;

/** The pick count after stored: one more, or 1 when stored is no count (edited by hand) or
    already the largest a 64-bit count holds, so it never overflows and always changes. */
juce::String nextScalePick (const juce::String& stored)
{
    constexpr auto largest = (juce::uint64) std::numeric_limits<juce::int64>::max();
    // Up to 19 digits always fit the unsigned count.
    if (stored.isEmpty() || stored.length() > 19 || ! stored.containsOnly ("0123456789"))
        return "1";
    juce::uint64 count = 0;
    for (const auto digit : stored)
        count = count * 10 + (juce::uint64) (digit - '0');
    return count < largest ? juce::String ((juce::int64) count + 1) : juce::String ("1");
}

juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}
} // namespace

QuillonEditor::QuillonEditor (QuillonAudioProcessor* p)
    : juce::AudioProcessorEditor (p), processor (*p), uberParamManager (&p->getUberParamManager()),
      versionLookup (p->getUberParamManager()), refreshThread (std::make_unique<TimerThread>())
{
    setOpaque (true);
    setPaintingIsUnclipped (false);
    toolbarHeight = TOOLBAR_HEIGHT;

    readStoredScale();

    // The older settings dialog shows the outcome of every lookup while it is open.
    versionLookup.onUpdateText = [this] (const juce::String& text)
    {
        if (auto* settings = dynamic_cast<SettingsOverlay*> (dialogOverlay))
            settings->refreshProductUpdateText (text);
    };
    versionLookup.onReplyNotVersion = [this]
    {
        if (auto* settings = dynamic_cast<SettingsOverlay*> (dialogOverlay))
            settings->showUpdateSearchFailed();
    };

    juce::LookAndFeel::setDefaultLookAndFeel (&overlayLookAndFeel);
    tooltipWindow.setLookAndFeel (&toolbarLookAndFeel);
    tooltipWindow.setOpaque (false);

    addToolbarButton (undoButton, toolbarSymbolLookAndFeel, glyph (0xf060));
    addToolbarButton (redoButton, toolbarSymbolLookAndFeel, glyph (0xf061));
    addToolbarButton (helpButton, toolbarSymbolLookAndFeel, glyph (0xf128));
    helpButton.setRepaintsOnMouseActivity (true);
    helpButton.setColour (juce::TextButton::textColourOnId, juce::Colours::orange);
    addToolbarButton (settingsButton, toolbarSymbolLookAndFeel, glyph (0xf013));
    addToolbarButton (stateAButton, toolbarABLookAndFeel, {});
    stateAButton.setTooltip ("State A");
    addToolbarButton (stateBButton, toolbarBALookAndFeel, {});
    stateBButton.setTooltip ("State B");
    addToolbarButton (copyABButton, toolbarLookAndFeel, "A > B");
    copyABButton.setTooltip ("Copy A to B");
    addToolbarButton (copyBAButton, toolbarLookAndFeel, "A < B");
    copyBAButton.setTooltip ("Copy B to A");

    presetBox.setLookAndFeel (&toolbarLookAndFeel);
    presetBox.setEditableText (false);
    presetBox.setJustificationType (juce::Justification::centredLeft);
    rebuildPresetList();
    presetBox.addListener (this);
    presetBox.onMenuResult = contextMenuClicked;
    addAndMakeVisible (presetBox);
    presetBoxMaxWidth = -1;

    addToolbarButton (prevPresetButton, toolbarSymbolLookAndFeel, glyph (0xf0d8));
    addToolbarButton (nextPresetButton, toolbarSymbolLookAndFeel, glyph (0xf0d7));
    // Only the help and settings toggles keep a state; the others would stay drawn pressed.
    for (auto* b : {&undoButton, &redoButton, &stateAButton, &stateBButton, &copyABButton, &copyBAButton,
                    &prevPresetButton, &nextPresetButton})
        b->setClickingTogglesState (false);

    addAndMakeVisible (curtain);

    addKeyListener (this);
    // The first poll after opening refreshes every control.
    processor.getParamManager().forceChanged (Parameter::editorBit);

    {
        const juce::ScopedLock sl (m_valid_editors_lock);
        m_valid_editors.insert (this);
    }

    setOpaque (true);
    juce::Component::unfocusAllComponents();
    readStoredRefreshRate();
    // An editor opened at a clamped form of the stored scale keeps it until a scale is picked.
    seenScaleText = readStoredScaleText();
    seenScalePicks = readStoredScalePicks();
}

QuillonEditor::~QuillonEditor()
{
    refreshThread->stopThread (REFRESH_STOP_TIMEOUT_MS);
    // A tick and this destructor both run on the message thread, and the product runs no
    // nested message loop, so no tick of this editor can still be running here.
    while (busyCount.load() > 0)
        juce::Thread::sleep (10);
    {
        const juce::ScopedLock sl (m_valid_editors_lock);
        m_valid_editors.erase (this);
    }
    juce::PopupMenu::dismissAllActiveMenus();
    auto& fetcher = versionLookup.getFetcher();
    if (fetcher.isThreadRunning())
    {
        fetcher.requestAbortUpload();
        fetcher.stopThread (AsyncUrl::STOP_TIMEOUT_MS);
    }

    // The boxes go first: each keeps a plain pointer to the component it is placed over.
    alertBoxes.close();
    deleteDialog();
    removeAndDeleteHelpOverlay();
    removeBanner();

    removeKeyListener (this);
    presetBox.removeListener (this);
    presetBox.onMenuResult = nullptr;
    presetBox.setLookAndFeel (nullptr);
    for (auto* b : {&undoButton, &redoButton, &helpButton, &settingsButton, &stateAButton, &stateBButton, &copyABButton,
                    &copyBAButton, &prevPresetButton, &nextPresetButton})
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }
    tooltipWindow.setLookAndFeel (nullptr);
    // Alerts and dialogs of the editors still open keep the overlay style.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &overlayLookAndFeel)
    {
        const juce::ScopedLock sl (m_valid_editors_lock);
        juce::LookAndFeel::setDefaultLookAndFeel (
            m_valid_editors.empty() ? nullptr : &(*m_valid_editors.begin())->overlayLookAndFeel);
    }
}

void QuillonEditor::addToolbarButton (juce::ToggleButton& button, juce::LookAndFeel& style, const juce::String& text)
{
    button.setLookAndFeel (&style);
    button.setWantsKeyboardFocus (false);
    button.setButtonText (text);
    button.addListener (this);
    button.setBufferedToImage (false);
    addAndMakeVisible (button);
}

juce::String QuillonEditor::readConfig (const juce::String& section, const juce::String& key,
                                        const juce::String& fallback) const
{
    juce::String value = fallback;
    uberParamManager->getConfigValue (section, key, value);
    return value;
}

void QuillonEditor::readStoredScale()
{
    juce::String text;
    if (! uberParamManager->getConfigValue (scaleSection, scaleKey, text) || text.isEmpty())
    {
        uberParamManager->setConfigValueUnasked (scaleSection, scaleKey, "1.0", UberParamManager::Unasked::whereUnset);
        scale = 1.0f;
        return;
    }
    // Opened at most at 1.5; the stored choice is left as it is until the user picks a scale.
    scale = juce::jlimit (1.0f, maxOpeningScale, text.replaceCharacter (',', '.').getFloatValue());
}

juce::String QuillonEditor::readStoredScaleText() const
{
    return readConfig (scaleSection, scaleKey, {});
}

juce::String QuillonEditor::readStoredScalePicks() const
{
    return readConfig (scaleSection, scalePicksKey, {});
}

void QuillonEditor::storeScalePick (const juce::String& text)
{
    // Not stored (an unwritable file): what is stored is still what was last seen.
    if (! tellIfSettingNotSaved (uberParamManager->setConfigValue (scaleSection, scaleKey, text)))
        return;
    seenScaleText = text;
    const auto picks = nextScalePick (readStoredScalePicks());
    if (tellIfSettingNotSaved (uberParamManager->setConfigValue (scaleSection, scalePicksKey, picks)))
        seenScalePicks = picks;
}

void QuillonEditor::readStoredRefreshRate()
{
    juce::String text;
    unsigned int fps = DEFAULT_REFRESH_RATE;
    if (! uberParamManager->getConfigValue (refreshSection, refreshKey, text))
        uberParamManager->setConfigValueUnasked (refreshSection, refreshKey, juce::String (DEFAULT_REFRESH_RATE),
                                                 UberParamManager::Unasked::whereUnset);
    else
        fps = (unsigned int) text.getIntValue();
    resetTimer (fps);
}

//==============================================================================
void QuillonEditor::resetTimer (unsigned int fps)
{
    refreshRate = juce::jlimit (MIN_REFRESH_RATE, MAX_REFRESH_RATE, fps);
    refreshThread->stopThread (REFRESH_STOP_TIMEOUT_MS);
    refreshThread->editor = this;
    refreshThread->intervalMs = 1000u / refreshRate;
    refreshThread->startThread();
}

bool QuillonEditor::valid (QuillonEditor* editor)
{
    const juce::ScopedLock sl (m_valid_editors_lock);
    return m_valid_editors.count (editor) != 0;
}

int QuillonEditor::getNumLiveEditors()
{
    const juce::ScopedLock sl (m_valid_editors_lock);
    return (int) m_valid_editors.size();
}

void QuillonEditor::TimerThread::run()
{
    while (! threadShouldExit())
    {
        wait ((int) intervalMs);
        if (threadShouldExit())
            return;

        const auto now = (int) juce::Time::getMillisecondCounter();
        const auto last = last_release_ms.load();
        if (now == last || now == last + 1)
        {
            wait (2);
            if (threadShouldExit())
                return;
        }

        juce::ReferenceCountedObjectPtr<TimerThreadMessage> message (new TimerThreadMessage (editor));
        if (! message->post())
            return;
        for (int i = 0; i < TICK_WAIT_STEPS && ! threadShouldExit(); ++i)
            if (message->done.wait (TICK_WAIT_STEP_MS))
                break;

        if (threadShouldExit())
            return;
        last_release_ms.exchange ((int) juce::Time::getMillisecondCounter());
    }
}

void QuillonEditor::TimerThreadMessage::messageCallback()
{
    bool live = false;
    {
        const juce::ScopedLock sl (m_valid_editors_lock);
        if (m_valid_editors.count (editor) != 0)
        {
            ++editor->busyCount;
            live = true;
        }
    }

    if (live)
    {
        editor->timerCallback();
        const juce::ScopedLock sl (m_valid_editors_lock);
        if (m_valid_editors.count (editor) != 0)
            --editor->busyCount;
    }
    done.signal();
}

//==============================================================================
void QuillonEditor::setScaleFactor (float factor)
{
    hostScaleFactor = factor;
    contextMenuLookAndFeel.scale = scale * factor;
    juce::AudioProcessorEditor::setScaleFactor (factor);
}

void QuillonEditor::setClock (Clock newClock)
{
    clock = newClock;
    versionLookup.setClock (std::move (newClock));
}

int QuillonEditor::getControlParameterIndex (juce::Component& component)
{
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (&component))
        return bound->getParameterIndex();
    return -1;
}

void QuillonEditor::checkProductUpdateExists (bool force)
{
    versionLookup.checkProductUpdateExists (force);
}

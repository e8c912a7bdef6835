#pragma once

// A small editor on the editor base, over the real product processor, for tests of the base
// before a product editor exists: it opens at the stored scale, records its ticks and checks
// that no tick reaches it after its destruction.

#include "MessageLoop.h"
#include "dsp/KXP.h"
#include "params/ParamList.h"
#include "processor/PluginProcessor.h"
#include "window/QuillonEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace orvel::test
{
class TestEditor : public QuillonEditor
{
public:
    explicit TestEditor (QuillonAudioProcessor& p) : QuillonEditor (&p)
    {
        {
            const std::scoped_lock sl (liveLock);
            live().insert (this);
        }
        forceScale();
    }

    ~TestEditor() override
    {
        const std::scoped_lock sl (liveLock);
        live().erase (this);
    }

    void timerCallback() override
    {
        {
            const std::scoped_lock sl (liveLock);
            if (live().count (this) == 0)
                ++ticksOnDeadEditors();
        }
        ++ticks;
        if (onTick)
            onTick();
        QuillonEditor::timerCallback();
    }

    /** Stops the refresh thread, so the test drives the ticks itself. */
    void stopRefresh() { getRefreshThread().stopThread (REFRESH_STOP_TIMEOUT_MS); }
    bool isRefreshRunning() { return getRefreshThread().isThreadRunning(); }
    unsigned int getRefreshInterval() { return getRefreshThread().intervalMs; }
    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            timerCallback();
    }

    using QuillonEditor::copyABButton;
    using QuillonEditor::copyBAButton;
    using QuillonEditor::curtain;
    using QuillonEditor::helpButton;
    using QuillonEditor::nextPresetButton;
    using QuillonEditor::overlayLookAndFeel;
    using QuillonEditor::presetBox;
    using QuillonEditor::prevPresetButton;
    using QuillonEditor::redoButton;
    using QuillonEditor::settingsButton;
    using QuillonEditor::stateAButton;
    using QuillonEditor::stateBButton;
    using QuillonEditor::tooltipWindow;
    using QuillonEditor::undoButton;
    using QuillonEditor::updateBannerPhase;

    std::atomic<int> ticks{0};
    std::function<void()> onTick;

    static std::set<TestEditor*>& live()
    {
        static std::set<TestEditor*> editors;
        return editors;
    }
    static std::atomic<int>& ticksOnDeadEditors()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static inline std::mutex liveLock;
};

/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = waitLimitMs())
{
    return runMessageLoopUntil (condition, timeoutMs);
}

/** Records what the host is told: parameter values (notifyHost) and display refreshes. */
struct HostRecorder : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++displays; }
    void reset() { values = displays = 0; }

    int values = 0, displays = 0;
};

/** Every test starts without settings files and with an empty shared configuration, with one
    product processor. */
struct EditorTest : public ::testing::Test
{
    EditorTest() { resetSettings(); }
    ~EditorTest() override
    {
        processor.reset();
        resetSettings();
    }

    static void resetSettings()
    {
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
    }

    UberParamManager& store() { return processor->getUberParamManager(); }
    juce::String config (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        store().getConfigValue (section, key, value);
        return value;
    }

    /** An editor whose ticks the test drives. */
    std::unique_ptr<TestEditor> openEditor()
    {
        auto e = std::make_unique<TestEditor> (*processor);
        e->stopRefresh();
        // Nothing leaves this machine: lookups go to a port where nothing listens.
        e->getVersionLookup().setEndpoint ("http://127.0.0.1:1");
        return e;
    }

    std::unique_ptr<OrvelProcessor> processor = std::make_unique<OrvelProcessor>();
};
} // namespace orvel::test

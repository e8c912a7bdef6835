// The editor base's life cycle: what it reads at opening, its registry of live editors and its
// refresh thread, also with many editors opened and closed while audio runs.

#include "EditorFixture.h"

#include <thread>

using namespace orvel::test;

namespace
{
using LifeCycle = EditorTest;

TEST_F (LifeCycle, OpensAtTheStoredScaleClampedTo150WithoutRewritingIt)
{
    struct Case
    {
        const char* stored; // nullptr: absent
        float scale;
        const char* storedAfter;
    };
    const Case cases[] = {
        {nullptr, 1.0f, "1.0"}, {"", 1.0f, "1.0"},    {"1,25", 1.25f, "1,25"}, {"1.25", 1.25f, "1.25"},
        {"2.00", 1.5f, "2.00"}, {"0.5", 1.0f, "0.5"}, {"abc", 1.0f, "abc"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "absent" : c.stored);
        // Each case starts from a new processor and empty settings, so no scale stored or read by
        // an earlier case carries over.
        processor.reset();
        resetSettings();
        processor = std::make_unique<OrvelProcessor>();
        if (c.stored != nullptr)
            store().setConfigValue ("ui_scale", "scale", c.stored);

        auto editor = openEditor();
        // The stored text is read with a comma or a point as the decimal mark, and capped at 1.5.
        // An empty value, "0.5" or "abc" gives 1.0, and the file keeps whatever text was stored.
        EXPECT_FLOAT_EQ (editor->scale, c.scale);
        EXPECT_EQ (config ("ui_scale", "scale"), juce::String (c.storedAfter));
        // The base's content is 400 × 300 below the toolbar.
        float s = c.scale;
        const int toolbar = QuillonEditor::toolbarHeightForScale (s);
        // Sizes are rounded to the nearest pixel: at 1.25 the width is 400 × 1.25 = 500 and the
        // height 300 × 1.25 = 375 plus the toolbar.
        EXPECT_EQ (editor->getWidth(), (int) std::floor (400.0f * c.scale + 0.5f));
        EXPECT_EQ (editor->getHeight(), (int) std::floor (300.0f * c.scale + 0.5f) + toolbar);
    }
}

TEST_F (LifeCycle, RefreshRateComesFromTheConfigurationClampedTo5To100)
{
    struct Case
    {
        const char* stored;
        unsigned int rate, intervalMs;
        const char* storedAfter;
    };
    const Case cases[] = {
        {nullptr, 25, 40, "25"}, {"0", 5, 200, "0"}, {"1000", 100, 10, "1000"},
        {"-1", 100, 10, "-1"},   {"7", 7, 142, "7"}, {"60", 60, 16, "60"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "absent" : c.stored);
        if (c.stored != nullptr)
            store().setConfigValue ("refreshRate", "fps", c.stored);
        // Built directly rather than through openEditor, so the refresh is already running from
        // construction alone.
        TestEditor editor (*processor);
        EXPECT_EQ (editor.getRefreshRate(), c.rate);
        // The interval is 1000 divided by the rate in whole milliseconds: 7 gives 142 and 60 gives
        // 16. "0" is raised to 5 (200 ms), while "-1" ends at the top of the range, 100 (10 ms).
        EXPECT_EQ (editor.getRefreshInterval(), c.intervalMs);
        EXPECT_TRUE (editor.isRefreshRunning());
        EXPECT_EQ (config ("refreshRate", "fps"), juce::String (c.storedAfter));
    }
}

TEST_F (LifeCycle, DialogsKeepTheOverlayStyleWhileAnyEditorIsOpen)
{
    auto first = openEditor();
    // The default look-and-feel is the overlay of an open editor; once the last one closes it is
    // no longer any overlay.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->overlayLookAndFeel);
    auto second = openEditor();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->overlayLookAndFeel);
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->overlayLookAndFeel)
        << "not the style of the editor that closed";
    first.reset();
    EXPECT_NE (typeid (juce::LookAndFeel::getDefaultLookAndFeel()), typeid (LookAndFeelOverlay));
}

TEST_F (LifeCycle, TicksArriveOnTheMessageThreadOnlyWhileTheEditorIsRegistered)
{
    auto editor = std::make_unique<TestEditor> (*processor);
    // Ticks come every 100 ms from the refresh thread as messages handed to the message thread.
    editor->resetTimer (100);
    EXPECT_TRUE (QuillonEditor::valid (editor.get()));
    EXPECT_EQ (QuillonEditor::getNumLiveEditors(), 1);
    bool onMessageThread = true;
    editor->onTick = [&] { onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread(); };
    ASSERT_TRUE (pumpUntil ([&] { return editor->ticks >= 3; }));
    EXPECT_TRUE (onMessageThread);

    // A tick posted for the editor that is then closed only signals its waiter.
    juce::ReferenceCountedObjectPtr<QuillonEditor::TimerThreadMessage> late (
        new QuillonEditor::TimerThreadMessage (editor.get()));
    // Posted while the editor is still live, so the message is handled only after the editor is
    // gone and must not reach its tick.
    ASSERT_TRUE (late->post());
    auto* gone = editor.get();
    editor.reset();
    EXPECT_FALSE (QuillonEditor::valid (gone));
    EXPECT_EQ (QuillonEditor::getNumLiveEditors(), 0);
    // wait (0) polls the message's signal without blocking, letting the loop keep dispatching.
    ASSERT_TRUE (pumpUntil ([&] { return late->done.wait (0); }));
    EXPECT_EQ (TestEditor::ticksOnDeadEditors().load(), 0);
}

TEST_F (LifeCycle, FiftyEditorsOpenAndCloseWhileAudioRuns)
{
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            // A fixed seed gives the same noise each run, in [-0.25, 0.25).
            juce::Random random (7);
            while (! stop)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
                {
                    // Holding the callback lock around processBlock, as a host does, makes the
                    // editor's closing contend with the audio thread.
                    const juce::ScopedLock sl (processor->getCallbackLock());
                    processor->processBlock (buffer, midi);
                }
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

    int totalTicks = 0;
    double slowestCloseMs = 0.0;
    for (int i = 0; i < 50; ++i)
    {
        auto editor = std::make_unique<TestEditor> (*processor);
        editor->resetTimer (100);
        // Some editors close before their first tick, others after several.
        if (i % 2 == 1)
            pumpUntil ([&] { return editor->ticks >= 2; });
        // An edit from the editor's side that the ticks hand to the processor.
        processor->setParameterNotifyingHost (KXP.depth, (float) (i % 10) / 10.0f);
        totalTicks += editor->ticks;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor.reset();
        // A close must end well inside the refresh thread's stop timeout, even with audio running.
        slowestCloseMs = std::max (slowestCloseMs, juce::Time::getMillisecondCounterHiRes() - start);
        // Lets messages already posted for the closed editor be dispatched before the next one
        // opens.
        runMessageLoopFor (2);
    }
    stop = true;
    audio.join();
    // Drains tick messages still queued, so the dead-editor count below includes them.
    runMessageLoopFor (50);

    EXPECT_GT (blocks.load(), 0);
    // The 25 odd-numbered editors each waited for at least 2 ticks, so the total is at least 50.
    EXPECT_GE (totalTicks, 50);
    EXPECT_EQ (QuillonEditor::getNumLiveEditors(), 0);
    EXPECT_EQ (TestEditor::ticksOnDeadEditors().load(), 0);
    EXPECT_LT (slowestCloseMs, (double) QuillonEditor::REFRESH_STOP_TIMEOUT_MS);
}
} // namespace

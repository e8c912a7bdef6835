// Orvel's editor in a host: opened from the built module under X while audio runs through it,
// used through its own menus, closed again, as a DAW user does.

#include "HostKit.h"
#include "HostedEditor.h"
#include "LiveAudio.h"
#include "OrvelMenus.h"
#include "PrivateDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel::host;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);

/** The product configuration the module keeps under the (temporary) home folder. */
juce::String configValue (const juce::String& section, const juce::String& key)
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillon/Orvel.conf");
    const auto root = juce::XmlDocument::parse (file);
    if (root == nullptr)
        return {};
    const auto* child = root->getChildByName (section);
    return child != nullptr ? child->getStringAttribute (key) : juce::String();
}

/** A loaded module with audio playing through it in real time (loud noise, limiter working). */
struct PlayingModule
{
    PlayingModule()
    {
        juce::String error;
        module = HostedModule::load (bundle, 48000.0, 256, error);
        if (module == nullptr)
            return;
        setLayout (module->processor(), 2, 0);
        setParameter (module->processor(), "Depth", "10", false, error);
        audio = std::make_unique<LiveAudio> (module->processor(), makeSignal (Signal::noise, 48000.0, 2, 48000),
                                             nullptr, RenderSettings{48000.0, 256, false}, true);
        audio->start();
    }
    ~PlayingModule() { audio.reset(); }

    std::unique_ptr<HostedModule> module;
    std::unique_ptr<LiveAudio> audio;
};

/** Every test gets an X server of its own, large enough for the editor at 200 %: on a shared
    display another program can take the focus, and that closes the menus these tests use. */
class HostedOrvelEditor : public testing::Test
{
protected:
    static void SetUpTestSuite() { display = std::make_unique<PrivateDisplay> (1920, 1080); }
    static void TearDownTestSuite() { display.reset(); }
    void SetUp() override { ASSERT_TRUE (display->isRunning()) << "Xvfb did not start"; }

    static std::unique_ptr<PrivateDisplay> display;
};

std::unique_ptr<PrivateDisplay> HostedOrvelEditor::display;

int pixelsDiffering (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}
} // namespace

TEST_F (HostedOrvelEditor, OpensWhileAudioRunsAndTakesTheSizeOfEveryScale)
{
    PlayingModule playing;
    ASSERT_NE (playing.module, nullptr);
    juce::String error;
    auto editor = HostedEditor::open (playing.module->processor(), error);
    ASSERT_NE (editor, nullptr) << error;

    bool known = false;
    for (int step = 0; step < 4; ++step)
        known = known || editor->getBounds() == OrvelMenus::windowSize (step);
    EXPECT_TRUE (known) << "opened at " << editor->getBounds().toString();

    for (const int step : {1, 2, 3, 0})
    {
        EXPECT_TRUE (OrvelMenus::chooseScale (*editor, step)) << "scale step " << step;
        EXPECT_EQ (editor->getBounds(), OrvelMenus::windowSize (step));
        EXPECT_EQ (editor->capture().getBounds(), OrvelMenus::windowSize (step));
    }
    EXPECT_EQ (configValue ("ui_scale", "scale"), "1.00");
    const auto before = playing.audio->samplesProcessed();
    EXPECT_TRUE (HostedEditor::pumpUntil ([&] { return playing.audio->samplesProcessed() > before; }))
        << "the audio kept running";
}

TEST_F (HostedOrvelEditor, OpensAndClosesTwentyTimesWhileProcessing)
{
    PlayingModule playing;
    ASSERT_NE (playing.module, nullptr);
    auto& processor = playing.module->processor();
    const int windowsBefore = HostedEditor::countTopLevelWindows();

    for (int i = 0; i < 20; ++i)
    {
        juce::String error;
        auto editor = HostedEditor::open (processor, error);
        ASSERT_NE (editor, nullptr) << "opening " << i << ": " << error;
        EXPECT_GT (editor->getBounds().getWidth(), 10);
        HostedEditor::pump (i % 4 == 0 ? 200 : 30); // some live past a few ticks, some close at once
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
    HostedEditor::pump (200);
    EXPECT_EQ (HostedEditor::countTopLevelWindows(), windowsBefore) << "a window was left behind";
    const auto before = playing.audio->samplesProcessed();
    EXPECT_TRUE (HostedEditor::pumpUntil ([&] { return playing.audio->samplesProcessed() > before; }))
        << "the audio kept running";
}

TEST_F (HostedOrvelEditor, TwoInstancesFollowOneScaleAndOneTheme)
{
    PlayingModule first, second;
    ASSERT_NE (first.module, nullptr);
    ASSERT_NE (second.module, nullptr);
    juce::String error;
    auto a = HostedEditor::open (first.module->processor(), error);
    ASSERT_NE (a, nullptr) << error;
    auto b = HostedEditor::open (second.module->processor(), error);
    ASSERT_NE (b, nullptr) << error;

    ASSERT_TRUE (OrvelMenus::chooseScale (*a, 0));
    ASSERT_TRUE (HostedEditor::pumpUntil ([&] { return b->getBounds() == OrvelMenus::windowSize (0); }));

    // 200 % picked in one editor: the other follows on its next tick.
    ASSERT_TRUE (OrvelMenus::chooseScale (*a, 3));
    EXPECT_TRUE (HostedEditor::pumpUntil ([&] { return b->getBounds() == OrvelMenus::windowSize (3); }))
        << b->getBounds().toString();
    EXPECT_EQ (configValue ("ui_scale", "scale"), "2.00");
    ASSERT_TRUE (OrvelMenus::chooseScale (*a, 0));
    ASSERT_TRUE (HostedEditor::pumpUntil ([&] { return b->getBounds() == OrvelMenus::windowSize (0); }));

    // A theme picked in one editor re-colours the other's panel as well.
    ASSERT_TRUE (OrvelMenus::chooseTheme (*a, OrvelMenus::themes.indexOf ("Classic"), 1.0f));
    HostedEditor::pump (300);
    const auto classic = b->capture();
    ASSERT_TRUE (OrvelMenus::chooseTheme (*a, OrvelMenus::themes.indexOf ("Nordic"), 1.0f));
    HostedEditor::pump (300);
    const auto nordic = b->capture();
    EXPECT_EQ (configValue ("theme", "selected"), "Nordic");
    const juce::Rectangle<int> panel (0, 28, 853, 160);
    EXPECT_GT (pixelsDiffering (classic, nordic, panel), 500) << "the second editor did not take the theme";
    ASSERT_TRUE (OrvelMenus::chooseTheme (*a, OrvelMenus::themes.indexOf ("Classic"), 1.0f));
    HostedEditor::pump (300);
    EXPECT_EQ (configValue ("theme", "selected"), "Classic");
}

// The host hands every editor window the same run loop, and the module's editors all work through
// it: closing one editor must leave the others registered with it.
TEST_F (HostedOrvelEditor, ClosingOneEditorLeavesTheOthersAnswering)
{
    struct Case
    {
        int editors;
        int closed;
    };
    for (const auto c : {Case{2, 0}, Case{3, 1}})
    {
        SCOPED_TRACE (juce::String (c.editors) + " editors, editor " + juce::String (c.closed) + " closed");
        struct Opened
        {
            std::unique_ptr<HostedModule> module;
            std::unique_ptr<HostedEditor> editor;
        };
        std::vector<Opened> opened ((size_t) c.editors);
        for (auto& o : opened)
        {
            juce::String error;
            o.module = HostedModule::load (bundle, 48000.0, 256, error);
            ASSERT_NE (o.module, nullptr) << error;
            o.editor = HostedEditor::open (o.module->processor(), error);
            ASSERT_NE (o.editor, nullptr) << error;
        }
        ASSERT_TRUE (OrvelMenus::chooseScale (*opened.front().editor, 0));
        // One above the other, so that each one's pixels can be read.
        for (size_t i = 0; i < opened.size(); ++i)
        {
            auto& editor = *opened[i].editor;
            ASSERT_TRUE (HostedEditor::pumpUntil ([&] { return editor.getBounds() == OrvelMenus::windowSize (0); }));
            editor.moveTo ({0, (int) i * 300});
        }

        opened[(size_t) c.closed].editor.reset();
        HostedEditor::pump (200);

        for (size_t i = 0; i < opened.size(); ++i)
        {
            auto& editor = opened[i].editor;
            if (editor == nullptr)
                continue;
            SCOPED_TRACE ("editor " + juce::String ((int) i));

            // A value the host sets shows in the editor.
            auto& processor = opened[i].module->processor();
            const auto before = editor->capture();
            const auto* depth = findParameter (processor, "Depth");
            ASSERT_NE (depth, nullptr);
            juce::String error;
            ASSERT_TRUE (setParameter (processor, "Depth", depth->getValue() < 0.5f ? "0.9" : "0.1", true, error))
                << error;
            EXPECT_TRUE (HostedEditor::pumpUntil (
                [&] { return pixelsDiffering (before, editor->capture(), before.getBounds()) > 0; }))
                << "the editor did not repaint after a host-side change";

            // The gear opens the settings dialog; it is closed again, as it is modal.
            const auto windowsBefore = HostedEditor::topLevelWindows();
            ASSERT_TRUE (
                editor->click (OrvelMenus::settingsButtonCentre (editor->getBounds().getWidth(), 1.0f), false));
            std::vector<unsigned long> dialogs;
            EXPECT_TRUE (HostedEditor::pumpUntil (
                [&]
                {
                    dialogs = HostedEditor::topLevelWindows();
                    for (const auto w : windowsBefore)
                        dialogs.erase (std::remove (dialogs.begin(), dialogs.end(), w), dialogs.end());
                    return dialogs.size() == 1;
                }))
                << "the gear opened no window";
            for (const auto w : dialogs)
                EXPECT_TRUE (OrvelMenus::closeDialog (w));
            EXPECT_TRUE (HostedEditor::pumpUntil (
                [&] { return HostedEditor::countTopLevelWindows() == (int) windowsBefore.size(); }))
                << "the settings dialog did not close";
        }
    }
}

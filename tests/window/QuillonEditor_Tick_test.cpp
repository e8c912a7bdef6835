// The editor tick, driven by hand: the start-up curtain, following a scale another instance
// stored, handing changes to the processor without waiting for the audio thread, the toolbar's
// states and tooltips, the preset list and selection, the latency banner and the first lookup.

#include "../editor/LoopbackHttpServer.h"
#include "EditorFixture.h"

#include <thread>

using namespace orvel::test;

namespace
{
using Tick = EditorTest;

bool nearColour (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** Whether anything in the area of the rendered editor is not black. */
bool anythingDrawnIn (juce::Component& c, juce::Rectangle<int> area)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! nearColour (image.getPixelAt (x, y), juce::Colours::black, 8))
                return true;
    return false;
}

TEST_F (Tick, CurtainIsBlackForTwoTicksHalfAtTheThirdAndGoneAtTheFourth)
{
    auto editor = openEditor();
    const auto undoArea = editor->undoButton.getBounds();

    editor->tick (2);
    EXPECT_EQ (editor->curtain.getParentComponent(), editor.get());
    EXPECT_EQ (editor->curtain.getAlpha(), 1.0f);
    EXPECT_FALSE (anythingDrawnIn (*editor, editor->getLocalBounds())) << "fully black after the second tick";

    editor->tick();
    EXPECT_NEAR (editor->curtain.getAlpha(), 0.5f, 0.01f); // kept as an 8-bit opacity

    editor->tick();
    EXPECT_EQ (editor->curtain.getParentComponent(), nullptr);
    EXPECT_TRUE (anythingDrawnIn (*editor, undoArea)) << "the toolbar shows once the curtain is gone";

    editor->tick (60);
    EXPECT_EQ (editor->getTickCount(), 50);
    EXPECT_EQ (editor->curtain.getParentComponent(), nullptr);
}

TEST_F (Tick, AScaleStoredByAnotherInstanceIsFollowedOnTheNextTick)
{
    auto editor = openEditor();
    editor->tick();

    auto other = std::make_unique<OrvelProcessor>();
    other->getUberParamManager().setConfigValue ("ui_scale", "scale", "2.00");
    EXPECT_FLOAT_EQ (editor->scale, 1.0f);
    editor->tick();
    EXPECT_FLOAT_EQ (editor->scale, 2.0f) << "open editors follow up to 200 %";
    EXPECT_EQ (editor->toolbarHeight, 56);
    EXPECT_EQ (editor->getWidth(), 800);

    other->getUberParamManager().setConfigValue ("ui_scale", "scale", "1,25");
    editor->tick();
    EXPECT_FLOAT_EQ (editor->scale, 1.25f) << "a decimal comma reads as a point";
    EXPECT_EQ (config ("ui_scale", "scale"), "1,25") << "following does not store";

    // A new editor opens the stored 200 % at 150 % and leaves the choice stored, so the open
    // editor at 200 % keeps its size.
    editor->setScale (2.0f);
    EXPECT_EQ (config ("ui_scale", "scale"), "2.00");
    editor->tick();
    auto opened = std::make_unique<TestEditor> (*other);
    opened->stopRefresh();
    EXPECT_FLOAT_EQ (opened->scale, 1.5f);
    opened->forceScale(); // as a derived editor's layout applies its scale again
    opened->tick (3);
    EXPECT_FLOAT_EQ (opened->scale, 1.5f) << "its ticks keep the opening clamp";
    editor->tick();
    EXPECT_EQ (config ("ui_scale", "scale"), "2.00");
    EXPECT_FLOAT_EQ (editor->scale, 2.0f);
    opened.reset();
}

TEST_F (Tick, APickIsCountedAndFollowedWhateverTheStoredCountHolds)
{
    // The count in the settings file may be edited by hand: the next pick never runs past what
    // a 64-bit count holds, and always changes it, so the other editor still follows.
    struct Case
    {
        const char* stored;
        const char* next;
    };
    const Case cases[] = {{"", "1"},
                          {"41", "42"},
                          {"9223372036854775806", "9223372036854775807"},
                          {"9223372036854775807", "1"},
                          {"18446744073709551615", "1"},
                          {"99999999999999999999999", "1"},
                          {"-9223372036854775808", "1"},
                          {"-1", "1"},
                          {"12abc", "1"},
                          {"garbage", "1"}};
    auto editor = openEditor();
    for (const auto& c : cases)
    {
        // 2.00 stored and followed by one editor, the other opened clamped to 150 %: a pick of
        // 200 % changes only the count.
        store().setConfigValue ("ui_scale", "scale", "2.00");
        store().setConfigValue ("ui_scale", "picks", c.stored);
        editor->tick();
        auto opened = std::make_unique<TestEditor> (*processor);
        opened->stopRefresh();
        ASSERT_FLOAT_EQ (opened->scale, 1.5f) << c.stored;

        editor->setScale (2.0f);
        EXPECT_EQ (config ("ui_scale", "picks"), juce::String (c.next)) << c.stored;
        opened->tick();
        EXPECT_FLOAT_EQ (opened->scale, 2.0f) << c.stored << ": the other editor follows";
    }
}

TEST_F (Tick, PendingChangesGoToTheProcessorOnlyWhenItsLockIsFree)
{
    auto editor = openEditor();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    store().changeParameterFromUI (KXP.depth, 0.8f);
    ASSERT_TRUE (store().isChangedAny (1));

    juce::WaitableEvent held, release;
    // Joined on every way out: an assertion that ends the test early must not end the run.
    std::jthread audio (
        [&]
        {
            const juce::ScopedLock sl (processor->getCallbackLock());
            held.signal();
            release.wait (waitLimitMs());
        });
    ASSERT_TRUE (held.wait (waitLimitMs()));
    editor->tick();
    EXPECT_TRUE (store().isChangedAny (1)) << "the tick does not wait for the audio thread";
    release.signal();
    audio.join();

    editor->tick();
    EXPECT_FALSE (store().isChangedAny (1));
}

TEST_F (Tick, ToolbarStatesFollowTheModel)
{
    auto editor = openEditor();
    auto& pm = processor->getParamManager();
    editor->tick();

    // Fresh: linked A/B, nothing to undo, on the first preset.
    EXPECT_FALSE (editor->undoButton.isEnabled());
    EXPECT_FALSE (editor->redoButton.isEnabled());
    EXPECT_FALSE (editor->stateAButton.isEnabled());
    EXPECT_TRUE (editor->copyABButton.isEnabled()) << "linked A and B can be copied";
    EXPECT_TRUE (editor->stateAButton.isVisible());
    EXPECT_TRUE (editor->copyABButton.isVisible());
    EXPECT_FALSE (editor->stateBButton.isVisible());
    EXPECT_FALSE (editor->copyBAButton.isVisible());
    EXPECT_FALSE (editor->prevPresetButton.isEnabled());
    EXPECT_TRUE (editor->nextPresetButton.isEnabled());
    EXPECT_FALSE (editor->presetBox.resetEnabled);
    EXPECT_FALSE (editor->presetBox.deleteEnabled);
    EXPECT_EQ (editor->presetBox.userPresetsShown, pm.getNumUserPresets() > 0);

    store().changeParameterFromUI (KXP.depth, 0.9f);
    editor->tick();
    EXPECT_TRUE (editor->undoButton.isEnabled());
    EXPECT_TRUE (editor->presetBox.resetEnabled);

    // The A/B toggle: B current shows the state-B toggle and the B-to-A copy in the same place.
    store().setBFromUI();
    editor->tick();
    EXPECT_FALSE (editor->stateAButton.isVisible());
    EXPECT_TRUE (editor->stateBButton.isVisible());
    EXPECT_TRUE (editor->copyBAButton.isVisible());
    EXPECT_FALSE (editor->copyABButton.isVisible());
    EXPECT_EQ (editor->stateBButton.getBounds(), editor->stateAButton.getBounds());
    EXPECT_EQ (editor->stateBButton.isEnabled(), ! pm.isLinked());
    EXPECT_EQ (editor->copyBAButton.isEnabled(), ! store().abEqual.load());

    store().undo();
    editor->tick();
    EXPECT_TRUE (editor->redoButton.isEnabled());

    store().undoEnabled = false;
    editor->tick();
    EXPECT_FALSE (editor->undoButton.isEnabled());
    EXPECT_FALSE (editor->redoButton.isEnabled());
    store().undoEnabled = true;

    // Copying unlinks A and B: the toggles become usable.
    store().copyBAFromUI();
    editor->tick();
    ASSERT_FALSE (pm.isLinked());
    EXPECT_TRUE (editor->stateBButton.isEnabled());

    store().revertDefaultPresetFromUI();
    editor->tick();
    EXPECT_FALSE (editor->presetBox.revertEnabled);
    store().saveCurrentPresetAsDefaultFromUI();
    editor->tick();
    EXPECT_TRUE (editor->presetBox.revertEnabled);

    // A user preset can be deleted while it is current.
    if (pm.getNumUserPresets() > 0)
    {
        store().saveCurrentFactoryPresetAsUserFromUI (pm.getNumFactoryPresets(), "Mine");
        editor->tick();
        EXPECT_TRUE (editor->presetBox.deleteEnabled);
    }
}

TEST_F (Tick, UndoAndRedoTooltipsDescribeTheHistory)
{
    auto editor = openEditor();
    editor->tick();
    EXPECT_EQ (editor->undoButton.getTooltip(), "");

    store().changeParameterFromUI (KXP.depth, 0.9f);
    editor->tick();
    EXPECT_EQ (editor->undoButton.getTooltip(), store().getUndoItemText (0));
    EXPECT_TRUE (editor->undoButton.getTooltip().isNotEmpty());
    EXPECT_EQ (editor->redoButton.getTooltip(), "");

    store().undo();
    editor->tick();
    EXPECT_EQ (editor->undoButton.getTooltip(), "");
    EXPECT_EQ (editor->redoButton.getTooltip(), store().getRedoItemText (0));
    EXPECT_TRUE (editor->redoButton.getTooltip().isNotEmpty());
}

TEST_F (Tick, PresetListIsRebuiltOnlyWhenItChangedAndFollowsTheHostsProgram)
{
    auto editor = openEditor();
    auto& pm = processor->getParamManager();
    editor->tick();
    const int factory = pm.getNumFactoryPresets();
    ASSERT_EQ (editor->presetBox.getNumItems(), factory);
    EXPECT_EQ (editor->presetBox.getSelectedId(), 1);
    EXPECT_EQ (editor->presetBox.getItemText (0), store().getPresetName (0));

    // Marks the box, so a rebuild shows.
    editor->presetBox.addItem ("marker", 999);
    editor->tick();
    EXPECT_EQ (editor->presetBox.indexOfItemId (999), factory) << "no change, no rebuild";

    if (pm.getNumUserPresets() > 0)
    {
        store().saveCurrentFactoryPresetAsUserFromUI (factory, "Mine");
        editor->tick();
        EXPECT_EQ (editor->presetBox.indexOfItemId (999), -1);
        ASSERT_EQ (editor->presetBox.getNumItems(), factory + 1);
        EXPECT_EQ (editor->presetBox.getItemText (factory), "Mine");
        EXPECT_EQ (editor->presetBox.getItemId (factory), factory + 1);
        // The separator sits between the factory and the user presets.
        auto* root = editor->presetBox.getRootMenu();
        int separators = 0;
        for (juce::PopupMenu::MenuItemIterator it (*root); it.next();)
            separators += it.getItem().isSeparator ? 1 : 0;
        EXPECT_EQ (separators, 1);

        store().selectPresetFromUI (factory);
        editor->tick();
        store().deleteCurrentUserPreset();
        editor->tick();
        EXPECT_EQ (editor->presetBox.getNumItems(), factory) << "the deleted preset and the separator are gone";
        separators = 0;
        for (juce::PopupMenu::MenuItemIterator it (*editor->presetBox.getRootMenu()); it.next();)
            separators += it.getItem().isSeparator ? 1 : 0;
        EXPECT_EQ (separators, 0);
    }

    // A program change from the host selects the preset on the next tick.
    processor->setCurrentProgram (2);
    editor->tick();
    EXPECT_EQ (editor->presetBox.getSelectedId(), 3);
    EXPECT_EQ (editor->presetBox.getText(), store().getCurrentPresetName());
}

TEST_F (Tick, ALatencyChangeShowsABannerThatReplacesTheLastOne)
{
    auto editor = openEditor();
    editor->tick (5);
    EXPECT_EQ (editor->getBanner(), nullptr);

    processor->setParameterNotifyingHost (KXP.oversampling, 1.0f);
    processor->setNewLatencySamples (1234);
    editor->tick();
    auto* first = editor->getBanner();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getText(), "Plugin latency changed to 1234 samples.");
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, editor->getWidth(), editor->toolbarHeight));

    const auto expected = juce::Colours::greenyellow.withSaturation (0.5f).brighter (2.0f);
    const auto image = first->createComponentSnapshot (first->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (nearColour (image.getPixelAt (first->getWidth() - 45, 1), expected));

    editor->tick();
    EXPECT_EQ (editor->getBanner(), first) << "reported once";

    processor->setNewLatencySamples (2345);
    editor->tick();
    ASSERT_NE (editor->getBanner(), nullptr);
    EXPECT_EQ (editor->getBanner()->getText(), "Plugin latency changed to 2345 samples.");
    EXPECT_TRUE (editor->getBanner()->isTimerRunning()) << "the new banner hides itself after its own second";

    ASSERT_TRUE (pumpUntil ([&] { return editor->getBanner() == nullptr; }));
}

TEST_F (Tick, TheFirstLookupStartsAtTheThirtiethTickOnlyWhenEnabled)
{
    HttpReply reply{200, "1.0.4", {}};
    LoopbackHttpServer server ([&] (const juce::String&) { return reply; });
    ASSERT_TRUE (server.isListening());

    for (const int enabled : {0, 1})
    {
        SCOPED_TRACE (enabled);
        auto* check = processor->getGlobalParams()[QuillonAudioProcessor::checkForUpdate];
        check->setNormalizedValue (check->logicalToNormalized (enabled), true, 0xffff);
        auto editor = openEditor();
        editor->getVersionLookup().setEndpoint (server.url (""));
        const int before = server.getRequests().size();

        editor->tick (29);
        runMessageLoopFor (50);
        EXPECT_EQ (server.getRequests().size(), before);
        editor->tick();
        // A request that must come may take a loaded machine long; one that must not, a short look.
        EXPECT_EQ (server.waitForRequests (before + 1, enabled == 1 ? waitLimitMs() : 3000), enabled == 1);
        editor->tick (100);
        pumpUntil ([&] { return ! editor->getVersionLookup().getFetcher().isThreadRunning(); });
        EXPECT_EQ (server.getRequests().size(), before + enabled) << "only once per editor";
    }
}
} // namespace

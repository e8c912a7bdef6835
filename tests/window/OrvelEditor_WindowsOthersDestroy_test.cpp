// Windows another program destroys at any moment: a host's window with an editor embedded in it
// (which takes the editor's window along), a window manager's frame, a window holding the focus.
// The product's requests about such a window fail on the X server; inside a host those errors go
// to the host's own handler, which may end the host. None may reach it, and the product goes on.
// Meanwhile a host's toolkit sets and restores the process's handler around its own requests on
// another thread: the product must leave that handler alone, so the toolkit's errors still reach
// whom it meant them for.

#include "OpenOrvelEditor.h"
#include "OtherXClient.h"
#include "OverlayTestHelpers.h"
#include "WindowManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

using namespace orvel::test;

namespace
{
/** Another program's churn while it runs: windows made, given the focus and destroyed again and
    again (so a focus change the product hears of names a window that may be gone when it looks),
    and the host window destroyed after `delay`. */
class Churn
{
public:
    Churn (unsigned long hostWindow, std::chrono::milliseconds delay)
        : thread ([this, hostWindow, delay] { run (hostWindow, delay); })
    {
    }
    ~Churn()
    {
        stop = true;
        thread.join();
    }

private:
    void run (unsigned long hostWindow, std::chrono::milliseconds delay)
    {
        OtherXClient client;
        const auto destroyAt = std::chrono::steady_clock::now() + delay;
        bool hostWindowGone = false;
        while (! stop)
        {
            const auto chain = client.makeFocusedChain (6);
            if (! hostWindowGone && std::chrono::steady_clock::now() >= destroyAt)
            {
                client.destroy (hostWindow);
                hostWindowGone = true;
            }
            client.destroy (chain);
        }
        if (! hostWindowGone)
            client.destroy (hostWindow);
    }

    std::atomic<bool> stop{false};
    std::thread thread;
};

/** What the window system does with the product's windows while windows come and go: focus
    looked up, taken and lost; the modal windows brought forward and restacked; points tested. */
void workTheWindows (juce::ComponentPeer& editorPeer, int ms)
{
    const auto end = juce::Time::currentTimeMillis() + ms;
    while (juce::Time::currentTimeMillis() < end)
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            auto* peer = juce::ComponentPeer::getPeer (i);
            peer->grabFocus();
            peer->isFocused();
            peer->contains ({1, 1}, false);
            if (peer != &editorPeer)
            {
                peer->toBehind (&editorPeer);
                editorPeer.toBehind (peer);
            }
        }
        juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
        runMessageLoopFor (2);
    }
}
} // namespace

TEST (WindowsAnotherProgramDestroys, NoXErrorReachesTheHostsHandlerAndTheProductGoesOn)
{
    struct Case
    {
        const char* what;
        bool manager;
    };
    for (const auto& c : {Case{"no window manager", false}, Case{"openbox", true}})
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (usePrivateDisplay());
        std::optional<orvel::host::WindowManager> manager;
        if (c.manager)
        {
            manager.emplace();
            ASSERT_TRUE (manager->isRunning());
        }
        FreshSettingsFolder settings;
        OpenOrvelEditor kept (juce::Point<int> (700, 0));
        HostXErrorHandler host;
        ToolkitErrorTraps toolkit;

        constexpr int rounds = 12;
        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE ("round " + std::to_string (round));
            OtherXClient hostProgram;
            ASSERT_TRUE (hostProgram.isConnected());
            const auto hostWindow = hostProgram.makeWindow (0, 0, 640, 560);

            std::unique_ptr<OrvelProcessor> processor (dynamic_cast<OrvelProcessor*> (createPluginFilter()));
            std::unique_ptr<OrvelEditor> editor (dynamic_cast<OrvelEditor*> (processor->createEditorIfNeeded()));
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0, (void*) (juce::pointer_sized_uint) hostWindow);
            editor->setVisible (true);
            runMessageLoopUntil ([&] { return editor->getTickCount() >= 5; });
            clickOn (editor->getSettingsIconButton());
            ASSERT_NE (editor->getSettingsWindow(), nullptr);
            // A box over the dialog, so that bringing the modal windows forward restacks them.
            editor->showAlert (
                ProductAlert::settingNotSaved (juce::Result::fail ("No space left on device"), editor.get()));

            {
                // The host window, and the editor's window in it, go at a different moment each round.
                Churn churn (hostWindow, std::chrono::milliseconds (15 * round));
                workTheWindows (*editor->getPeer(), 250);
                // Closed by its close button while the focus moves on.
                editor->getSettingsWindow()->closeButtonPressed();
                workTheWindows (*editor->getPeer(), 100);
            }
            editor.reset();
            processor.reset();
            runMessageLoopFor (30);
        }

        // The editor that stayed still answers the user.
        clickOn (kept.editor->getSettingsIconButton());
        ASSERT_NE (kept.editor->getSettingsWindow(), nullptr);
        EXPECT_TRUE (kept.editor->getSettingsWindow()->isShowing());
        kept.editor->getSettingsWindow()->closeButtonPressed();
        // Shared with the call: should the loop not run it in time, it runs after this test.
        const auto posted = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([posted] { *posted = true; });
        EXPECT_TRUE (pumpUntil ([&] { return *posted && ! kept.editor->getSettingsWindow()->isShowing(); }));
        kept.close();

        // The toolkit's own errors went where it meant them to, and nothing else reached it.
        const auto counts = toolkit.stop();
        EXPECT_GT (counts.trapped, 1000);
        EXPECT_EQ (counts.kept, counts.trapped);
        EXPECT_EQ (counts.passedOn, 0) << "X errors that were not the toolkit's reached its trap";
        EXPECT_TRUE (host.isInstalled()) << "the host's handler was replaced";

        std::map<std::string, int> errors;
        for (const auto& e : host.errors())
            ++errors[e];
        const std::map<std::string, int> toolkitsOwn{{"error 12 for request 82.0", counts.untrapped}};
        EXPECT_EQ (errors, toolkitsOwn) << "X errors that reached the host, with their counts";
    }
}

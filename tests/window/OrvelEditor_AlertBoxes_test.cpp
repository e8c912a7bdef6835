// An alert box as the editor shows it, on the screen of an X server of the test's own: with no
// compositing manager a see-through window's unpainted pixels show black, so the box must be
// opaque and painted to its edges there, and keep its see-through rounded corners where one runs.
// Boxes over the settings dialog stack newest on top, with and without a window manager, and
// the question of JUCE's own file chooser is answered there by a click or by Escape.

#include "../overlays/HelpFileFixtures.h"
#include "ChildExit.h"
#include "FileChoosers.h"
#include "LocalDataSection.h"
#include "OpenOrvelEditor.h"
#include "OverlayTestHelpers.h"
#include "ScreenTestHelpers.h"
#include "ServerInput.h"
#include "WindowManager.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

using namespace orvel::test;

namespace
{
const juce::Colour behind (0xff20c040);

/** The delete button's question, once its box is on the screen. */
juce::AlertWindow* askToDelete (KX_LocalDataSectionBody& body)
{
    clickOn (body.getDeleteButton());
    juce::AlertWindow* alert = nullptr;
    pumpUntil ([&] { return (alert = findAlert()) != nullptr && alert->isShowing(); });
    return alert;
}

void dismiss (juce::AlertWindow* alert)
{
    alert->triggerButtonClick ("Cancel");
    pumpUntil ([] { return findAlert() == nullptr; });
}

/** The screen's pixels in the box once its window shows there and has settled. */
juce::Image boxOnScreen (juce::Rectangle<int> box)
{
    const juce::Rectangle<int> middle (box.getCentreX(), box.getCentreY(), 1, 1);
    pumpUntil ([&] { return ! near (orvel::host::HostedEditor::captureScreen (middle).getPixelAt (0, 0), behind, 8); });
    return settledScreen (box);
}

/** The pixels within `width` of the image's edges that are black or nearly so. */
int blackInOuterRing (const juce::Image& image, int width)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const bool inRing =
                x < width || y < width || x >= image.getWidth() - width || y >= image.getHeight() - width;
            if (inRing && image.getPixelAt (x, y).getBrightness() < 0.25f)
                ++count;
        }
    return count;
}

unsigned long windowOf (juce::Component& c)
{
    return (unsigned long) (juce::pointer_sized_uint) c.getPeer()->getNativeHandle();
}

/** The named windows in a stacking order, bottom first. */
juce::StringArray named (const std::vector<unsigned long>& order, const std::map<unsigned long, juce::String>& names)
{
    juce::StringArray found;
    for (const auto window : order)
        if (const auto name = names.find (window); name != names.end())
            found.add (name->second);
    return found;
}

/** The named windows as the X server stacks them and as the window manager lists them (empty
    without one), once both have held still for a while and a window manager lists the windows
    the server has: on a busy machine its list lags behind and holds still meanwhile. */
struct Stacking
{
    juce::StringArray server, manager;
    bool operator== (const Stacking& other) const { return server == other.server && manager == other.manager; }
    friend void PrintTo (const Stacking& s, std::ostream* os)
    {
        *os << "server: " << s.server.joinIntoString (" ") << "; window manager: " << s.manager.joinIntoString (" ");
    }
};

Stacking settledStacking (const std::map<unsigned long, juce::String>& names)
{
    const bool managed = orvel::host::WindowManager::isActive();
    const auto caughtUp = [managed] (juce::StringArray server, juce::StringArray manager)
    {
        server.sort (false);
        manager.sort (false);
        return ! managed || server == manager;
    };
    Stacking previous;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs();
    for (int still = 0; still < 10 && juce::Time::getMillisecondCounter() < end;)
    {
        runMessageLoopFor (20);
        const Stacking now{named (orvel::host::serverStackingOrder(), names),
                           named (orvel::host::managerStackingOrder(), names)};
        still = now == previous && caughtUp (now.server, now.manager) ? still + 1 : 0;
        previous = now;
    }
    return previous;
}
} // namespace

TEST (EditorAlertBoxes, OpaqueAndSquareWithoutACompositorRoundAndSeeThroughWithOne)
{
    struct Case
    {
        float scale;
        bool compositor;
    };
    // The compositor comes and goes between the boxes: each one decides for the desktop it opens on.
    for (const auto& c : {Case{1.0f, false}, Case{2.0f, true}, Case{2.0f, false}, Case{1.0f, true}})
    {
        SCOPED_TRACE (juce::String (c.scale) + (c.compositor ? " with a compositor" : " without a compositor"));
        FreshSettingsFolder settings;
        OpenOrvelEditor e (juce::Point<int> (0, 0));
        std::optional<orvel::host::Compositor> compositor;
        if (c.compositor)
        {
            compositor.emplace();
            ASSERT_TRUE (compositor->isRunning());
        }
        ASSERT_EQ (juce::Desktop::canUseSemiTransparentWindows(), c.compositor);
        e.editor->setScale (c.scale);
        runMessageLoopFor (30);

        // The whole screen in one colour over the editor; the clicks go through it.
        Backdrop backdrop (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea, behind,
                           juce::ComponentPeer::windowIgnoresMouseClicks);
        auto* section = openLocalDataSection (*e.editor);
        ASSERT_NE (section, nullptr);
        // The dialog aside, so that only the backdrop lies behind the box.
        e.editor->getSettingsWindow()->setTopLeftPosition (backdrop.getRight(), 0);
        auto* alert = askToDelete (*section);
        ASSERT_NE (alert, nullptr);
        ASSERT_EQ (alert->getName(), "Deletion of local data");
        const auto box = alert->getScreenBounds();
        ASSERT_TRUE (backdrop.getScreenBounds().contains (box)) << box.toString();
        const auto shot = boxOnScreen (box);
        const int right = box.getWidth() - 1, bottom = box.getHeight() - 1;
        const juce::Point<int> corners[] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};

        EXPECT_EQ (alert->isOpaque(), ! c.compositor);
        if (c.compositor)
        {
            for (const auto p : corners)
                EXPECT_TRUE (near (shot.getPixelAt (p.x, p.y), behind, 8))
                    << p.toString() << ": " << shot.getPixelAt (p.x, p.y).toDisplayString (false);
        }
        else
        {
            EXPECT_EQ (blackInOuterRing (shot, 3), 0);
            // Square: each corner is painted as the middle of its edges.
            for (const auto p : corners)
                EXPECT_EQ (shot.getPixelAt (p.x, p.y), shot.getPixelAt (box.getWidth() / 2, p.y)) << p.toString();
        }
        EXPECT_FALSE (near (shot.getPixelAt (box.getWidth() / 2, box.getHeight() / 2), behind, 8));
        dismiss (alert);
    }
}

TEST (EditorAlertBoxes, TheNewestOfTwoBoxesOverTheSettingsDialogIsOnTopAndEachEscapeUncoversTheNext)
{
    struct Case
    {
        const char* what;
        bool manager, compositor;
    };
    for (const auto& c : {Case{"no window manager", false, false}, Case{"openbox", true, false},
                          Case{"openbox and a compositor", true, true}})
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (usePrivateDisplay());
        // openbox puts each window into a frame of its own and carries out restacking its way.
        std::optional<orvel::host::WindowManager> manager;
        if (c.manager)
        {
            manager.emplace();
            ASSERT_TRUE (manager->isRunning());
        }
        std::optional<orvel::host::Compositor> compositor;
        if (c.compositor)
        {
            compositor.emplace();
            ASSERT_TRUE (compositor->isRunning());
        }
        FreshSettingsFolder settings;
        OpenOrvelEditor e (juce::Point<int> (0, 0));
        clickOn (e.editor->getSettingsIconButton());
        auto* dialog = e.editor->getSettingsWindow();
        ASSERT_NE (dialog, nullptr);
        std::map<unsigned long, juce::String> names{{windowOf (*e.editor), "editor"}, {windowOf (*dialog), "settings"}};
        settledStacking (names);

        for (const auto* name : {"first", "second"})
        {
            e.editor->showAlert (
                ProductAlert::settingNotSaved (juce::Result::fail ("No space left on device"), e.editor.get()));
            auto* box = juce::Component::getCurrentlyModalComponent();
            ASSERT_NE (box, nullptr);
            names[windowOf (*box)] = name;
        }
        // Under the window manager its list and the server's order agree; without one it lists nothing.
        const auto stacked = [&c] (juce::StringArray order) {
            return Stacking{order, c.manager ? order : juce::StringArray()};
        };
        EXPECT_EQ (settledStacking (names), stacked ({"editor", "settings", "first", "second"}))
            << "once the second box is open";
        // As when a window the boxes block is clicked or gets the focus.
        juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
        EXPECT_EQ (settledStacking (names), stacked ({"editor", "settings", "first", "second"}))
            << "once JUCE has brought its modal windows forward";

        for (const auto& left :
             {juce::StringArray{"editor", "settings", "first"}, juce::StringArray{"editor", "settings"}})
        {
            auto* box = juce::Component::getCurrentlyModalComponent();
            ASSERT_NE (dynamic_cast<juce::AlertWindow*> (box), nullptr);
            box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            EXPECT_EQ (settledStacking (names), stacked (left)) << "after an Escape";
        }
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), dialog);
    }
}

namespace
{
/** An answer to JUCE's "File already exists" question: a click on a button, or Escape (null). */
struct OverwriteAnswer
{
    const char* button;
    bool overwrites;
};

/** What the child process was doing; told when the alarm ends it. */
const char* overwriteStage = "starting";

void tellHang (int)
{
    const char* parts[] = {"hung while: ", overwriteStage, "\n"};
    for (const auto* p : parts)
        if (::write (STDERR_FILENO, p, std::strlen (p)) < 0)
            break;
    std::_Exit (3);
}

juce::AlertWindow* findAlertNamed (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* a = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            a != nullptr && a->getName() == title)
            return a;
    return nullptr;
}

juce::Button* buttonOf (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}

/** On an X server of its own without a window manager, as a user does through its pointer and
    keyboard: Settings, Local Data, Export Zip, the name of an existing package typed into JUCE's
    own chooser, Return, then the question answered. 0 when the answer was taken, the question
    went and the message loop still answers; else the problems. */
int answerOverwriteQuestion (const OverwriteAnswer& a)
{
    // A restack that causes another spins the message thread for good: a failure, not a stuck run.
    // The alarm outlasts any one wait for the windows.
    std::signal (SIGALRM, tellHang);
    alarm ((unsigned) (3 * (waitLimitMs() / 2000)));
    if (! usePrivateDisplay())
        return ChildVerdict::stop ("no X server");
    orvel::host::ServerInput input;
    if (! input.isAvailable())
        return ChildVerdict::stop ("no XTest on the display");
    if (orvel::host::WindowManager::isActive())
        return ChildVerdict::stop ("a window manager runs");

    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    desktop.createDirectory();
    const auto existing = desktop.getChildFile ("existing.zip");
    const juce::String before ("an older package");
    existing.replaceWithText (before);

    FreshSettingsFolder settings;
    OpenOrvelEditor e (juce::Point<int> (0, 0));
    overwriteStage = "opening the Local Data section";
    auto* section = openLocalDataSection (*e.editor);
    if (section == nullptr)
        return ChildVerdict::stop ("no Local Data section");
    overwriteStage = "opening the chooser";
    clickOn (section->getExportButton());
    juce::FileChooserDialogBox* chooser = nullptr;
    if (! pumpUntil ([&] { return (chooser = findChooserBox()) != nullptr && chooser->isShowing(); }))
        return ChildVerdict::stop ("the chooser did not open");
    auto* name = findInside<juce::TextEditor> (*chooser);
    if (name == nullptr)
        return ChildVerdict::stop ("the chooser has no file name field");
    overwriteStage = "typing the name";
    input.click (name->getScreenBounds().getCentre());
    input.type ("existing.zip");
    input.key (XK_Return);

    const juce::String title ("File already exists");
    overwriteStage = "waiting for the question";
    juce::AlertWindow* question = nullptr;
    if (! pumpUntil ([&] { return (question = findAlertNamed (title)) != nullptr && question->isShowing(); }))
        return ChildVerdict::stop ("no overwrite question");
    runMessageLoopFor (200);
    overwriteStage = "answering";
    if (a.button == nullptr)
    {
        input.key (XK_Escape);
    }
    else
    {
        auto* button = buttonOf (*question, a.button);
        if (button == nullptr)
            return ChildVerdict::stop (juce::String ("no button ") + a.button);
        input.click (button->getScreenBounds().getCentre());
    }

    overwriteStage = "checking the answer";
    ChildVerdict verdict;
    verdict.check (pumpUntil ([&] { return findAlertNamed (title) == nullptr; }), "the question stayed");
    // Shared with the call: should the loop not run it in time, it runs after this function.
    const auto posted = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([posted] { *posted = true; });
    verdict.check (pumpUntil ([&] { return *posted; }), "a posted message did not run");
    if (a.overwrites)
    {
        verdict.check (pumpUntil ([&] { return existing.loadFileAsString() != before; }),
                       "the package was not written");
        verdict.check (findChooserBox() == nullptr, "the chooser stayed open");
    }
    else
    {
        runMessageLoopFor (300);
        verdict.check (existing.loadFileAsString() == before, "the package changed");
        verdict.check (findChooserBox() != nullptr, "the chooser closed");
    }
    return verdict.tell();
}

void PrintTo (const OverwriteAnswer& a, std::ostream* os)
{
    *os << (a.button == nullptr ? "Escape" : a.button);
}

class OverwriteQuestionWithoutAWindowManager : public testing::TestWithParam<OverwriteAnswer>
{
};

std::string answerName (const testing::TestParamInfo<OverwriteAnswer>& info)
{
    return info.param.button == nullptr ? "Escape" : info.param.button;
}
} // namespace

TEST_P (OverwriteQuestionWithoutAWindowManager, TheAnswerIsTakenAndTheMessageLoopGoesOn)
{
    // The question is that of JUCE's own file chooser.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << notJucesOwnChooser;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In a process of its own: an X server without a window manager, and an alarm for a hang.
    EXPECT_EXIT (exitDeathTestChild (answerOverwriteQuestion (GetParam())), testing::ExitedWithCode (0), "clean");
}

INSTANTIATE_TEST_SUITE_P (EditorAlertBoxes, OverwriteQuestionWithoutAWindowManager,
                          testing::Values (OverwriteAnswer{"Overwrite", true}, OverwriteAnswer{"Cancel", false},
                                           OverwriteAnswer{nullptr, false}),
                          answerName);

// Several instances' editors open in one host process, each embedded in a host window of its
// own, one above the other, used through the X server's pointer and focus: the hover value
// label and the help tip appear only in the editor under the pointer, at its own place, with
// help mode off and on, and after a host window has moved once the pointer has entered it; and
// a host window moved away leaves no editor deaf where it was.

#include "EmbeddedOrvelEditor.h"
#include "settings/KX_HelpOverlay.h"

#include <gtest/gtest.h>

using namespace orvel::test;
using orvel::host::ServerInput;

namespace
{
/** A place on the screen outside every editor. */
const juce::Point<int> away{4, 1010};

/** One, two or three instances, stacked with a gap and shifted sideways, none overlapping. */
struct SeveralEditors
{
    explicit SeveralEditors (int count)
    {
        for (int i = 0; i < count; ++i)
            editors.push_back (std::make_unique<EmbeddedOrvelEditor> (juce::Point<int> (60 + 90 * i, 30 + 260 * i)));
    }

    FreshSettingsFolder settingsFolder;
    std::vector<std::unique_ptr<EmbeddedOrvelEditor>> editors;
};

struct Case
{
    int editors;
    bool helpMode;
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.editors << " editors, help mode " << (c.helpMode ? "on" : "off");
}

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    return std::to_string (info.param.editors) + "Editors" + (info.param.helpMode ? "HelpOn" : "HelpOff");
}

/** A click on an empty spot of an editor's toolbar, as a user clicks into it. */
void clickInto (ServerInput& input, EmbeddedOrvelEditor& e)
{
    input.click (e.onScreen ({e.editor->getWidth() / 2, 1, 1, 1}).getPosition());
}

bool tipShown (EmbeddedOrvelEditor& e)
{
    auto* overlay = e.editor->getKxHelpOverlay();
    return overlay != nullptr && overlay->tip.isVisible();
}

struct HoverInSeveralEditors : testing::TestWithParam<Case>
{
    /** The pointer leaves every editor, then rests on one editor's Depth knob, entering it from
        outside as a user's mouse does; the help mode polls ten times a second. After the pause
        that lets a wrong editor react, waits until this one hovers its knob and, where a tip is
        due, shows it: on a loaded machine the pointer's events and the polls may come later. */
    void restOnDepth (EmbeddedOrvelEditor& e, bool tipDue)
    {
        input.moveTo (away);
        runMessageLoopFor (250);
        input.moveTo (e.depthKnob().getCentre(), 6);
        runMessageLoopFor (400);
        runMessageLoopUntil ([&] { return e.panel().depth.isMouseOver() && (! tipDue || tipShown (e)); });
    }

    // The input goes to the display the editors open on: started first.
    const bool onPrivateDisplay = usePrivateDisplay();
    ServerInput input;
};

/** Two editors, one below the other on the screen, used through the X server's pointer. */
struct TwoEditors : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (onPrivateDisplay);
        ASSERT_TRUE (input.isAvailable()) << "no XTest on the display";
    }

    const bool onPrivateDisplay = usePrivateDisplay();
    ServerInput input;
    SeveralEditors open{2};
};

using HoverAfterTheHostWindowMoved = TwoEditors;
using WheelAfterAnotherHostWindowMovedAway = TwoEditors;
} // namespace

TEST_P (HoverInSeveralEditors, OnlyTheEditorUnderThePointerShowsTheDepthValueAndTip)
{
    ASSERT_TRUE (onPrivateDisplay);
    ASSERT_TRUE (input.isAvailable()) << "no XTest on the display";
    SeveralEditors open (GetParam().editors);
    auto& editors = open.editors;
    if (GetParam().helpMode)
        for (auto& e : editors)
            e->editor->toggleKxHelp();

    for (size_t focused = 0; focused < editors.size(); ++focused)
        for (size_t under = 0; under < editors.size(); ++under)
        {
            SCOPED_TRACE ("focus in editor " + std::to_string (focused) + ", pointer over editor " +
                          std::to_string (under));
            // A user clicks into one editor (an empty spot of its toolbar), the window manager
            // gives it the focus, and the pointer goes on to the other's knob.
            auto& clicked = *editors[focused];
            clickInto (input, clicked);
            input.focus (clicked.focusWindow());
            restOnDepth (*editors[under], GetParam().helpMode && focused == under);

            for (size_t i = 0; i < editors.size(); ++i)
            {
                auto& e = *editors[i];
                EXPECT_EQ (e.panel().depth.isMouseOver(), i == under) << "editor " << i << " hovers its Depth knob";
                const bool tipExpected = GetParam().helpMode && i == focused && i == under;
                EXPECT_EQ (tipShown (e), tipExpected) << "editor " << i << " shows a tip";
                if (tipShown (e) && tipExpected)
                {
                    // Beside its own knob: the bubble shares the knob's columns or rows.
                    const auto tip = e.editor->getKxHelpOverlay()->tip.getBounds();
                    const auto knob = e.depthKnob();
                    EXPECT_TRUE (tip.getHorizontalRange().intersects (knob.getHorizontalRange()) ||
                                 tip.getVerticalRange().intersects (knob.getVerticalRange()))
                        << "tip at " << tip.toString() << ", knob at " << knob.toString();
                    EXPECT_LT (tip.getCentre().getDistanceFrom (knob.getCentre()), 400);
                }
            }
        }
    input.moveTo (away);
}

INSTANTIATE_TEST_SUITE_P (Editors, HoverInSeveralEditors,
                          testing::Values (Case{1, true}, Case{2, false}, Case{2, true}, Case{3, false}, Case{3, true}),
                          caseName);

TEST_F (HoverAfterTheHostWindowMoved, TheEditorFollowsOnceThePointerHasEnteredIt)
{
    auto& moved = *open.editors[0];
    auto& other = *open.editors[1];
    moved.editor->toggleKxHelp();

    // Both measured where they were; then the host moves the first window down and right.
    clickInto (input, other);
    clickInto (input, moved);
    input.focus (moved.focusWindow());
    input.moveTo (away);
    moved.moveTo (moved.at + juce::Point<int> (170, 520));
    ASSERT_FALSE (moved.depthKnob().intersects (other.editor->getLocalBounds() + other.at));

    input.moveTo (moved.depthKnob().getCentre(), 6);
    runMessageLoopFor (400);
    EXPECT_TRUE (moved.panel().depth.isMouseOver());
    EXPECT_FALSE (other.panel().depth.isMouseOver());
    EXPECT_EQ (moved.editor->getMouseXYRelative(),
               moved.editor->getLocalArea (&moved.panel(), moved.panel().depth.getSliders()[0].slider->getBounds())
                   .getCentre());
    ASSERT_TRUE (tipShown (moved));
    const auto tip = moved.editor->getKxHelpOverlay()->tip.getBounds();
    EXPECT_LT (tip.getCentre().getDistanceFrom (moved.depthKnob().getCentre()), 400) << tip.toString();
    input.moveTo (away);
}

TEST_F (WheelAfterAnotherHostWindowMovedAway, TheEditorItUncoveredTakesTheWheel)
{
    auto& below = *open.editors[0];
    auto& moved = *open.editors[1];
    const auto home = moved.at;
    const auto depthOf = [] (EmbeddedOrvelEditor& e) { return e.panel().depth.getSliders()[0].slider->getValue(); };
    const auto turnWheel = [this]
    {
        for (int notch = 0; notch < 3; ++notch)
        {
            input.press (4);
            input.release (4);
        }
        runMessageLoopFor (100);
    };

    // The moved editor is clicked last, so it stands above the other in the process's own list.
    clickInto (input, below);
    clickInto (input, moved);
    input.focus (moved.focusWindow());
    input.moveTo (away);

    // Its host window is moved right over the other; the pointer entering it has it measure
    // where it now is, and the wheel there goes to it alone.
    moved.moveTo (below.at);
    input.moveTo (moved.depthKnob().getCentre(), 6);
    runMessageLoopFor (200);
    const auto belowDepth = depthOf (below), movedDepth = depthOf (moved);
    turnWheel();
    EXPECT_GT (depthOf (moved), movedDepth);
    EXPECT_EQ (depthOf (below), belowDepth);

    // Moved back without the pointer crossing it: nothing tells its editor, whose last measured
    // place is still over the other's knob.
    input.moveTo (away);
    moved.moveTo (home);
    const auto knob = below.depthKnob();
    ASSERT_FALSE (knob.intersects (moved.editor->getLocalBounds() + moved.at));
    input.moveTo ({4, knob.getCentreY()});
    input.moveTo (knob.getCentre(), 6);
    runMessageLoopFor (200);
    EXPECT_TRUE (below.panel().depth.isMouseOver());
    const auto movedAway = depthOf (moved);
    turnWheel();
    EXPECT_GT (depthOf (below), belowDepth);
    EXPECT_EQ (depthOf (moved), movedAway);
    input.moveTo (away);
}

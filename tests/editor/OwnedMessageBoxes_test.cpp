// The alert boxes and questions a part of the editor holds: answered by their buttons as JUCE's
// own boxes are, and closed without an answer when their holder goes, leaving no modal state
// behind that would keep other windows from their input.

#include "MessageLoop.h"
#include "editor/OwnedMessageBoxes.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvel::test;

namespace
{
// Returns the first top-level desktop component that is an AlertWindow, or nullptr when none is
// showing, so tests can reach a holder's box and prove none is left.
juce::AlertWindow* openBox()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}

/** A question as the local-data sections ask it. */
void ask (OwnedMessageBoxes& boxes, OwnedMessageBoxes::Answered answered)
{
    // Yes then Cancel, so by the first test's table the first button answers 1 and the second 0.
    boxes.show (juce::MessageBoxIconType::QuestionIcon, "Deletion of local data", "Proceed?", {"Yes", "Cancel"},
                nullptr, std::move (answered));
}
} // namespace

TEST (OwnedMessageBoxes, AButtonClosesTheBoxAndAnswersWithItsValue)
{
    struct Case
    {
        juce::StringArray buttons;
        const char* button;
        int answer;
    };
    // A lone button answers 0, like the last of two buttons, not 1 like the first of two.
    const Case cases[] = {
        {{"Yes", "Cancel"}, "Yes", 1},
        {{"Yes", "Cancel"}, "Cancel", 0},
        {{"Ok"}, "Ok", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        OwnedMessageBoxes boxes;
        std::vector<int> answers;
        boxes.show (juce::MessageBoxIconType::NoIcon, "Setting not saved", "Why", c.buttons, nullptr,
                    [&answers] (int result) { answers.push_back (result); });
        auto* box = openBox();
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isCurrentlyModal());
        box->triggerButtonClick (c.button);
        // Answers are checked only after the loop has run, so one delivered after the click still
        // counts, and the one-element vector catches a second delivery.
        runMessageLoopFor (30);
        EXPECT_EQ (answers, std::vector<int>{c.answer});
        EXPECT_EQ (openBox(), nullptr);
        EXPECT_EQ (boxes.getNumOpen(), 0);
    }
}

TEST (OwnedMessageBoxes, TheHolderGoingClosesEveryBoxUnansweredAndFreesTheOtherWindows)
{
    juce::Component other;
    other.setBounds (0, 0, 100, 100);
    // A plain desktop window whose input the open boxes must block, and which must be free again
    // once the holder is gone.
    other.addToDesktop (0);
    other.setVisible (true);

    int answers = 0;
    // An optional, so the holder can be destroyed by reset while answers, captured by its
    // callbacks, stays alive.
    std::optional<OwnedMessageBoxes> boxes (std::in_place);
    ask (*boxes, [&answers] (int) { ++answers; });
    boxes->show (juce::MessageBoxIconType::NoIcon, "Setting not saved", "Why", {"Ok"}, nullptr,
                 [&answers] (int) { ++answers; });
    ASSERT_EQ (boxes->getNumOpen(), 2);
    ASSERT_TRUE (other.isCurrentlyBlockedByAnotherModalComponent());

    // The next two checks run before any message loop, so closing the boxes and releasing the
    // modal block must happen in the destructor itself.
    boxes.reset();
    EXPECT_EQ (openBox(), nullptr);
    EXPECT_FALSE (other.isCurrentlyBlockedByAnotherModalComponent());
    runMessageLoopFor (50); // the modal manager's late callbacks
    EXPECT_EQ (answers, 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (OwnedMessageBoxes, AnAnswerMayAskTheNextQuestionOrCloseTheHolder)
{
    auto boxes = std::make_unique<OwnedMessageBoxes>();
    bool second = false;
    // The first answer asks again from inside its callback, and the second destroys the holder
    // from inside its own.
    ask (*boxes,
         [&] (int)
         {
             ask (*boxes,
                  [&] (int)
                  {
                      second = true;
                      boxes.reset();
                  });
         });
    openBox()->triggerButtonClick ("Yes");
    runMessageLoopFor (30);
    ASSERT_NE (boxes, nullptr);
    EXPECT_EQ (boxes->getNumOpen(), 1);
    ASSERT_NE (openBox(), nullptr);
    openBox()->triggerButtonClick ("Yes");
    runMessageLoopFor (30);
    EXPECT_TRUE (second);
    EXPECT_EQ (boxes, nullptr);
    EXPECT_EQ (openBox(), nullptr);
}

// The file chooser a section or dialog holds: answered through JUCE's own dialog box as a user
// answers it, and closed without an answer when a new one replaces it or, with zenity as the
// desktop's dialog, when its holder goes.

#include "ChildExit.h"
#include "FileChoosers.h"
#include "HeldBytes.h"
#include "MessageLoop.h"
#include "editor/OwnedFileChooser.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvel::test;

namespace
{
/** Runs the message loop until `condition` holds, for at most the limit of a wait. */
bool pumpUntil (const std::function<bool()>& condition)
{
    return runMessageLoopUntil (condition);
}

/** Each test works in a folder of its own, with an existing package in it; the file choosers are
    JUCE's own dialog boxes (none of the desktop's runs here). */
class OwnedFileChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << notJucesOwnChooser;
        folder.createDirectory();
        folder.getChildFile ("old.zip").replaceWithText ("package");
    }
    void TearDown() override
    {
        folder.deleteRecursively();
        pumpUntil ([] { return findChooserBox() == nullptr; });
    }

    const juce::File folder = juce::File::createTempFile ("chooser");
};

/** The first alert box on the desktop, or the first with a button of that text; null when none. */
juce::AlertWindow* findAlert (const juce::String& button = {})
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* a = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            a != nullptr && (button.isEmpty() || buttonNamed (*a, button) != nullptr))
            return a;
    return nullptr;
}

/** The titles of the alert boxes on the desktop. */
juce::StringArray alertsOnDesktop()
{
    juce::StringArray alerts;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* a = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            alerts.add (a->getName());
    return alerts;
}

/** Opens a chooser with a stand-in zenity, opens another in its place, then lets the holder go;
    0 when each stand-in has ended, was waited for (no defunct process is left under the host),
    and no answer came. */
int closeWhileZenityIsOpen()
{
    StandInDialog zenity;
    auto chooser = std::make_unique<OwnedFileChooser>();
    bool answered = false;
    juce::StringArray problems;
    const auto open = [&]
    {
        chooser->open ("Package", juce::File::getSpecialLocation (juce::File::tempDirectory), "*.zip", true,
                       [&] (const OwnedFileChooser::Answer&) { answered = true; });
        return pumpUntil ([&] { return zenity.isRunning(); });
    };
    // The one that goes, closed by what the holder does, and how it must be left.
    const auto check = [&] (int pid, const char* closed)
    {
        if (StandInDialog::isDefunct (pid))
            problems.add (juce::String ("defunct after ") + closed);
    };
    if (! open())
        return 2;
    const int first = zenity.pid();
    if (! open() || zenity.pid() == first)
        return 3;
    check (first, "a new chooser took its place");
    const int second = zenity.pid();
    chooser.reset();
    if (! pumpUntil ([&] { return ! zenity.isRunning(); }))
        problems.add ("still running after its holder went");
    check (second, "its holder went");
    runMessageLoopFor (300); // past the chooser's next look at its process
    if (answered)
        problems.add ("answered");
    std::fprintf (stderr, "%s\n",
                  problems.isEmpty() ? "zenity ended, no answer" : problems.joinIntoString ("; ").toRawUTF8());
    return problems.isEmpty() ? 0 : 1;
}
} // namespace

TEST_F (OwnedFileChooserTest, AnswersWithTheFileGivenOrWithNoneOnCancel)
{
    struct Case
    {
        bool saving;
        const char* typed;
        const char* button;
        const char* answered; // in the folder; "" for no file
    };
    const Case cases[] = {{true, "new.zip", "Save", "new.zip"},
                          {false, "old.zip", "Open", "old.zip"},
                          {true, "new.zip", "Cancel", ""},
                          {false, "old.zip", "Cancel", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.saving ? "saving, " : "opening, ") + c.button);
        OwnedFileChooser chooser;
        std::optional<juce::File> answered;
        chooser.open ("Package", folder, "*.zip", c.saving,
                      [&] (const OwnedFileChooser::Answer& a) { answered = a.file; });
        ASSERT_TRUE (pumpUntil ([] { return findChooserBox() != nullptr && findChooserBox()->isShowing(); }));
        answerChooserBox (*findChooserBox(), c.typed, c.button);
        ASSERT_TRUE (pumpUntil ([&] { return answered.has_value(); }));
        EXPECT_EQ (*answered, juce::String (c.answered).isEmpty() ? juce::File() : folder.getChildFile (c.answered));
        EXPECT_TRUE (pumpUntil ([] { return findChooserBox() == nullptr; })) << "the box stayed on the screen";
    }
}

// A place that is not there (a home without a Desktop folder) is not offered as the file's name:
// a save would write a file named "Desktop" where the folder belongs.
TEST_F (OwnedFileChooserTest, StartsInTheNearestFolderThereIsWithNoNameFilledIn)
{
    for (const auto* missing : {"Desktop", "Desktop/deeper"})
    {
        SCOPED_TRACE (missing);
        OwnedFileChooser chooser;
        chooser.open ("Package", folder.getChildFile (missing), "*.zip", true, [] (const OwnedFileChooser::Answer&) {});
        ASSERT_TRUE (pumpUntil ([] { return findChooserBox() != nullptr && findChooserBox()->isShowing(); }));
        auto* browser = findInside<juce::FileBrowserComponent> (*findChooserBox());
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot().getFullPathName(), folder.getFullPathName());
        auto* name = findInside<juce::TextEditor> (*browser, [] (juce::TextEditor& t) { return ! t.isReadOnly(); });
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (name->getText(), "");
    }
}

TEST_F (OwnedFileChooserTest, ANewChooserReplacesTheOpenOneWhichNeverAnswers)
{
    OwnedFileChooser chooser;
    juce::StringArray answers;
    chooser.open ("First", folder, "*.zip", true,
                  [&] (const OwnedFileChooser::Answer& a) { answers.add ("first " + a.file.getFileName()); });
    ASSERT_TRUE (pumpUntil ([] { return findChooserBox() != nullptr; }));
    chooser.open ("Second", folder, "*.zip", false,
                  [&] (const OwnedFileChooser::Answer& a) { answers.add ("second " + a.file.getFileName()); });
    ASSERT_TRUE (pumpUntil ([] { return findChooserBox() != nullptr && findChooserBox()->getName() == "Second"; }));
    runMessageLoopFor (50);
    int boxes = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        boxes += dynamic_cast<juce::FileChooserDialogBox*> (juce::Desktop::getInstance().getComponent (i)) != nullptr;
    EXPECT_EQ (boxes, 1);
    EXPECT_TRUE (answers.isEmpty()) << answers.joinIntoString (", ");

    answerChooserBox (*findChooserBox(), "old.zip", "Open");
    ASSERT_TRUE (pumpUntil ([&] { return ! answers.isEmpty(); }));
    EXPECT_EQ (answers, juce::StringArray ({"second old.zip"}));
}

/** Opens a chooser with a stand-in zenity whose answer to --version is held back; 0 when the
    dialog started while it was, so the host's message thread did not wait for it. */
int openWhileZenitysVersionIsHeld()
{
    StandInDialog zenity;
    zenity.holdVersion (true);
    OwnedFileChooser chooser;
    chooser.open ("Package", juce::File::getSpecialLocation (juce::File::tempDirectory), "*.zip", true,
                  [] (const OwnedFileChooser::Answer&) {});
    const bool started = pumpUntil ([&] { return zenity.isRunning(); });
    const bool waited = zenity.hasAnsweredVersion();
    zenity.holdVersion (false);
    std::fprintf (stderr, "%s\n",
                  ! started ? "zenity did not start"
                  : waited  ? "the dialog started only once zenity had told its version"
                            : "started while its version was asked");
    return started && ! waited ? 0 : 1;
}

TEST (OwnedFileChooserWithZenity, OpensTheDialogWithoutWaitingForZenityToTellItsVersion)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (openWhileZenitysVersionIsHeld()), testing::ExitedWithCode (0),
                 "started while its version was asked");
}

/** Opens a chooser with a stand-in zenity that prints nothing and ends in each of the ways a
    dialog can; 0 when each answer is a cancel for a dialog that exited with 1, and a failed
    dialog, naming no file, for one that could not start, exited with 0 without answering, ended
    with another status or died. */
int answerOfDialogsThatPrintNothing()
{
    StandInDialog zenity;
    struct Case
    {
        const char* ending;
        bool failed;
    };
    const Case cases[] = {{"exit 1", false},  {"exit 0", true}, {"exit 255", true},
                          {"exit 127", true}, {"killed", true}, {"exit 1", false}};
    juce::StringArray problems;
    OwnedFileChooser chooser;
    for (const auto& c : cases)
    {
        zenity.endWithoutAnswer (c.ending);
        std::optional<OwnedFileChooser::Answer> answer;
        chooser.open ("Package", juce::File::getSpecialLocation (juce::File::tempDirectory), "*.zip", true,
                      [&] (const OwnedFileChooser::Answer& a) { answer = a; });
        if (! pumpUntil ([&] { return answer.has_value(); }))
            problems.add (juce::String (c.ending) + ": no answer");
        else if (answer->failed != c.failed || answer->file != juce::File() || answer->unnamed)
            problems.add (juce::String (c.ending) + ": answered " + (answer->failed ? "failed" : "not failed") +
                          (answer->unnamed ? ", unnamed " : " ") + answer->file.getFullPathName());
    }
    std::fprintf (stderr, "%s\n",
                  problems.isEmpty() ? "each told as it ended" : problems.joinIntoString ("; ").toRawUTF8());
    return problems.isEmpty() ? 0 : 1;
}

// A dialog that could not be opened is no cancel: the user never had the chance to pick.
TEST (OwnedFileChooserWithZenity, TellsADialogThatFailedFromACancel)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (answerOfDialogsThatPrintNothing()), testing::ExitedWithCode (0),
                 "each told as it ended");
}

TEST (OwnedFileChooserWithZenity, EndsTheDesktopDialogWithoutAnAnswerWhenItsHolderGoes)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In a process of its own: JUCE looks for zenity once per process.
    EXPECT_EXIT (exitDeathTestChild (closeWhileZenityIsOpen()), testing::ExitedWithCode (0), "zenity ended, no answer");
}

TEST_F (OwnedFileChooserTest, ClosingItTakesTheBoxOpenOverItsDialogAlongUnanswered)
{
    struct Case
    {
        const char* box;
        std::function<void (juce::FileChooserDialogBox&)> open;
    };
    // The name of an existing file, as a new folder's name, cannot be made.
    const auto newFolderNamed = [] (juce::FileChooserDialogBox& dialog, const char* name)
    {
        auto* newFolder = buttonNamed (dialog, "New Folder");
        ASSERT_NE (newFolder, nullptr);
        newFolder->triggerClick();
        juce::AlertWindow* question = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (question = findAlert()) != nullptr; }));
        if (name == nullptr)
            return;
        question->getTextEditor ("Folder Name")->setText (name);
        buttonNamed (*question, "Create Folder")->triggerClick();
        ASSERT_TRUE (pumpUntil ([] { return findAlert ("OK") != nullptr; }));
    };
    const Case cases[] = {
        {"File already exists",
         [] (juce::FileChooserDialogBox& dialog) { answerChooserBox (dialog, "old.zip", "Save"); }},
        {"New Folder", [&] (juce::FileChooserDialogBox& dialog) { newFolderNamed (dialog, nullptr); }},
        {"Couldn't create the folder!",
         [&] (juce::FileChooserDialogBox& dialog) { newFolderNamed (dialog, "old.zip"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.box);
        OwnedFileChooser chooser;
        bool answered = false;
        chooser.open ("Package", folder, "*.zip", true, [&] (const OwnedFileChooser::Answer&) { answered = true; });
        ASSERT_TRUE (pumpUntil ([] { return findChooserBox() != nullptr && findChooserBox()->isShowing(); }));
        ASSERT_NO_FATAL_FAILURE (c.open (*findChooserBox()));
        ASSERT_TRUE (pumpUntil ([] { return findAlert() != nullptr && findAlert()->isShowing(); }));

        chooser.close();
        runMessageLoopFor (100);
        EXPECT_EQ (alertsOnDesktop().joinIntoString (", ").toStdString(), "")
            << "a box of the closed chooser is still open";
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0)
            << "a modal box still holds the other windows' input";
        EXPECT_EQ (findChooserBox(), nullptr);
        EXPECT_FALSE (answered);
        EXPECT_EQ (folder.getChildFile ("old.zip").loadFileAsString(), "package");

        // Nothing left for the next case.
        while (auto* left = findAlert())
            delete left;
    }
}

// A chooser hands its answer over as a URL: a local path must come back from it byte for byte,
// also where a name is not valid UTF-8 (a stray 0x80 and an overlong 0xc0 0x80 decode to a null).
TEST (OwnedFileChooserAnswer, ALocalPathComesBackFromItsUrlByteForByte)
{
    const char* const paths[] = {"/t/Fran\x80ois/Desktop/b.zip",
                                 "/t/n\xc0\x80/b.zip",
                                 "/t/Sicherung M\xe4rz/b.zip",
                                 "/t/x\xaf/b.zip",
                                 "/t/\xae/b.zip",
                                 "/t/M\xc3\xa4rz 5\xe2\x82\xac/b.zip",
                                 "/t/a+b %41 (1)/c.zip"};
    for (const std::string path : paths)
    {
        SCOPED_TRACE (juce::String (juce::CharPointer_UTF8 (path.c_str())));
        const auto file = fileAt (path);
        ASSERT_EQ (file.getFullPathName().toStdString(), path);
        const juce::URL url (file);
        EXPECT_TRUE (url.isLocalFile());
        EXPECT_EQ (url.getLocalFile().getFullPathName().toStdString(), path);
        EXPECT_EQ (juce::URL (url.toString (false)).getLocalFile().getFullPathName().toStdString(), path)
            << "through the URL's text";
    }
}

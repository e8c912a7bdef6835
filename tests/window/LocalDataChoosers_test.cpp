// The file chooser of either settings dialog's Local Data part belongs to the part that opened
// it: it closes, without answering, when that part goes, and so with the editor; JUCE then shuts
// down cleanly after the last instance, whichever chooser was left open.

#include "ChildExit.h"
#include "EditorFixture.h"
#include "EditorTestKit.h"
#include "FileChoosers.h"
#include "LocalDataPackages.h"
#include "MouseClicks.h"
#include "ProductUserData.h"
#include "SettingsFiles.h"
#include "overlays/LocalDataActions.h"
#include "overlays/SettingsOverlay.h"
#include "settings/KX_LocalDataSectionBody.h"

#include <optional>
#include <string>

using namespace orvel::test;

namespace
{
/** A Local Data part with the platform's chooser; `answered` is set if the chooser ever answers. */
struct ChooserHolder
{
    virtual ~ChooserHolder() = default;
    virtual void choose (bool exporting) = 0;

    /** Wraps a chooser so that its answer is seen. */
    template <typename Request>
    static auto watched (std::function<void (Request, OwnedFileChooser::Chosen)> platform, bool& answered)
    {
        return [platform, &answered] (Request request, OwnedFileChooser::Chosen chosen)
        {
            platform (request,
                      [&answered, chosen] (const OwnedFileChooser::Answer& a)
                      {
                          answered = true;
                          chosen (a);
                      });
        };
    }
};

struct SectionHolder : ChooserHolder
{
    SectionHolder (const juce::File& folder, bool& answered) : body (nullptr, folder)
    {
        body.chooseFile = watched (body.chooseFile, answered);
    }
    void choose (bool exporting) override { exporting ? body.exportZip() : body.importZip(); }
    KX_LocalDataSectionBody body;
};

struct ActionsHolder : ChooserHolder
{
    ActionsHolder (const juce::File& folder, bool& answered) : actions (owner, folder)
    {
        actions.services.chooseFile = watched (LocalDataActions::Services::platform().chooseFile, answered);
    }
    void choose (bool exporting) override { exporting ? actions.exportData() : actions.importData(); }
    juce::Component owner;
    LocalDataActions actions;
};
} // namespace

TEST (LocalDataChoosers, ClosingThePartThatOpenedAChooserClosesItWithoutAnAnswer)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "zenity or kdialog is installed: the file choosers are not JUCE's own";
    const auto folder = juce::File::createTempFile ("local-data");
    folder.createDirectory();
    folder.getChildFile ("global.conf").replaceWithText ("<Quillon/>");

    bool answered = false;
    struct Case
    {
        const char* part;
        std::function<std::unique_ptr<ChooserHolder>()> make;
    };
    const Case parts[] = {{"settings dialog", [&] { return std::make_unique<SectionHolder> (folder, answered); }},
                          {"older dialog", [&] { return std::make_unique<ActionsHolder> (folder, answered); }}};
    for (const auto& part : parts)
        for (const bool exporting : {true, false})
        {
            SCOPED_TRACE (juce::String (part.part) + (exporting ? ", export" : ", import"));
            answered = false;
            auto holder = part.make();
            holder->choose (exporting);
            ASSERT_TRUE (pumpUntil ([] { return findChooserBox() != nullptr; })) << "no chooser opened";
            holder.reset();
            EXPECT_EQ (findChooserBox(), nullptr) << "the chooser stayed open";
            runMessageLoopFor (100);
            EXPECT_EQ (findChooserBox(), nullptr);
            EXPECT_FALSE (answered);
        }
    folder.deleteRecursively();
}

namespace
{
/** In the older settings dialog of an editor, opens the chooser; then closes the editor, lets
    the instance go and shuts JUCE down as the last instance of a module does. 0 when nothing
    was left at any point, else the problems on the error stream. */
int quitWithOlderDialogChooserOpen (const ChooserAtQuit& c)
{
    std::optional<StubZenity> zenity;
    if (c.zenity)
        zenity.emplace();
    if (! usePrivateDisplay())
        return ChildVerdict::stop ("no X server");

    const auto chooserOpen = [&] { return zenity ? zenity->isRunning() : findChooserBox() != nullptr; };
    ChildVerdict verdict;
    {
        auto processor = std::make_unique<OrvelProcessor>();
        writeUserData (*processor);
        auto editor = std::make_unique<TestEditor> (*processor);
        editor->stopRefresh();
        editor->getVersionLookup().setEndpoint ("http://127.0.0.1:1");
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->tick (5); // past the start-up curtain, as the user sees it

        clickOn (editor->settingsButton);
        auto* dialog = dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
        if (dialog == nullptr)
            return ChildVerdict::stop ("the settings dialog did not open");
        clickOn (dialog->getNavigationEntry (SettingsOverlay::localDataView));
        clickOn (c.exporting ? dialog->exportButton : dialog->importButton);
        if (! pumpUntil (chooserOpen))
            return ChildVerdict::stop ("the file chooser did not open");

        editor.reset();
        runMessageLoopFor (100);
        verdict.check (findChooserBox() == nullptr, "the chooser's box was left after the editor closed");
        verdict.check (! zenity || pumpUntil ([&] { return ! zenity->isRunning(); }),
                       "zenity still runs after the editor closed");
        processor.reset();
    }
    // What the last ScopedJuceInitialiser_GUI of a module does when its last instance goes.
    juce::shutdownJuce_GUI();
    return verdict.tell();
}

class QuitWithAnOlderDialogChooserOpen : public testing::TestWithParam<ChooserAtQuit>
{
};
} // namespace

TEST_P (QuitWithAnOlderDialogChooserOpen, TheChooserClosesWithTheEditorAndJuceShutsDownCleanly)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In a process of its own: JUCE shuts down there, and looks for zenity once per process.
    EXPECT_EXIT (exitDeathTestChild (quitWithOlderDialogChooserOpen (GetParam())), testing::ExitedWithCode (0),
                 "clean");
}

INSTANTIATE_TEST_SUITE_P (LocalDataChoosers, QuitWithAnOlderDialogChooserOpen, everyChooserAtQuit(), nameOf);

namespace
{
/** The file at these bytes, whatever they decode to. */
juce::File fileAt (const std::string& path)
{
    return juce::File (
        juce::String (juce::CharPointer_UTF8 (path.data()), juce::CharPointer_UTF8 (path.data() + path.size())));
}

std::string bytesOf (const juce::File& f)
{
    return f.getFullPathName().toStdString();
}

/** The newer dialog's Local Data section on the settings folder of this home, with the platform's
    chooser and its reports kept. */
struct RecordedSection
{
    RecordedSection()
    {
        body.showReport = [this] (const KX_LocalDataSectionBody::Report& r)
        { reports.add (r.title + "|" + r.message); };
    }

    /** Clicks Export Zip or Import Zip and, once the chooser is open, `answer`s it; then the report,
        or "" when none came. */
    juce::String run (bool exporting, const std::function<void()>& answer)
    {
        reports.clear();
        (exporting ? body.getExportButton() : body.getImportButton()).triggerClick();
        answer();
        runMessageLoopUntil ([this] { return ! reports.isEmpty(); });
        runMessageLoopFor (50); // a second report would be a fault too
        return reports.joinIntoString ("\n");
    }

    KX_LocalDataSectionBody body{nullptr};
    juce::StringArray reports;
};

/** What the section tells of an export's or import's outcome, as "title|message". */
juce::String told (KX_LocalDataPackage::Outcome outcome, bool exporting)
{
    const auto r =
        KX_LocalDataSectionBody::describe (outcome, exporting ? KX_LocalDataSectionBody::Operation::exporting
                                                              : KX_LocalDataSectionBody::Operation::importing);
    return r.title + "|" + r.message;
}

juce::String completeReport (bool exporting)
{
    return told (KX_LocalDataPackage::Outcome::done, exporting);
}

/** The rows of the desktop's dialog: what it prints for the place picked, the file name encoding
    GLib is told of (none for UTF-8), and the file picked, or none when what it printed cannot name
    it. "{home}" stands for the home's bytes. */
struct ZenityAnswer
{
    const char* row;
    std::string printed;
    const char* filenameEncoding;
    std::string picked;
};

const ZenityAnswer zenityAnswers[] = {
    {"zenity 3.44 on a path that is not UTF-8", "(null)", nullptr, ""},
    {"a relative name", "b.zip", nullptr, ""},
    {"raw bytes with a stray 0x80", "{home}/Backup 5\x80/b.zip", nullptr, "{home}/Backup 5\x80/b.zip"},
    {"raw Latin-1 bytes", "{home}/Sicherung M\xe4rz/b.zip", nullptr, "{home}/Sicherung M\xe4rz/b.zip"},
    {"a Latin-1 name converted to UTF-8", "{home}/Sicherung M\xc3\xa4rz/b.zip", "ISO-8859-1",
     "{home}/Sicherung M\xe4rz/b.zip"},
    {"a name Latin-1 cannot hold", "{home}/Backup \xe2\x82\xac/b.zip", "ISO-8859-1", ""},
    {"UTF-8", "{home}/Backup/b.zip", nullptr, "{home}/Backup/b.zip"},
};

std::string inHome (std::string path, const std::string& home)
{
    if (path.starts_with ("{home}"))
        path.replace (0, 6, home);
    return path;
}

/** Through the section's buttons with a stand-in zenity, each answer of the table, export then
    import: the picked file is written and read, or the user is told and nothing changes; the
    decoys where an answer misread would land stay as they are. 0 when all held. */
int exportAndImportThroughZenity()
{
    StubZenity zenity;
    ChildVerdict verdict;
    const auto home = bytesOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    const auto desktop = home + "/Desktop/";
    // The host's working folder, which a guest must leave as it is.
    const auto work = fileAt (home + "/work");
    work.createDirectory();
    work.setAsCurrentWorkingDirectory();
    for (const auto* folder : {"/Desktop", "/Backup 5\x80", "/Sicherung M\xe4rz", "/Backup"})
        fileAt (home + folder).createDirectory();
    // Where a misread answer lands: "(null)" or the relative name joined to the working or the
    // starting folder, the UTF-8 twins of the raw names read as Windows-1252 or printed converted,
    // and a UTF-8 name taken as it was printed where file names are Latin-1.
    const char* const decoys[] = {"/work/(null)",
                                  "/work/b.zip",
                                  "/Desktop/(null)",
                                  "/Desktop/b.zip",
                                  "/Backup 5\xe2\x82\xac/b.zip",
                                  "/Sicherung M\xc3\xa4rz/b.zip",
                                  "/Backup \xe2\x82\xac/b.zip"};
    for (const auto* decoy : decoys)
    {
        fileAt (home + decoy).getParentDirectory().createDirectory();
        fileAt (home + decoy).replaceWithText ("decoy");
    }
    {
        OrvelProcessor processor;
        writeUserData (processor);
    }
    auto lastExported = snapshot (settingsFolder());

    RecordedSection section;
    for (const auto& a : zenityAnswers)
        for (const bool exporting : {true, false})
        {
            const auto row = juce::String (exporting ? "export, " : "import, ") + a.row + ": ";
            zenity.answerWith (inHome (a.printed, home));
            if (a.filenameEncoding != nullptr)
                setenv ("G_FILENAME_ENCODING", a.filenameEncoding, 1);
            // A change the picked package does not hold, which its import must undo.
            if (! exporting)
                settingsFolder().getChildFile ("changed since.txt").replaceWithText (row);
            const auto before = snapshot (fileAt (home));

            const auto report = section.run (exporting, [] {});
            unsetenv ("G_FILENAME_ENCODING");
            const auto args = zenity.takeArguments();
            verdict.check (args.find ("\n--filename=" + desktop + "\n") != std::string::npos,
                           row + "zenity did not start in the desktop folder by its argument: " + juce::String (args));
            verdict.check (zenity.takeWorkingFolder() == bytesOf (work) + "\n",
                           row + "zenity ran in another working folder than the host's");
            verdict.check (bytesOf (juce::File::getCurrentWorkingDirectory()) == bytesOf (work),
                           row + "the host's working folder was changed");

            if (a.picked.empty())
            {
                verdict.check (report == told (KX_LocalDataPackage::Outcome::unnamedPlace, exporting),
                               row + "told " + report);
                verdict.check (snapshot (fileAt (home)) == before, row + "a file in the home was changed");
                continue;
            }
            verdict.check (report == completeReport (exporting), row + "told " + report);
            const auto picked = fileAt (inHome (a.picked, home));
            if (exporting)
            {
                verdict.check (picked.existsAsFile(), row + "nothing at the picked file");
                lastExported = snapshot (settingsFolder());
                auto expected = before;
                expected[picked.getRelativePathFrom (fileAt (home))] = picked.loadFileAsString();
                verdict.check (filesOnly (snapshot (fileAt (home))) == filesOnly (expected),
                               row + "another file than the picked one was written");
            }
            else
            {
                verdict.check (snapshot (settingsFolder()) == lastExported,
                               row + "the local data is not the picked package's");
            }
        }

    for (const auto* decoy : decoys)
        verdict.check (fileAt (home + decoy).loadFileAsString() == "decoy", juce::String ("changed: ") + decoy);
    return verdict.tell();
}
} // namespace

TEST (LocalDataChoosers, ThroughZenityTheSectionActsOnThePickedFileOrTellsWhyItCannot)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In a process of its own: JUCE looks for zenity once per process.
    EXPECT_EXIT (exitDeathTestChild (exportAndImportThroughZenity()), testing::ExitedWithCode (0), "clean");
}

// JUCE's own chooser hands over its answer as a URL, which must keep a home's byte that decodes to
// a null: else the file picked in "Fran\x80ois/Desktop" is one in "Fran/Desktop".
TEST (LocalDataChoosers, JucesOwnChooserInAHomeWhosePathIsNotUtf8ActsOnThePickedFile)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "zenity or kdialog is installed: the file choosers are not JUCE's own";
    const juce::String originalHome (std::getenv ("HOME"));
    const auto base = juce::File::createTempFile ("homes");
    base.createDirectory();
    struct Case
    {
        const char* home;
        const char* cutAt; // the folder the home's path ends at when read up to the null
    };
    for (const auto& c : {Case{"Fran\x80ois", "Fran"}, Case{"n\xc0\x80", "n"}})
    {
        SCOPED_TRACE (c.cutAt);
        const auto home = fileAt (bytesOf (base) + "/" + c.home);
        const auto cut = base.getChildFile (c.cutAt);
        home.getChildFile ("Desktop").createDirectory();
        cut.getChildFile ("Desktop").createDirectory();
        cut.getChildFile ("Desktop/b.zip").replaceWithText ("decoy");
        const auto cutBefore = snapshot (cut);
        setenv ("HOME", bytesOf (home).c_str(), 1);
        {
            OrvelProcessor processor;
            writeUserData (processor);
        }
        const auto exported = snapshot (settingsFolder());
        const auto answerWith = [] (const char* button)
        {
            return [button]
            {
                ASSERT_TRUE (
                    runMessageLoopUntil ([] { return findChooserBox() != nullptr && findChooserBox()->isShowing(); }));
                answerChooserBox (*findChooserBox(), "b.zip", button);
            };
        };
        {
            RecordedSection section;
            EXPECT_EQ (section.run (true, answerWith ("Save")), completeReport (true));
            EXPECT_TRUE (home.getChildFile ("Desktop/b.zip").existsAsFile());

            settingsFolder().getChildFile ("changed since.txt").replaceWithText ("x");
            EXPECT_EQ (section.run (false, answerWith ("Open")), completeReport (false));
            EXPECT_EQ (snapshot (settingsFolder()), exported) << "the local data is not the picked package's";
        }
        EXPECT_EQ (snapshot (cut), cutBefore);
        setenv ("HOME", originalHome.toRawUTF8(), 1);
        runMessageLoopUntil ([] { return findChooserBox() == nullptr; });
    }
    base.deleteRecursively();
}

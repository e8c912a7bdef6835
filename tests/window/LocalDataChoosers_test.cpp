// The file chooser of either settings dialog's Local Data part belongs to the part that opened
// it: it closes, without answering, when that part goes, and so with the editor; JUCE then shuts
// down cleanly after the last instance, whichever chooser was left open.

#include "ChildExit.h"
#include "EditorFixture.h"
#include "EditorTestKit.h"
#include "FileChoosers.h"
#include "HeldBytes.h"
#include "LocalDataPackages.h"
#include "MouseClicks.h"
#include "ProductUserData.h"
#include "SettingsFiles.h"
#include "overlays/LocalDataActions.h"
#include "overlays/SettingsOverlay.h"
#include "settings/KX_LocalDataSectionBody.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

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
        GTEST_SKIP() << notJucesOwnChooser;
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
    std::optional<StandInDialog> zenity;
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
    if (const auto why = whyNotHere (GetParam()); ! why.empty())
        GTEST_SKIP() << why;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In a process of its own: JUCE shuts down there, and looks for zenity once per process.
    EXPECT_EXIT (exitDeathTestChild (quitWithOlderDialogChooserOpen (GetParam())), testing::ExitedWithCode (0),
                 "clean");
}

INSTANTIATE_TEST_SUITE_P (LocalDataChoosers, QuitWithAnOlderDialogChooserOpen, everyChooserAtQuit(), nameOf);

namespace
{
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
        body.chooseFile = ChooserHolder::watched (body.chooseFile, answered);
        body.showReport = [this] (const KX_LocalDataSectionBody::Report& r)
        {
            reports.add (r.title + "|" + r.message);
            if (whenTold)
                whenTold();
        };
    }

    /** Clicks Export Zip or Import Zip and, once the chooser is open, `answer`s it; then the report,
        or "" when none came. */
    juce::String run (bool exporting, const std::function<void()>& answer)
    {
        reports.clear();
        answered = false;
        (exporting ? body.getExportButton() : body.getImportButton()).triggerClick();
        answer();
        // A report comes with the chooser's answer or not at all.
        runMessageLoopUntil ([this] { return answered || ! reports.isEmpty(); });
        runMessageLoopFor (50); // a second report would be a fault too
        return reports.joinIntoString ("\n");
    }

    KX_LocalDataSectionBody body{nullptr};
    juce::StringArray reports;
    bool answered = false;
    /** Called at the moment of each report. */
    std::function<void()> whenTold;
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

/** A run of the desktop's dialog through the section, export then import: the environment the host
    runs in, the dialog's answer, the file the product must act on (none when the answer cannot
    name it), and decoys where a misread answer lands, each of which must stay as it was. The
    answer is bytes printed as they are (cut short, without their line break), a path picked,
    which the stand-in prints as zenity prints it in that environment, or none; the dialog then
    ends as a pick ends it or as `endsAs` says (StandInDialog::endAs()). In paths "{home}" stands
    for the home's bytes; in the environment "{locales}" for a folder holding the Latin-1 locale
    de_DE.ISO-8859-1, and "{programs without env}" for a folder holding the stand-in zenity alone. */
struct DialogRow
{
    /** What the user is told: the outcome for the picked file (done, or no file named where none
        is picked), that the dialog failed, or nothing, for a cancel. */
    enum class Tells
    {
        asPicked,
        failed,
        nothing,
    };

    const char* row;
    std::vector<const char*> environment;
    std::string printed;
    std::string pick;
    std::string picked;
    std::vector<const char*> decoys;
    const char* endsAs = nullptr;
    Tells tells = Tells::asPicked;
    bool cutShort = false;
};

// One folder's name spelled three ways: in UTF-8, in Latin-1, and in ASCII with "?" for the
// letter ASCII lacks.
#define ORVEL_MARZ_UTF8 "/Sicherung M\xc3\xa4rz/c.zip"
#define ORVEL_MARZ_LATIN1 "/Sicherung M\xe4rz/c.zip"
#define ORVEL_MARZ_ASCII "/Sicherung M?rz/c.zip"
#define ORVEL_LATIN1_LOCALE "LOCPATH={locales}", "LANG=de_DE.ISO-8859-1"

/** Where "(null)" lands when taken as a name: in the working folder, the starting folder, the home. */
#define ORVEL_NULL_DECOYS "/work/(null)", "/Desktop/(null)", "/(null)"

// Right whatever zenity's version.
const DialogRow utf8NameUnderLangC{
    "a UTF-8 name under LANG=C",          {"LANG=C"}, "", "{home}" ORVEL_MARZ_UTF8, "{home}" ORVEL_MARZ_UTF8,
    {ORVEL_MARZ_ASCII, ORVEL_MARZ_LATIN1}};

const DialogRow zenity3Rows[] = {
    // What zenity printed, as it is.
    {"zenity 3.44 on a path that is not UTF-8", {}, "(null)", "", "", {ORVEL_NULL_DECOYS}},
    {"a relative name", {}, "b.zip", "", "", {"/work/b.zip", "/Desktop/b.zip"}},
    {"raw bytes with a stray 0x80",
     {},
     "{home}/Backup 5\x80/b.zip",
     "",
     "{home}/Backup 5\x80/b.zip",
     {"/Backup 5\xe2\x82\xac/b.zip"}},
    {"raw Latin-1 bytes",
     {},
     "{home}/Sicherung M\xe4rz/b.zip",
     "",
     "{home}/Sicherung M\xe4rz/b.zip",
     {"/Sicherung M\xc3\xa4rz/b.zip"}},
    {"a Latin-1 name printed as UTF-8",
     {"G_FILENAME_ENCODING=ISO-8859-1"},
     "{home}/Sicherung M\xc3\xa4rz/b.zip",
     "",
     "{home}/Sicherung M\xe4rz/b.zip",
     {"/Sicherung M\xc3\xa4rz/b.zip"}},
    {"a name Latin-1 cannot hold",
     {"G_FILENAME_ENCODING=ISO-8859-1"},
     "{home}/Backup \xe2\x82\xac/b.zip",
     "",
     "",
     {"/Backup \xe2\x82\xac/b.zip"}},
    {"UTF-8", {}, "{home}/Backup/b.zip", "", "{home}/Backup/b.zip", {}},
    // A path picked, as zenity 3.44 prints it in the host's environment.
    utf8NameUnderLangC,
    {"a UTF-8 name in a Latin-1 locale",
     {ORVEL_LATIN1_LOCALE},
     "",
     "{home}" ORVEL_MARZ_UTF8,
     "{home}" ORVEL_MARZ_UTF8,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_LATIN1}},
    {"a UTF-8 name with LC_ALL a Latin-1 locale",
     {"LOCPATH={locales}", "LC_ALL=de_DE.ISO-8859-1", "LANG=C.UTF-8"},
     "",
     "{home}" ORVEL_MARZ_UTF8,
     "{home}" ORVEL_MARZ_UTF8,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_LATIN1}},
    {"a Latin-1 name in a Latin-1 locale with G_BROKEN_FILENAMES",
     {ORVEL_LATIN1_LOCALE, "G_BROKEN_FILENAMES=1"},
     "",
     "{home}" ORVEL_MARZ_LATIN1,
     "{home}" ORVEL_MARZ_LATIN1,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_UTF8}},
    {"a name of UTF-8 bytes in a Latin-1 locale with G_BROKEN_FILENAMES",
     {ORVEL_LATIN1_LOCALE, "G_BROKEN_FILENAMES=1"},
     "",
     "{home}" ORVEL_MARZ_UTF8,
     "{home}" ORVEL_MARZ_UTF8,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_LATIN1}},
    {"a Latin-1 name in a Latin-1 locale with G_FILENAME_ENCODING=@locale",
     {ORVEL_LATIN1_LOCALE, "G_FILENAME_ENCODING=@locale"},
     "",
     "{home}" ORVEL_MARZ_LATIN1,
     "{home}" ORVEL_MARZ_LATIN1,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_UTF8}},
    {"a Latin-1 name in a Latin-1 locale, file names told to be UTF-8",
     {ORVEL_LATIN1_LOCALE},
     "",
     "{home}" ORVEL_MARZ_LATIN1,
     "",
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_UTF8, ORVEL_NULL_DECOYS}},
    {"a Latin-1 name in a UTF-8 locale with G_FILENAME_ENCODING=ISO-8859-1",
     {"LANG=C.UTF-8", "G_FILENAME_ENCODING=ISO-8859-1"},
     "",
     "{home}" ORVEL_MARZ_LATIN1,
     "{home}" ORVEL_MARZ_LATIN1,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_UTF8}},
    {"a name below a stray 0x80 in a UTF-8 locale",
     {"LANG=C.UTF-8"},
     "",
     "{home}/Backup 5\x80/c.zip",
     "",
     {"/Backup 5\xe2\x82\xac/c.zip", ORVEL_NULL_DECOYS}},
    // GLib takes any CHARSET holding "UTF-8" for UTF-8, and so file names with G_BROKEN_FILENAMES.
    {"an ASCII name with CHARSET holding UTF-8 and G_BROKEN_FILENAMES",
     {"LANG=C", "CHARSET=ISO-8859-1,UTF-8", "G_BROKEN_FILENAMES=1"},
     "",
     "{home}/Backup/d.zip",
     "{home}/Backup/d.zip",
     {}},
    {"a UTF-8 name with CHARSET holding UTF-8 and G_BROKEN_FILENAMES",
     {"LANG=C", "CHARSET=ISO-8859-1,UTF-8", "G_BROKEN_FILENAMES=1"},
     "",
     "{home}" ORVEL_MARZ_UTF8,
     "{home}" ORVEL_MARZ_UTF8,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_LATIN1}},
    // The dialog still opens where PATH holds no env.
    {"a PATH without env", {"PATH={programs without env}"}, "{home}/Backup/e.zip", "", "{home}/Backup/e.zip", {}},
    // With CHARSET a list, "@locale" is the encoding GLib takes from it, not the list.
    {"an ASCII name with CHARSET a list holding UTF-8 and G_FILENAME_ENCODING=@locale",
     {"LANG=C", "CHARSET=UTF-8,ISO-8859-1", "G_FILENAME_ENCODING=@locale"},
     "",
     "{home}/Backup/f.zip",
     "{home}/Backup/f.zip",
     {}},
    {"a UTF-8 name with CHARSET a list holding UTF-8 and G_FILENAME_ENCODING=@locale",
     {"LANG=C", "CHARSET=ISO-8859-1,UTF-8", "G_FILENAME_ENCODING=@locale"},
     "",
     "{home}" ORVEL_MARZ_UTF8,
     "{home}" ORVEL_MARZ_UTF8,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_LATIN1}},
    {"a Latin-1 name with CHARSET a list of Latin-1 encodings and G_FILENAME_ENCODING=@locale",
     {"LANG=C", "CHARSET=ISO-8859-1,ISO-8859-15", "G_FILENAME_ENCODING=@locale"},
     "",
     "{home}" ORVEL_MARZ_LATIN1,
     "{home}" ORVEL_MARZ_LATIN1,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_UTF8}},
};

// zenity 4 prints the path picked as its own bytes, whatever the file name encoding.
const DialogRow zenity4Rows[] = {
    {"a name of UTF-8 bytes with G_FILENAME_ENCODING=ISO-8859-1",
     {"LANG=C.UTF-8", "G_FILENAME_ENCODING=ISO-8859-1"},
     "",
     "{home}" ORVEL_MARZ_UTF8,
     "{home}" ORVEL_MARZ_UTF8,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_LATIN1}},
    {"a Latin-1 name with G_FILENAME_ENCODING=ISO-8859-1",
     {"LANG=C.UTF-8", "G_FILENAME_ENCODING=ISO-8859-1"},
     "",
     "{home}" ORVEL_MARZ_LATIN1,
     "{home}" ORVEL_MARZ_LATIN1,
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_UTF8}},
    utf8NameUnderLangC,
    {"a name below a stray 0x80",
     {"LANG=C.UTF-8"},
     "",
     "{home}/Backup 5\x80/c.zip",
     "{home}/Backup 5\x80/c.zip",
     {"/Backup 5\xe2\x82\xac/c.zip"}},
};

// zenity 4 printing, where its version is not known: an answer is taken only where it reads the
// same whichever version printed it.
const DialogRow unknownVersionRows[] = {
    {"an ASCII name with G_FILENAME_ENCODING=ISO-8859-1",
     {"LANG=C.UTF-8", "G_FILENAME_ENCODING=ISO-8859-1"},
     "",
     "{home}/Backup/b.zip",
     "{home}/Backup/b.zip",
     {}},
    utf8NameUnderLangC,
    {"a name of UTF-8 bytes with G_FILENAME_ENCODING=ISO-8859-1",
     {"LANG=C.UTF-8", "G_FILENAME_ENCODING=ISO-8859-1"},
     "",
     "{home}" ORVEL_MARZ_UTF8,
     "",
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_LATIN1}},
    {"a Latin-1 name with G_FILENAME_ENCODING=ISO-8859-1",
     {"LANG=C.UTF-8", "G_FILENAME_ENCODING=ISO-8859-1"},
     "",
     "{home}" ORVEL_MARZ_LATIN1,
     "",
     {ORVEL_MARZ_ASCII, ORVEL_MARZ_UTF8}},
};

// kdialog, in a KDE session, prints through Qt, which puts U+FFFD for bytes that are not text.
const DialogRow kdialogRows[] = {
    {"a name holding bytes Qt put U+FFFD for",
     {"KDE_FULL_SESSION=true"},
     "{home}/Backup 5\xef\xbf\xbd/b.zip",
     "",
     "",
     {"/Backup 5\xef\xbf\xbd/b.zip"}},
    {"UTF-8", {"KDE_FULL_SESSION=true"}, "{home}/Backup/b.zip", "", "{home}/Backup/b.zip", {}},
};

/** How the dialog ends decides what its answer is, in the environment a dialog of its kind runs
    in: only a whole line from one that exited with 0 is one; exit 1 is a cancel, whatever it
    printed; anything else failed, and nothing it printed is taken. An answer a helper the dialog
    left holding its output passes on after it exited is taken once a whole line has come, while
    the helper holds on; a line that is never ended is given up. */
std::vector<DialogRow> endingRows (const std::vector<const char*>& environment)
{
    using Tells = DialogRow::Tells;
    const std::string cut = "{home}/Backup/b", whole = "{home}/Backup/b.zip";
    return {
        {"an answer cut short, killed", environment, cut, "", "", {"/Backup/b"}, "killed", Tells::failed, true},
        {"an answer cut short, exit 0", environment, cut, "", "", {"/Backup/b"}, "exit 0", Tells::failed, true},
        {"a whole line, killed", environment, whole, "", "", {"/Backup/b.zip"}, "killed", Tells::failed},
        {"a whole line, exit 3", environment, whole, "", "", {"/Backup/b.zip"}, "exit 3", Tells::failed},
        {"a whole line, exit 1", environment, whole, "", "", {"/Backup/b.zip"}, "exit 1", Tells::nothing},
        {"nothing, exit 0", environment, "", "", "", {}, "exit 0", Tells::failed},
        {"nothing, exit 255", environment, "", "", "", {}, "exit 255", Tells::failed},
        {"a whole line passed on by a helper",
         environment,
         "{home}/Backup/g.zip",
         "",
         "{home}/Backup/g.zip",
         {},
         "passes on after 300"},
        {"an answer cut short passed on by a helper",
         environment,
         cut,
         "",
         "",
         {"/Backup/b"},
         "passes on after 300",
         Tells::failed,
         true},
    };
}

#undef ORVEL_MARZ_UTF8
#undef ORVEL_MARZ_LATIN1
#undef ORVEL_MARZ_ASCII
#undef ORVEL_LATIN1_LOCALE
#undef ORVEL_NULL_DECOYS

std::string replaced (std::string text, const std::string& mark, const std::string& by)
{
    if (const auto at = text.find (mark); at != std::string::npos)
        text.replace (at, mark.size(), by);
    return text;
}

/** The variables a row may set, unset before each row so that it runs in its own environment. */
const char* const rowVariables[] = {"LANG",
                                    "LANGUAGE",
                                    "LC_ALL",
                                    "LC_CTYPE",
                                    "LC_MESSAGES",
                                    "CHARSET",
                                    "LOCPATH",
                                    "G_FILENAME_ENCODING",
                                    "G_BROKEN_FILENAMES",
                                    "KDE_FULL_SESSION"};

/** This process's environment, one variable a line, in order. */
std::set<std::string> environmentOfThisProcess()
{
    std::set<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e)
        variables.insert (*e);
    return variables;
}

/** The locale variables among an environment's lines. */
juce::String localeOf (const std::string& environment)
{
    juce::StringArray lines, locale;
    lines.addLines (environment);
    for (const auto& line : lines)
        if (line.startsWith ("LC_") || line.startsWith ("LANG"))
            locale.add (line);
    return locale.joinIntoString (" ");
}

/** Makes the Latin-1 locale de_DE.ISO-8859-1 in a folder of its own, for LOCPATH; nothing is
    installed. The folder, or none when it could not be made. */
juce::File makeLatin1Locale()
{
    const auto folder = juce::File::createTempFile ("locales");
    folder.createDirectory();
    juce::ChildProcess localedef;
    const auto made = folder.getChildFile ("de_DE.ISO-8859-1");
    if (localedef.start (juce::StringArray{"localedef", "-i", "de_DE", "-f", "ISO-8859-1", made.getFullPathName()}))
    {
        localedef.readAllProcessOutput();
        localedef.waitForProcessToFinish (waitLimitMs());
    }
    return made.getChildFile ("LC_CTYPE").existsAsFile() ? folder : juce::File();
}

/** What the stand-in leaves holding on, which must still hold when the section tells the answer:
    a host that waited for it tells only once it has ended. */
enum class Holding
{
    nothing,
    /** The first --version run, which does not end by itself (the chooser may end it). */
    firstVersionRun,
    /** The helper the first --version run left holding its output when it exited. */
    helperOfFirstVersionRun,
    /** The helper each dialog left holding its output when it exited with its answer. */
    helperOfEachDialog,
};

/** The desktop's dialog a process meets, for all its rows. */
struct StandIn
{
    const char* program = "zenity";
    /** Sets the stand-in up before the process's first chooser opens. */
    std::function<void (const StandInDialog&)> setUp = [] (const StandInDialog&) {};
    /** The first dialog answers only once its --version run has ended and the chooser has seen it
        end: so the version is known from the first answer on. */
    bool answerOnceVersionEnded = false;
    Holding holding = Holding::nothing;
};

StandIn zenityOfVersion (const std::string& version)
{
    return {"zenity", [version] (const StandInDialog& d) { d.setVersion (version); }, true};
}

/** Lets the stand-in answer once its --version run has ended and the chooser has waited for it
    (which takes it off the process table), or has had a second to. */
void answerOnceVersionEnded (const StandInDialog& dialog)
{
    const auto lastRun = [&dialog]
    {
        const auto runs = dialog.versionRuns();
        return runs.empty() ? 0 : runs.back();
    };
    runMessageLoopUntil ([&] { return lastRun() != 0 && ! StandInDialog::isRunning (lastRun()); });
    runMessageLoopUntil ([&] { return ! StandInDialog::isThere (lastRun()); }, 1000);
    dialog.holdAnswer (false);
}

/** What of `holding` had ended by itself at this moment, or "" when none had. */
juce::String notHeld (const StandInDialog& dialog, Holding holding, bool firstRun, size_t helpersBefore)
{
    const auto runs = dialog.versionRuns();
    const auto helpers = dialog.helpers();
    switch (holding)
    {
    case Holding::nothing:
        return {};
    case Holding::firstVersionRun:
        return ! firstRun || (! runs.empty() && ! dialog.heldOut (runs.front())) ? "" : "--version";
    case Holding::helperOfFirstVersionRun:
        return ! firstRun || (! helpers.empty() && StandInDialog::isRunning (helpers.front()))
                   ? ""
                   : "the helper holding --version's output";
    case Holding::helperOfEachDialog:
        return helpers.size() > helpersBefore && StandInDialog::isRunning (helpers.back())
                   ? ""
                   : "the helper holding the dialog's output";
    }
    return {};
}

/** Makes a folder holding the stand-in zenity alone, and no env: for a PATH of its own. */
juce::File programsWithoutEnv (const StandInDialog& dialog)
{
    const auto folder = juce::File::createTempFile ("programs");
    folder.createDirectory();
    dialog.program().createSymbolicLink (folder.getChildFile ("zenity"), true);
    return folder;
}

/** Through the section's buttons with a stand-in for the desktop's dialog, each row, export then
    import: the picked file is written and read, or the user is told and nothing changes; the
    decoys stay as they are; the dialog starts in the desktop folder by its argument and in the
    host's working folder, and the host's working folder and environment stay as they were; what
    the stand-in leaves holding on still holds when the answer is told. Then, for zenity, with no
    desktop folder, the dialog starts in the home with no name filled in. 0 when all held. */
int actThroughDialog (const StandIn& standIn, const std::vector<DialogRow>& rows)
{
    StandInDialog dialog (standIn.program);
    standIn.setUp (dialog);
    if (standIn.answerOnceVersionEnded)
        dialog.holdAnswer (true);
    const bool zenity = juce::String (standIn.program) == "zenity";
    const auto needs = [&rows] (const std::string& variable)
    {
        return std::any_of (
            rows.begin(), rows.end(),
            [&] (const DialogRow& r)
            { return std::find (r.environment.begin(), r.environment.end(), variable) != r.environment.end(); });
    };
    const bool needsLocale = needs ("LOCPATH={locales}");
    const auto locales = needsLocale ? makeLatin1Locale() : juce::File();
    if (needsLocale && locales == juce::File())
        return ChildVerdict::stop ("the Latin-1 locale could not be made with localedef");
    const auto withoutEnv = needs ("PATH={programs without env}") ? programsWithoutEnv (dialog) : juce::File();
    for (const auto* variable : rowVariables)
        unsetenv (variable);
    const std::string hostPath = std::getenv ("PATH");
    const auto leaveRowEnvironment = [&hostPath]
    {
        for (const auto* variable : rowVariables)
            unsetenv (variable);
        setenv ("PATH", hostPath.c_str(), 1);
    };

    ChildVerdict verdict;
    const auto home = bytesOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    const auto desktop = home + "/Desktop/";
    const auto inHome = [&home] (const std::string& path) { return replaced (path, "{home}", home); };
    // The host's working folder, which a guest must leave as it is.
    const auto work = fileAt (home + "/work");
    work.createDirectory();
    work.setAsCurrentWorkingDirectory();
    fileAt (desktop).createDirectory();
    {
        OrvelProcessor processor;
        writeUserData (processor);
    }
    auto lastExported = snapshot (settingsFolder());

    RecordedSection section;
    bool firstRun = true;
    for (const auto& r : rows)
    {
        for (const auto* decoy : r.decoys)
        {
            fileAt (home + decoy).getParentDirectory().createDirectory();
            fileAt (home + decoy).replaceWithText ("decoy");
        }
        for (const auto* path : {&r.picked, &r.pick})
            if (! path->empty())
                fileAt (inHome (*path)).getParentDirectory().createDirectory();
        if (! r.pick.empty())
            dialog.pick (inHome (r.pick));
        else if (! r.printed.empty())
            dialog.answerWith (inHome (r.printed), ! r.cutShort);
        else
            dialog.endWithoutAnswer (r.endsAs);
        if (r.endsAs != nullptr)
            dialog.endAs (r.endsAs);

        for (const bool exporting : {true, false})
        {
            const auto row = juce::String (exporting ? "export, " : "import, ") + r.row + ": ";
            for (const std::string variable : r.environment)
            {
                auto value = variable.substr (variable.find ('=') + 1);
                value = replaced (value, "{locales}", bytesOf (locales));
                value = replaced (value, "{programs without env}", bytesOf (withoutEnv));
                setenv (variable.substr (0, variable.find ('=')).c_str(), value.c_str(), 1);
            }
            // A change the picked package does not hold, which its import must undo.
            if (! exporting)
                settingsFolder().getChildFile ("changed since.txt").replaceWithText (row);
            const auto before = snapshot (fileAt (home));
            const auto hostEnvironment = environmentOfThisProcess();

            const auto helpersBefore = dialog.helpers().size();
            juce::String endedBeforeTold;
            section.whenTold = [&] { endedBeforeTold = notHeld (dialog, standIn.holding, firstRun, helpersBefore); };
            const auto report = section.run (exporting,
                                             [&]
                                             {
                                                 if (firstRun && standIn.answerOnceVersionEnded)
                                                     answerOnceVersionEnded (dialog);
                                             });
            // The callback reads this row's locals: it must not outlive them.
            section.whenTold = nullptr;
            firstRun = false;
            verdict.check (endedBeforeTold.isEmpty(),
                           row + "told only once " + endedBeforeTold + " had ended: the host waited for it");
            verdict.check (environmentOfThisProcess() == hostEnvironment, row + "the host's environment was changed");
            leaveRowEnvironment();

            const auto args = dialog.takeArguments();
            const auto dialogEnvironment = "\n" + dialog.takeEnvironment();
            verdict.check (! zenity || args.find ("\n--filename=" + desktop + "\n") != std::string::npos,
                           row + "zenity did not start in the desktop folder by its argument: " + juce::String (args));
            verdict.check (dialog.takeWorkingFolder() == bytesOf (work) + "\n",
                           row + "the dialog ran in another working folder than the host's");
            verdict.check (bytesOf (juce::File::getCurrentWorkingDirectory()) == bytesOf (work),
                           row + "the host's working folder was changed");
            // Where LC_ALL would override the character type, each other part of the locale
            // keeps its value, so the dialog's texts stay in the user's language.
            for (const std::string variable : r.environment)
                if (variable.starts_with ("LC_ALL="))
                    verdict.check (
                        dialogEnvironment.find ("\nLC_ALL=") == std::string::npos &&
                            dialogEnvironment.find ("\nLC_MESSAGES=" + variable.substr (7) + "\n") != std::string::npos,
                        row + "the dialog's messages are not in the user's locale: " + localeOf (dialogEnvironment));

            if (r.picked.empty())
            {
                const auto refusal = r.tells == DialogRow::Tells::nothing ? juce::String()
                                     : r.tells == DialogRow::Tells::failed
                                         ? told (KX_LocalDataPackage::Outcome::chooserFailed, exporting)
                                         : told (KX_LocalDataPackage::Outcome::unnamedPlace, exporting);
                verdict.check (report == refusal, row + "told " + report);
                verdict.check (snapshot (fileAt (home)) == before, row + "a file in the home was changed");
            }
            else
            {
                verdict.check (report == completeReport (exporting), row + "told " + report);
                const auto picked = fileAt (inHome (r.picked));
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
            for (const auto* decoy : r.decoys)
                verdict.check (fileAt (home + decoy).loadFileAsString() == "decoy", row + "changed: " + decoy);
        }
    }

    if (zenity)
    {
        // With no desktop folder the chooser starts in the nearest folder there is, with no name
        // filled in, which a save would take for the file.
        fileAt (desktop).moveFileTo (fileAt (home + "/Desktop away"));
        dialog.answerWith (home + "/b.zip");
        const auto report = section.run (true, [] {});
        const auto args = dialog.takeArguments();
        verdict.check (args.find ("\n--filename=" + home + "/\n") != std::string::npos,
                       "with no desktop folder, zenity did not start in the home: " + juce::String (args));
        verdict.check (report == completeReport (true), "with no desktop folder, told " + report);
    }
    dialog.end();
    locales.deleteRecursively();
    withoutEnv.deleteRecursively();
    return verdict.tell();
}

/** Runs the rows through the section in a process of its own: JUCE looks for the desktop's dialog,
    and asks zenity its version, once per process. */
void expectActingThroughDialog (const StandIn& standIn, const std::vector<DialogRow>& rows)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (actThroughDialog (standIn, rows)), testing::ExitedWithCode (0), "clean");
}

template <size_t n> std::vector<DialogRow> rowsOf (const DialogRow (&rows)[n], std::vector<DialogRow> more = {})
{
    more.insert (more.begin(), std::begin (rows), std::end (rows));
    return more;
}
} // namespace

TEST (LocalDataChoosers, ThroughZenityTheSectionActsOnThePickedFileOrTellsWhyItCannot)
{
    expectActingThroughDialog (zenityOfVersion ("3.44.0"), rowsOf (zenity3Rows, endingRows ({})));
}

TEST (LocalDataChoosers, ThroughZenity4TheSectionActsOnThePickedFile)
{
    expectActingThroughDialog (zenityOfVersion ("4.0.1"), rowsOf (zenity4Rows));
}

TEST (LocalDataChoosers, ThroughKDialogTheSectionActsOnThePickedFileOrTellsWhyItCannot)
{
    expectActingThroughDialog ({"kdialog"}, rowsOf (kdialogRows, endingRows ({"KDE_FULL_SESSION=true"})));
}

// zenity's version is known only from a --version that exited with 0 having printed a number; a
// guess would take the wrong one of two files for an answer that reads as either.
namespace
{
struct UnknownVersion
{
    const char* name;
    std::string printed;
    const char* ending;
};

void PrintTo (const UnknownVersion& v, std::ostream* os)
{
    *os << v.name;
}

class ThroughZenityOfUnknownVersion : public testing::TestWithParam<UnknownVersion>
{
};
} // namespace

TEST_P (ThroughZenityOfUnknownVersion, TheSectionTakesOnlyAnswersThatReadTheSameForEitherVersion)
{
    const auto& v = GetParam();
    StandIn standIn{"zenity", [v] (const StandInDialog& d)
                    {
                        d.answerVersion (v.printed, v.ending);
                        d.printPicksAsZenity4();
                    }};
    // One that does not end must not hold the answer back.
    if (std::string (v.ending) == "holds")
        standIn.holding = Holding::firstVersionRun;
    expectActingThroughDialog (standIn, rowsOf (unknownVersionRows));
}

INSTANTIATE_TEST_SUITE_P (
    LocalDataChoosers, ThroughZenityOfUnknownVersion,
    testing::Values (UnknownVersion{"NeverEnding", "3.44.0\n", "holds"}, UnknownVersion{"Empty", "", "exit 0"},
                     UnknownVersion{"Garbage", "(zenity:4242): Gtk-WARNING **: cannot open display\n", "exit 0"},
                     UnknownVersion{"Exit3", "3.44.0\n", "exit 3"}, UnknownVersion{"Killed", "3.44.0\n", "killed"}),
    [] (const testing::TestParamInfo<UnknownVersion>& info) { return info.param.name; });

// A process zenity leaves behind holding a pipe (a helper of its own) must not hold the host's
// message thread: once zenity itself has ended, what it printed is its answer.
TEST (LocalDataChoosers, ThroughZenityWhoseVersionLeavesAHelperTheSectionActsOnThePickedFile)
{
    expectActingThroughDialog ({"zenity", [] (const StandInDialog& d) { d.answerVersion ("4.0.1\n", "helper"); }, true,
                                Holding::helperOfFirstVersionRun},
                               rowsOf (zenity4Rows));
}

TEST (LocalDataChoosers, ThroughZenityThatLeavesAHelperTheSectionActsOnThePickedFile)
{
    expectActingThroughDialog (
        {"zenity", [] (const StandInDialog& d) { d.leaveHelperAfterAnswer(); }, false, Holding::helperOfEachDialog},
        {utf8NameUnderLangC});
}

// JUCE's own chooser hands over its answer as a URL, which must keep a home's byte that decodes to
// a null: else the file picked in "Fran\x80ois/Desktop" is one in "Fran/Desktop".
TEST (LocalDataChoosers, JucesOwnChooserInAHomeWhosePathIsNotUtf8ActsOnThePickedFile)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << notJucesOwnChooser;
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

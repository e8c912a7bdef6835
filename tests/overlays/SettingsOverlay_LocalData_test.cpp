// The older settings dialog's local-data operations on the real settings folder of a real
// processor, with every question, file choice, alert and file-manager call answered or
// recorded through the replaceable services.

#include "overlays/SettingsOverlay.h"

#include "FileSizeLimit.h"
#include "LocalDataPackages.h"
#include "MouseClicks.h"
#include "OverlayTestHelpers.h"
#include "ProductUserData.h"
#include "SettingsFiles.h"
#include "params/ParamList.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvel::test;
using Outcome = KX_LocalDataPackage::Outcome;

namespace
{
/** Stands in for every platform service and keeps what was asked. */
struct Recorder
{
    // Each request is appended as one line in the order it arrives: "ask …", "alert …", or "save
    // …"/"open …" for a chooser. Tests compare the log by index, so an unexpected extra request
    // shifts every later entry. Calls that open or reveal a folder are not logged.
    juce::StringArray log;
    // Alerts are also kept whole, so tests can check their owner, button and icon as well as the
    // text in the log.
    std::vector<LocalDataActions::Alert> alerts;
    // Only the latest question's callback is held, and each new question replaces it.
    std::function<void (bool)> pendingAnswer;
    /** The chooser's answer as it comes, and a file picked. */
    OwnedFileChooser::Chosen pendingChooserAnswer;
    // Wraps the chooser's answer so a test can reply with a single file. A default juce::File is
    // what the tests pass to cancel a choice.
    std::function<void (const juce::File&)> pendingChoice;
    // Files handed to the file manager: `opened` gets the folder from the open-folder button, and
    // `revealed` gets folders shown after a failure.
    std::vector<juce::File> opened, revealed;

    // The five lambdas go, in order, to ask, alert, file request, open and reveal, so their order
    // must match the members of Services. Each one captures `this`, so the recorder must outlive
    // every place these services are installed. The fixture restores the platform services in
    // TearDown for that reason.
    LocalDataActions::Services services()
    {
        return {[this] (const LocalDataActions::Question& q, std::function<void (bool)> answer)
                {
                    // The question's title, message and both button texts are joined with "|", so
                    // one string comparison checks them all.
                    log.add ("ask " + q.title + "|" + q.message + "|" + q.yesButton + "|" + q.cancelButton);
                    // Tests expect every question to name the dialog as its owner.
                    questionOwners.push_back (q.owner);
                    // Moving the new callback in drops any earlier unanswered one; that earlier
                    // question can then no longer be answered.
                    pendingAnswer = std::move (answer);
                },
                [this] (const LocalDataActions::Alert& a)
                {
                    log.add ("alert " + a.title + "|" + a.message);
                    alerts.push_back (a);
                },
                [this] (const LocalDataActions::FileRequest& r, OwnedFileChooser::Chosen chosen)
                {
                    // `saving` tells an export's save dialog from an import's open dialog.
                    log.add (juce::String (r.saving ? "save " : "open ") + r.title);
                    // The raw answer is kept as well, so a test can send answers that choose()
                    // cannot build, such as one with no file in it.
                    pendingChooserAnswer = chosen;
                    pendingChoice = [chosen] (const juce::File& f) { chosen ({f}); };
                },
                [this] (const juce::File& f) { opened.push_back (f); },
                [this] (const juce::File& f) { revealed.push_back (f); }};
    }

    // Returns an empty String when nothing has been told yet.
    juce::String lastAlertTitle() const { return alerts.empty() ? juce::String() : alerts.back().title; }

    /** Answers the last question; run from a copy, as the answer may ask the next one. */
    void answer (bool yes)
    {
        // With no question pending, pendingAnswer is empty, and calling an empty std::function
        // throws std::bad_function_call.
        auto f = pendingAnswer;
        f (yes);
    }
    void choose (const juce::File& file)
    {
        // Copied for the same reason as in answer(). It throws if no chooser was opened since
        // pendingChoice was last cleared, which is why one test checks for nullptr before calling.
        auto f = pendingChoice;
        f (file);
    }

    // One entry per question asked, in order, checked against the dialog's component.
    std::vector<juce::Component*> questionOwners;
};

/** The editor's side of the dialog: no newer version known. */
struct NoUpdate : SettingsOverlayEditor
{
    // Does nothing, so no update lookup is started while these tests run.
    void refreshLocalProductUpdateInfo() override {}
    bool isUpdateAvailable() const override { return false; }
    // Alerts shown through the editor are held in `boxes`, so they go away when the editor does.
    void showAlert (const ProductAlert& alert) override { alert.showIn (boxes); }

    OwnedMessageBoxes boxes;
};

/** The dialog in a window of its own, on its Local Data view, clicked as a user clicks. */
struct Dialog
{
    // The overlay is given &editor in its constructor. editor is declared before overlay, so it is
    // built first and destroyed after the overlay.
    explicit Dialog (UberParamManager& store)
        : overlay ("SETTINGS", juce::AudioProcessor::wrapperType_VST3, &store, &editor)
    {
        // Opens directly on the Local Data view. Putting the overlay on the desktop gives it a
        // real window, so clickOn can reach its buttons.
        overlay.showView (SettingsOverlay::localDataView);
        overlay.addToDesktop (0);
        overlay.setVisible (true);
    }
    // showView stores the chosen view in a static that the next dialog opens on. Resetting it
    // keeps other tests starting on the first view.
    ~Dialog() { SettingsOverlay::lastSelectedView = 0; }

    // Each click goes through the mouse, as a user's would, rather than calling the button's
    // handler.
    void clickExport() { clickOn (overlay.exportButton); }
    void clickImport() { clickOn (overlay.importButton); }
    void clickDelete() { clickOn (overlay.deleteButton); }
    void clickOpenFolder() { clickOn (overlay.openFolderButton); }
    // The pointer that questions and alerts raised from the dialog are expected to carry as their
    // owner.
    juce::Component* owner() { return &overlay; }

    NoUpdate editor;
    SettingsOverlay overlay;
};

class OlderDialogLocalData : public ::testing::Test
{
protected:
    // Removes any settings folder left by an earlier run, so each test starts without one.
    void SetUp() override
    {
        settingsFolder().deleteRecursively();
        // The recorder's services are installed before the processor and any dialog exist, so
        // anything they ask or tell during construction reaches the recorder.
        LocalDataActions::defaultServices() = recorder.services();
        processor = std::make_unique<OrvelProcessor>();
    }
    void TearDown() override
    {
        // The processor goes first, so it is not writing into the folders while they are deleted.
        // Only then are the platform services put back.
        processor.reset();
        LocalDataActions::defaultServices() = LocalDataActions::Services::platform();
        // Removes the settings folder, the package's previous-data folder and its temporary unpack
        // folder, whether or not a test created them.
        for (const auto& f : {settingsFolder(), package.getOldFolder(), package.getTempFolder()})
            f.deleteRecursively();
        // Folders kept aside by a failed restore are removed too.
        for (const auto& f : keptFolders (package))
            f.deleteRecursively();
        scratch.deleteRecursively();
    }

    // Writes user data through the processor; the first test asserts that this produces both
    // configuration files.
    void makeUserData() { writeUserData (*processor); }

    UberParamManager& store() { return processor->getUberParamManager(); }

    // The recorder is declared before the processor, so it is destroyed after it and its captured
    // `this` stays valid while the processor goes away.
    Recorder recorder;
    std::unique_ptr<OrvelProcessor> processor;
    // Used only to find the package's folder paths. The dialog uses its own package object,
    // reached through getLocalDataActions().getPackage(), so changes meant for the import or
    // export are made on that one.
    const KX_LocalDataPackage package;
    // createTempFile only picks an unused name; tests that need scratch as a folder call
    // createDirectory() themselves.
    const juce::File scratch = juce::File::createTempFile ("older-dialog");
};
} // namespace

TEST_F (OlderDialogLocalData, ExportThenImportRestoresTheFolderAndKeepsExactlyThePreviousOne)
{
    makeUserData();
    // The contents of the folder at export time, which an import must later reproduce exactly.
    const auto exported = snapshot (settingsFolder());
    // Without both files the later byte-for-byte comparison would prove little.
    ASSERT_TRUE (exported.count ("global.conf") && exported.count ("Orvel.conf"));
    scratch.createDirectory();
    // The package lies outside the settings folder, since an export into the folder is refused.
    const auto zip = scratch.getChildFile ("backup.zip");

    Dialog dialog (store());
    dialog.clickExport();
    // An export first asks only for the target file; nothing is written before the answer.
    ASSERT_EQ (recorder.log, juce::StringArray ({"save File to be exported"}));
    // Choosing the file runs the export, which ends in the alert checked next.
    recorder.choose (zip);
    EXPECT_EQ (recorder.log[1], "alert Local data export complete|The local data package has been exported.");
    // Alerts about export and import are owned by the dialog. The deletion alert, checked later,
    // has no owner.
    EXPECT_EQ (recorder.alerts.back().owner, dialog.owner());
    EXPECT_EQ (recorder.alerts.back().button, "Ok");

    // Changed since the export, and an earlier backup that must not survive the next one.
    settingsFolder().getChildFile ("later.txt").replaceWithText ("made after the export");
    package.getOldFolder().getChildFile ("stale/earlier.txt").create();
    // Includes later.txt. This is what the previous-data folder must hold once the import is done.
    const auto beforeImport = snapshot (settingsFolder());

    dialog.clickImport();
    EXPECT_EQ (recorder.log[2], "open Select local data package to be imported");
    // Importing the same package restores the folder as it was exported and moves the current one
    // aside.
    recorder.choose (zip);
    EXPECT_EQ (recorder.log[3], "alert Local data import complete|The local data package has been imported. Note "
                                "that the previous local data can be recovered by clicking the \"revert\" button.");
    EXPECT_EQ (snapshot (settingsFolder()), exported) << "every file, byte for byte";
    // The stale earlier backup is gone; only the folder as it was just before the import remains.
    EXPECT_EQ (snapshot (package.getOldFolder()), beforeImport) << "exactly the previous folder";
    // The temporary unpack folder does not outlive the import.
    EXPECT_FALSE (package.getTempFolder().exists());
}

TEST_F (OlderDialogLocalData, EachPackageIsImportedOrRefusedWithAClearMessage)
{
    makeUserData();
    // Places outside the scratch folder that the cases' packages may point at; untouched()
    // confirms afterwards that none of them changed.
    const PackageTargets targets (scratch, package);
    // Expected alert text per outcome, matched as a prefix of "title|message". A successful import
    // is matched by its title alone, so its message is not pinned here.
    const std::map<Outcome, juce::String> alerts = {
        {Outcome::done, "Local data import complete"},
        {Outcome::unsafeEntry, "Invalid local data package|The package contains links or paths outside its folder "
                               "and was not imported. Your local data is unchanged."},
        {Outcome::invalidPackage, "Invalid local data package|The file doesn't appear to be a valid local data "
                                  "package. Only packages created via the export function can be imported."},
        {Outcome::packageInsideData, "Import failed|The package lies inside the local data folder. Please move it "
                                     "to another place first."},
        {Outcome::cannotUnpack, "Opening file failed|Failed to unzip the provided file."}};

    Dialog dialog (store());
    // The limit is set on the package the dialog actually uses, not on the fixture's `package`.
    dialog.overlay.getLocalDataActions().getPackage().sizeLimit = tableSizeLimit;
    for (const auto& c : packageCases (scratch, package, targets))
    {
        // Snapshots are taken again for each case, because a successful case changes both folders
        // for the ones after it.
        const auto before = snapshot (settingsFolder());
        const auto oldBefore = snapshot (package.getOldFolder());
        recorder.alerts.clear();
        dialog.clickImport();
        recorder.choose (c.zip);
        // Each package, accepted or refused, leads to exactly one alert.
        ASSERT_EQ (recorder.alerts.size(), 1u) << c.what;
        const auto& a = recorder.alerts[0];
        EXPECT_TRUE ((a.title + "|" + a.message).startsWith (alerts.at (c.outcome))) << c.what << ": " << a.title;
        EXPECT_EQ (a.owner, dialog.owner()) << c.what;
        if (c.outcome == Outcome::done)
        {
            // Only files are compared to the case's expected list, leaving folders out of the
            // comparison.
            EXPECT_EQ (filesOnly (snapshot (settingsFolder())), c.files) << c.what;
            // A successful import moves the folder as it was just before into the previous-data
            // folder.
            EXPECT_EQ (snapshot (package.getOldFolder()), before) << c.what;
        }
        else
        {
            // A refused package leaves both the settings folder and the previous-data folder
            // exactly as they were.
            EXPECT_EQ (snapshot (settingsFolder()), before) << c.what;
            EXPECT_EQ (snapshot (package.getOldFolder()), oldBefore) << c.what;
        }
        EXPECT_FALSE (package.getTempFolder().exists()) << c.what;
        // No outcome may touch anything outside, including a package that was refused for unsafe
        // entries.
        EXPECT_TRUE (targets.untouched()) << c.what;
    }
}

TEST_F (OlderDialogLocalData, AnImportThatCannotBeWrittenIsToldApartFromADamagedPackage)
{
    makeUserData();
    const auto before = snapshot (settingsFolder());
    const auto oldBefore = snapshot (package.getOldFolder());
    Dialog dialog (store());
    // Each case is a package whose unpacking fails, together with the exact report the user should
    // get.
    for (const auto& c : unpackFailures (scratch))
    {
        recorder.alerts.clear();
        dialog.clickImport();
        {
            // Only the disk-full case limits file sizes. The limit is scoped to this block, so it
            // is lifted before the snapshots below are taken.
            std::optional<FileSizeLimit> limit;
            if (c.diskFull)
            {
                // `ok` reports whether the limit could be put in place; without it the case would
                // not test what it claims.
                ASSERT_TRUE (limit.emplace (unpackFileSizeLimit).ok);
            }
            // The import runs inside the block, so the write fails while the limit holds.
            recorder.choose (c.zip);
        }
        ASSERT_EQ (recorder.alerts.size(), 1u) << c.what;
        // The report text must match exactly, which is how a write failure is told apart from a
        // damaged package.
        EXPECT_EQ (recorder.alerts[0].title + "|" + recorder.alerts[0].message, c.report) << c.what;
        EXPECT_EQ (recorder.alerts[0].owner, dialog.owner()) << c.what;
        EXPECT_EQ (snapshot (settingsFolder()), before) << c.what;
        EXPECT_EQ (snapshot (package.getOldFolder()), oldBefore) << c.what;
        EXPECT_FALSE (package.getTempFolder().exists()) << c.what;
    }
}

TEST_F (OlderDialogLocalData, ExportRefusalsFailuresAndCancels)
{
    // No user data is made, so an export here stops at the later checks before writing anything.
    Dialog dialog (store());
    scratch.createDirectory();
    const auto before = snapshot (settingsFolder());

    // Cancelled choices change nothing and say nothing.
    dialog.clickExport();
    // A default juce::File is how the tests signal a cancelled choice: no alert, no change.
    recorder.choose (juce::File());
    dialog.clickImport();
    recorder.choose (juce::File());
    EXPECT_TRUE (recorder.alerts.empty());
    EXPECT_EQ (snapshot (settingsFolder()), before);

    // An answer of the chooser that names no file (a path zenity cannot print) is told, not taken
    // for a cancel, and reads and writes nothing.
    for (const bool exporting : {true, false})
    {
        recorder.alerts.clear();
        exporting ? dialog.clickExport() : dialog.clickImport();
        // The raw answer is copied and sent directly, because choose() can only pass a single
        // file.
        auto chosen = recorder.pendingChooserAnswer;
        chosen ({{}, true});
        ASSERT_EQ (recorder.alerts.size(), 1u) << exporting;
        EXPECT_EQ (recorder.alerts[0].title + "|" + recorder.alerts[0].message,
                   juce::String (exporting ? "Export failed|" : "Import failed|") +
                       "The file chooser did not give the path of the file you picked, most likely because its name "
                       "or the name of a folder it lies in is not valid UTF-8 text. Nothing was read or written. "
                       "Please pick a place whose names are UTF-8, or rename it, and try again.");
        EXPECT_EQ (recorder.alerts[0].owner, dialog.owner());
        EXPECT_EQ (snapshot (settingsFolder()), before);
        // scratch was created empty above, so finding anything in it would mean something was
        // written.
        EXPECT_TRUE (scratch.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    }

    // Each case is a target the export must refuse, with the exact alert text expected.
    struct Case
    {
        const char* what;
        juce::File target;
        const char* alert;
    };
    // A plain file, so no path below it can be created.
    const auto notAFolder = scratch.getChildFile ("plain.txt");
    notAFolder.replaceWithText ("a file, not a folder");
    // One target lies inside the settings folder, which the export refuses. The other lies below a
    // plain file, where the write itself fails.
    for (const auto& c : {Case{"inside the folder", settingsFolder().getChildFile ("backup.zip"),
                               "Export failed|The package cannot be saved inside the local data folder. Please "
                               "choose another place."},
                          Case{"below a plain file", notAFolder.getChildFile ("backup.zip"),
                               "Export failed|The local data package could not be written there. An existing file "
                               "was left unchanged."}})
    {
        recorder.alerts.clear();
        dialog.clickExport();
        recorder.choose (c.target);
        ASSERT_EQ (recorder.alerts.size(), 1u) << c.what;
        EXPECT_EQ (recorder.alerts[0].title + "|" + recorder.alerts[0].message, c.alert) << c.what;
        // Neither refusal leaves a partial package behind.
        EXPECT_FALSE (c.target.exists()) << c.what;
        EXPECT_EQ (snapshot (settingsFolder()), before) << c.what;
    }

    // Another program keeps the settings lock for all of the export's wait: nothing is written.
    {
        // The lock is held for the whole block, so the export gives up waiting. `ok` confirms that
        // the lock was actually taken.
        const SettingsLockHeldElsewhere held;
        ASSERT_TRUE (held.ok);
        recorder.alerts.clear();
        dialog.clickExport();
        recorder.choose (scratch.getChildFile ("backup.zip"));
        ASSERT_EQ (recorder.alerts.size(), 1u);
        EXPECT_EQ (recorder.alerts[0].title + "|" + recorder.alerts[0].message,
                   "Export failed|Nothing was written or changed, as the settings are being written by another "
                   "program. Please try again in a moment.");
        // No package file is created when the lock cannot be had.
        EXPECT_FALSE (scratch.getChildFile ("backup.zip").exists());
        EXPECT_EQ (snapshot (settingsFolder()), before);
    }

    // Without "global.conf" there is nothing to export, and no file is asked for.
    settingsFolder().getChildFile ("global.conf").deleteFile();
    // Cleared so the comparison below sees only what this click produced.
    recorder.log.clear();
    dialog.clickExport();
    // A single alert and no "save" entry: the chooser is never opened.
    EXPECT_EQ (recorder.log, juce::StringArray ({"alert Can't find local data|Error: Invalid local data structure."}));
}

TEST_F (OlderDialogLocalData, AFolderAPackageCouldNotHoldIsNotExported)
{
    scratch.createDirectory();
    const auto target = scratch.getChildFile ("refused.zip");
    // Each case builds a settings folder that a package could not hold.
    for (const auto& c : unexportableFolders())
    {
        // The processor is released before the folder is removed, then rebuilt, so each case
        // starts from freshly written user data.
        processor.reset();
        settingsFolder().deleteRecursively();
        processor = std::make_unique<OrvelProcessor>();
        makeUserData();
        Dialog dialog (store());
        // The case alters the folder, and possibly the dialog's own package, after the dialog
        // exists.
        c.make (settingsFolder(), dialog.overlay.getLocalDataActions().getPackage());
        recorder.alerts.clear();
        // Cleared so the test can tell whether this export opened a chooser.
        recorder.pendingChoice = nullptr;
        dialog.clickExport();
        // Some cases are refused before any file is asked for, others only after one is picked.
        EXPECT_EQ (recorder.pendingChoice == nullptr, c.refusedBeforeChoice) << c.what;
        // The target is chosen only when a chooser was opened; calling choose() otherwise would
        // throw.
        if (recorder.pendingChoice != nullptr)
            recorder.choose (target);
        ASSERT_EQ (recorder.alerts.size(), 1u) << c.what;
        EXPECT_EQ (recorder.alerts[0].title + "|" + recorder.alerts[0].message, c.reportFor (settingsFolder()))
            << c.what;
        // Neither kind of refusal writes the target.
        EXPECT_FALSE (target.exists()) << c.what;
    }
}

TEST_F (OlderDialogLocalData, AFailedRestoreSaysWhereThePreviousDataIs)
{
    makeUserData();
    scratch.createDirectory();
    // A small package holding only global.conf, the one file the export test below requires.
    const auto zip = writeZip (scratch.getChildFile ("other.zip"), {{"global.conf", "<other/>"}});
    const auto before = snapshot (settingsFolder());

    Dialog dialog (store());
    auto& p = dialog.overlay.getLocalDataActions().getPackage();
    // Makes every restore fail on the dialog's own package.
    failRestores (p);
    dialog.clickImport();
    recorder.choose (zip);
    ASSERT_EQ (recorder.alerts.size(), 1u);
    EXPECT_EQ (recorder.alerts[0].title + "|" + recorder.alerts[0].message, failedRestoreReport);
    // After the failed restore, exactly one kept folder remains, holding the data as it was before
    // the import.
    ASSERT_EQ (keptFolders (package).size(), 1);
    EXPECT_EQ (snapshot (keptFolders (package)[0]), before);

    // A fresh folder, as an open editor's tick writes it, fails the same way: the one moved
    // aside now is named to put back, the older one as left by the earlier failure.
    ASSERT_TRUE (settingsFolder().createDirectory().wasOk());
    // A new folder with a different global.conf, so the second failure moves aside data other than
    // what the first one kept.
    settingsFolder().getChildFile ("global.conf").replaceWithText ("<fresh/>");
    dialog.clickImport();
    recorder.choose (zip);
    // The second failure's report is the second alert.
    ASSERT_EQ (recorder.alerts.size(), 2u);
    EXPECT_EQ (recorder.alerts[1].title + "|" + recorder.alerts[1].message, secondFailedRestoreReport);
    // The folder kept by the first failure is left as it was.
    EXPECT_EQ (snapshot (keptFolders (package)[0]), before);
}

TEST_F (OlderDialogLocalData, DeletionNeedsBothAnswersAndRemovesOnlyTheFolder)
{
    makeUserData();
    // Both package folders are given content, to prove that deletion leaves them alone.
    for (const auto& f : {package.getOldFolder(), package.getTempFolder()})
        f.createDirectory();
    package.getOldFolder().getChildFile ("kept.txt").replaceWithText ("backup");
    package.getTempFolder().getChildFile ("left.txt").replaceWithText ("left over");
    const auto before = snapshot (settingsFolder());
    // The first question names the user by the system's full user name.
    const auto first = "ask Deletion of local data|You are about to delete all settings and presets associated with "
                       "the user \"" +
                       juce::SystemStats::getFullUserName() + "\".\n\nDo you really want to proceed?|Yes|Cancel";
    const juce::String second = "ask Confirm deletion of local data|You are absolutely sure?|Yes, totally!|Cancel";

    Dialog dialog (store());
    dialog.clickDelete();
    // Only the first question is asked; the second waits for a Yes.
    ASSERT_EQ (recorder.log, juce::StringArray ({first}));
    recorder.answer (false);
    // A Cancel on the first question ends the deletion without a second question.
    EXPECT_EQ (recorder.log.size(), 1) << "no second question after Cancel";

    dialog.clickDelete();
    recorder.answer (true);
    // The log's second line is the repeated first question, so the second question is its third
    // line.
    ASSERT_EQ (recorder.log[2], second);
    recorder.answer (false);
    // Cancelling the second question also deletes nothing and tells nothing.
    EXPECT_EQ (snapshot (settingsFolder()), before);
    EXPECT_TRUE (recorder.alerts.empty());
    // Three questions in all: first, first again, then second. Each is owned by the dialog.
    EXPECT_EQ (recorder.questionOwners, std::vector<juce::Component*> (3, dialog.owner()));

    dialog.clickDelete();
    recorder.answer (true);
    recorder.answer (true);
    // Only after two Yes answers is the settings folder removed.
    EXPECT_FALSE (settingsFolder().exists());
    EXPECT_EQ (recorder.log[recorder.log.size() - 1], "alert Local data deleted|Local data has been deleted.");
    // Unlike export and import alerts, the deletion alert has no owner.
    EXPECT_EQ (recorder.alerts.back().owner, nullptr);
    // The previous-data and temporary folders survive the deletion with their content.
    EXPECT_EQ (package.getOldFolder().getChildFile ("kept.txt").loadFileAsString(), "backup");
    EXPECT_EQ (package.getTempFolder().getChildFile ("left.txt").loadFileAsString(), "left over");
}

TEST_F (OlderDialogLocalData, ADeletionBehindAFolderThatCannotBeEnteredDeletesNothingAndSaysWhy)
{
    makeUserData();
    const auto before = snapshot (settingsFolder());
    // The folder above the settings folder is the one made unenterable.
    const auto blocked = settingsFolder().getParentDirectory();
    Dialog dialog (store());
    // Set on the dialog's own package, so the deletion meets the refusal.
    refuseToEnter (dialog.overlay.getLocalDataActions().getPackage(), blocked);
    dialog.clickDelete();
    recorder.answer (true);
    recorder.answer (true);
    ASSERT_EQ (recorder.alerts.size(), 1u);
    // The report is built from a template whose {item} is replaced by the blocked folder's full
    // path.
    EXPECT_EQ (recorder.alerts[0].title + "|" + recorder.alerts[0].message,
               "Deletion failed|" +
                   juce::String (unreachableFolderReport).replace ("{item}", blocked.getFullPathName()));
    EXPECT_EQ (recorder.alerts[0].owner, nullptr);
    // A deletion that cannot reach the folder removes nothing.
    EXPECT_EQ (snapshot (settingsFolder()), before);
}

TEST_F (OlderDialogLocalData, AnswersAfterTheDialogWentAreIgnored)
{
    makeUserData();
    scratch.createDirectory();
    const auto zip = writeZip (scratch.getChildFile ("other.zip"), {{"global.conf", "<other/>"}});
    const auto before = snapshot (settingsFolder());

    struct Case
    {
        const char* what;
        std::function<void (Dialog&)> start;
        std::function<void()> answer;
    };
    // Each case starts a request and, separately, answers it; the dialog is destroyed in between.
    const Case cases[] = {
        {"export", [] (Dialog& d) { d.clickExport(); }, [&] { recorder.choose (scratch.getChildFile ("late.zip")); }},
        {"import", [] (Dialog& d) { d.clickImport(); }, [&] { recorder.choose (zip); }},
        {"first question", [] (Dialog& d) { d.clickDelete(); }, [&] { recorder.answer (true); }},
        {"second question",
         [&] (Dialog& d)
         {
             d.clickDelete();
             recorder.answer (true);
         },
         [&] { recorder.answer (true); }},
    };
    for (const auto& c : cases)
    {
        // Held by unique_ptr so the dialog can be destroyed while its request is still open.
        auto dialog = std::make_unique<Dialog> (store());
        c.start (*dialog);
        // The dialog is gone before the answer arrives.
        dialog.reset();
        // The log length before the late answer, to show that the answer adds nothing.
        const auto asked = recorder.log.size();
        c.answer();
        // A late answer must neither ask a further question nor show an alert.
        EXPECT_EQ (recorder.log.size(), asked) << c.what << ": nothing more asked or told";
        EXPECT_EQ (snapshot (settingsFolder()), before) << c.what;
        // A late export answer writes no package.
        EXPECT_FALSE (scratch.getChildFile ("late.zip").exists()) << c.what;
    }
}

TEST_F (OlderDialogLocalData, OpenFolderHandsTheFolderToTheFileManager)
{
    Dialog dialog (store());
    dialog.clickOpenFolder();
    // The settings folder, and only it, is handed to the file manager.
    EXPECT_EQ (recorder.opened, std::vector<juce::File> ({settingsFolder()}));
}

namespace
{
// Uses lstat so that a symbolic link's own mode is read rather than its target's.
mode_t modeOf (const juce::File& f)
{
    struct stat info;
    EXPECT_EQ (lstat (f.getFullPathName().toRawUTF8(), &info), 0) << f.getFullPathName();
    // Masking with 07777 keeps the permission bits together with setuid, setgid and sticky, and
    // drops the file-type bits.
    return info.st_mode & 07777;
}
} // namespace

TEST_F (OlderDialogLocalData, AReadOnlyFolderGainsOnlyTheOwnersWriteBitAndNothingOutsideChanges)
{
    makeUserData();
    const auto data = settingsFolder();
    // Relative to the folder's parent; links lead out of the folder to read-only places.
    std::map<juce::String, mode_t> modes{{"Quillon/global.conf", 0444},
                                         {"Quillon/Orvel.conf", 0440},
                                         {"Quillon/Presets/Orvel/a.preset", 0404},
                                         {"Quillon/Presets/Orvel", 0555},
                                         {"Quillon/Presets", 0500},
                                         {"Quillon", 0555},
                                         {"outside/elsewhere.txt", 0444},
                                         {"outside/Elsewhere/inner.txt", 0444},
                                         {"outside/Elsewhere", 0555},
                                         {"outside", 0755}};
    // Paths in the map starting with "Quillon" are taken relative to the settings folder's parent.
    const auto root = data.getParentDirectory();
    // For "outside/elsewhere.txt" the first component is dropped, giving scratch/elsewhere.txt.
    // For "outside" itself, fromFirstOccurrenceOf finds no "/" and returns an empty string, so the
    // path maps to scratch.
    auto at = [&] (const juce::String& path)
    {
        return path.startsWith ("outside") ? scratch.getChildFile (path.fromFirstOccurrenceOf ("/", false, false))
                                           : root.getChildFile (path);
    };
    for (const auto& [path, mode] : modes)
    {
        // The kind of entry is decided by its extension: files get the text "x", and everything
        // else is made a folder.
        if (path.endsWith (".txt") || path.endsWith (".conf") || path.endsWith (".preset"))
            ASSERT_TRUE (at (path).replaceWithText ("x")) << path;
        else
            ASSERT_TRUE (at (path).createDirectory()) << path;
    }
    // createSymbolicLink makes the link at the argument, pointing to the file it is called on. So
    // linked.conf in the settings folder leads to scratch/elsewhere.txt, and Linked leads to
    // scratch/Elsewhere.
    ASSERT_TRUE (at ("outside/elsewhere.txt").createSymbolicLink (data.getChildFile ("linked.conf"), true));
    ASSERT_TRUE (at ("outside/Elsewhere").createSymbolicLink (data.getChildFile ("Linked"), true));
    // Children sort after their folder: in reverse, each folder is still writable while its content is set.
    for (auto it = modes.rbegin(); it != modes.rend(); ++it)
        ASSERT_EQ (chmod (at (it->first).getFullPathName().toRawUTF8(), it->second), 0) << it->first;
    // The links' own modes, read with lstat, must come through the check unchanged.
    const auto linkModes =
        std::make_pair (modeOf (data.getChildFile ("linked.conf")), modeOf (data.getChildFile ("Linked")));

    {
        // The block's scope ends at once, so the dialog is destroyed straight after the folder
        // check.
        Dialog dialog (store()); // checks the folder as its last step
    }

    for (const auto& [path, mode] : modes)
    {
        // Inside the folder, an entry may keep its mode or gain only the owner's write bit. For
        // example, 0444 may become 0644 but not 0664.
        const auto now = modeOf (at (path));
        if (path.startsWith ("Quillon"))
            EXPECT_TRUE (now == mode || now == (mode | S_IWUSR)) << path << ": " << std::oct << now;
        else
            EXPECT_EQ (now, mode) << path;
    }
    // Neither link is modified, and the exact modes checked for the outside entries show that
    // their targets were not changed through the links.
    EXPECT_EQ (std::make_pair (modeOf (data.getChildFile ("linked.conf")), modeOf (data.getChildFile ("Linked"))),
               linkModes);
    // No ".tmp" entry is left in the folder by the check.
    EXPECT_FALSE (data.getChildFile (".tmp").exists());
    // A folder that could be repaired raises no alert and opens no file-manager window.
    EXPECT_TRUE (recorder.alerts.empty());
    EXPECT_TRUE (recorder.revealed.empty());

    // Every entry is made writable again so TearDown can delete the folders recursively.
    for (const auto& [path, mode] : modes)
        chmod (at (path).getFullPathName().toRawUTF8(), 0755);
}

TEST_F (OlderDialogLocalData, AFolderThatCannotBeWrittenIsReportedAndShown)
{
    // A plain file where the folder should be: nothing can be created in it, whoever runs the test.
    settingsFolder().deleteRecursively();
    // With a plain file at the folder's path, creating anything inside it fails, whatever the user
    // running the test.
    ASSERT_TRUE (settingsFolder().replaceWithText ("not a folder"));

    // Building the dialog is enough to raise the alert; nothing is clicked.
    Dialog dialog (store());
    ASSERT_EQ (recorder.alerts.size(), 1u);
    const auto& a = recorder.alerts[0];
    EXPECT_EQ (a.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (a.title, "Orvel");
    EXPECT_EQ (a.message, "Can't get write access to config directory: " + settingsFolder().getFullPathName() +
                              "\nPlease verify the access rights for your computer user.");
    EXPECT_EQ (a.button, "OK");
    // The alert has no owner, even though a dialog exists.
    EXPECT_EQ (a.owner, nullptr);
    // The unwritable path is revealed in the file manager.
    EXPECT_EQ (recorder.revealed, std::vector<juce::File> ({settingsFolder()}));
    // The plain file is not replaced or altered by the check.
    EXPECT_EQ (settingsFolder().loadFileAsString(), "not a folder");

    // The dialog works all the same.
    dialog.clickExport();
    // Export still runs and reports that it found no local data.
    EXPECT_EQ (recorder.lastAlertTitle(), "Can't find local data");
}

namespace
{
// Returns the first alert window among the desktop's top-level components, or nullptr when none is
// open.
juce::AlertWindow* openAlert()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* a = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            return a;
    return nullptr;
}

/** Title, message and button texts of an alert window, as "title|message|button/button". */
juce::String describeAlert (juce::AlertWindow& a)
{
    // The label text has the title prefixed, so only the part after "title. " is kept as the
    // message.
    juce::String message;
    juce::StringArray buttons;
    for (auto* child : a.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child)) // its accessible text: "title. message"
            message = label->getText().fromFirstOccurrenceOf (a.getName() + ". ", false, false);
        else if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button->getButtonText());
    }
    // Buttons are joined in child order, for example "Yes/Cancel".
    return a.getName() + "|" + message + "|" + buttons.joinIntoString ("/");
}
} // namespace

TEST_F (OlderDialogLocalData, TheQuestionsAndAlertsAreRealWindowsAnsweredByTheirButtons)
{
    makeUserData();
    Dialog dialog (store());
    // Only asking and alerting are switched to real windows; file choosing, opening and revealing
    // stay with the recorder.
    auto& services = dialog.overlay.getLocalDataActions().services;
    const auto platform = LocalDataActions::Services::platform();
    services.ask = platform.ask;
    services.alert = platform.alert;

    // A failing ASSERT inside the lambda returns from the lambda only, not from the test.
    auto answer = [] (const juce::String& button)
    {
        auto* a = openAlert();
        ASSERT_NE (a, nullptr);
        // Gone, not merely other than the next box, which may be made where it was.
        juce::Component::SafePointer<juce::AlertWindow> answered (a);
        // The button is clicked by its text, so a wrong text fails to find it.
        a->triggerButtonClick (button);
        // Waits until the answered window is deleted, so the next openAlert() cannot return the
        // same window.
        pumpUntil ([&answered] { return answered == nullptr; });
    };

    dialog.clickDelete();
    // The question window may appear asynchronously, so the test pumps until it does.
    ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }));
    EXPECT_TRUE (describeAlert (*openAlert()).startsWith ("Deletion of local data|You are about to delete"));
    EXPECT_TRUE (describeAlert (*openAlert()).endsWith ("Do you really want to proceed?|Yes/Cancel"));
    answer ("Cancel");
    // A short pump leaves time for a second question to appear; after a Cancel none should.
    pump (50);
    EXPECT_EQ (openAlert(), nullptr);
    // After Cancel, global.conf is still there.
    EXPECT_TRUE (settingsFolder().getChildFile ("global.conf").existsAsFile());

    dialog.clickDelete();
    ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }));
    // Yes on the first window opens the second question in a new window.
    answer ("Yes");
    ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }));
    EXPECT_EQ (describeAlert (*openAlert()),
               "Confirm deletion of local data|You are absolutely sure?|Yes, totally!/Cancel");
    answer ("Yes, totally!");
    // After both confirmations, the completion alert appears as a real window with an "Ok" button.
    ASSERT_TRUE (pumpUntil ([] { return openAlert() != nullptr; }));
    EXPECT_EQ (describeAlert (*openAlert()), "Local data deleted|Local data has been deleted.|Ok");
    EXPECT_FALSE (settingsFolder().exists());
    // Closes the last window, so none is left open when the test ends.
    answer ("Ok");
}

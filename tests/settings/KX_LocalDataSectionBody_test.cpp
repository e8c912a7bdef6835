// The Local Data section with its questions, file choices and reports answered through their
// callbacks, on the real settings folder of a real processor.

#include "FileSizeLimit.h"
#include "LocalDataPackages.h"
#include "ProductUserData.h"
#include "SettingsTestHelpers.h"
#include "lookandfeel/LookAndFeelOverlay.h"
#include "settings/KX_LocalDataSectionBody.h"
#include "settings/KX_SettingsContent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

using namespace orvel::test;

namespace
{
/** The section with every dialog replaced by a recorder the test answers. */
struct Section
{
    explicit Section (KX_SettingsLF* lf = nullptr) : body (lf)
    {
        // The question is recorded as "title|message", and the answer callback is kept so the test
        // can answer yes or no later, or not at all.
        body.askQuestion =
            [this] (const juce::String& title, const juce::String& message, std::function<void (bool)> answer)
        {
            questions.add (title + "|" + message);
            pendingAnswer = std::move (answer);
        };
        body.showReport = [this] (const KX_LocalDataSectionBody::Report& r)
        { reports.add (r.title + "|" + r.message); };
        // The direction is recorded, and the chooser's callback is wrapped so the test hands it a
        // single file of its choosing.
        body.chooseFile = [this] (bool saving, OwnedFileChooser::Chosen chosen)
        {
            choices.add (saving ? "save" : "open");
            pendingChoice = [chosen] (const juce::File& f) { chosen ({f}); };
        };
        body.openInFileManager = [this] (const juce::File& f) { opened.push_back (f); };
    }

    KX_LocalDataSectionBody body;
    juce::StringArray questions, reports, choices;
    std::function<void (bool)> pendingAnswer;
    std::function<void (const juce::File&)> pendingChoice;
    std::vector<juce::File> opened;
};

// Takes the title part, before the first "|", of the most recent report. When there are no
// reports, juce::StringArray's out-of-range index gives an empty string, so the result is empty.
juce::String lastTitle (const juce::StringArray& reports)
{
    return reports[reports.size() - 1].upToFirstOccurrenceOf ("|", false, false);
}

class LocalDataSectionTest : public ProcessorTest
{
protected:
    // Besides the processor's own cleanup, this removes the old, temporary and kept folders that a
    // package can leave next to the settings. That keeps one test's leftovers out of the next
    // test.
    void TearDown() override
    {
        ProcessorTest::TearDown();
        KX_LocalDataPackage().getOldFolder().deleteRecursively();
        KX_LocalDataPackage().getTempFolder().deleteRecursively();
        for (const auto& f : keptFolders (KX_LocalDataPackage()))
            f.deleteRecursively();
    }

    void makeUserData() { writeUserData (*processor); }

    // Maps each file's path relative to `folder`, searched recursively, to its bytes. Comparing
    // two such maps therefore checks every file name and every byte.
    static std::map<juce::String, juce::MemoryBlock> filesOf (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> files;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            f.loadFileAsData (files[f.getRelativePathFrom (folder)]);
        return files;
    }
};
} // namespace

// Also where the package's folder and the new home hold a byte that is not UTF-8 (a name written
// raw by a tool of another code page): a path is its bytes, and a save or an export there is done
// only once it is written.
TEST_F (LocalDataSectionTest, ExportThenImportOnAFreshHomeRestoresEverything)
{
    makeUserData();
    // The processor is dropped after writing, so nothing rewrites the settings folder while it is
    // read and exported.
    processor.reset();
    const auto saved = filesOf (settingsFolder());
    ASSERT_GE (saved.size(), 2u);
    // A unique temporary name, turned into a directory that holds the backup folders and the fresh
    // homes for both passes.
    const auto places = juce::File::createTempFile ("places");
    ASSERT_TRUE (places.createDirectory().wasOk());

    for (const std::string odd : {"", " 5\x80"})
    {
        const auto base = places.getFullPathName().toStdString();
        // The folder is made with POSIX mkdir from the raw bytes, so its name on disk holds
        // exactly those bytes.
        ASSERT_EQ (::mkdir ((base + "/Backup" + odd).c_str(), 0700), 0);
        const juce::File zip (juce::CharPointer_UTF8 ((base + "/Backup" + odd + "/b.zip").c_str()));
        {
            Section s;
            s.body.getExportButton().triggerClick();
            // The message loop is pumped so the click's handler runs and reaches the recorded
            // chooser.
            pump (20);
            ASSERT_EQ (s.choices, juce::StringArray ({"save"}));
            s.pendingChoice (zip);
            EXPECT_EQ (s.reports,
                       juce::StringArray ({"Local data export complete|The local data package has been exported."}))
                << odd;
        }

        // Another user's machine: a new home without any settings.
        const juce::String originalHome (std::getenv ("HOME"));
        const auto freshHome = base + "/home" + odd;
        ASSERT_EQ (::mkdir (freshHome.c_str(), 0700), 0);
        // The settings folder is then looked up under this empty home, for the rest of the pass.
        setenv ("HOME", freshHome.c_str(), 1);
        {
            OrvelProcessor stranger; // writes its own defaults first
            // The defaults must differ from the saved files, or the byte-for-byte check below
            // could pass without any import.
            ASSERT_NE (filesOf (settingsFolder()), saved) << odd;
            Section s;
            s.body.getImportButton().triggerClick();
            pump (20);
            ASSERT_EQ (s.choices, juce::StringArray ({"open"}));
            s.pendingChoice (zip);
            EXPECT_EQ (lastTitle (s.reports), "Local data import complete") << odd;
        }
        // Checked once the section is gone: the imported folder holds exactly the exported files.
        EXPECT_EQ (filesOf (settingsFolder()), saved) << odd << ": every file, byte for byte";
        {
            OrvelProcessor reader;
            // These values come from writeUserData, so the imported settings must load back into a
            // new processor.
            EXPECT_EQ (reader.getGlobalParams()[QuillonAudioProcessor::mouseSensitivity]->getValueInt(), 42) << odd;
            EXPECT_TRUE (reader.isAlwaysHighestQuality()) << odd;
            EXPECT_TRUE (reader.getUberParamManager().isPresetNameTaken ("My own preset", false)) << odd;
        }
        // HOME is put back at the end of each pass, so the next pass and later tests see the real
        // home.
        setenv ("HOME", originalHome.toRawUTF8(), 1);
    }
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing.
    std::filesystem::remove_all (places.getFullPathName().toStdString(), ignored);
}

TEST_F (LocalDataSectionTest, DeletionAsksAndCancelKeepsEverything)
{
    makeUserData();
    const auto before = filesOf (settingsFolder());
    Section s;
    s.body.getDeleteButton().triggerClick();
    pump (20);
    // Clicking delete only asks; nothing is removed before the answer.
    ASSERT_EQ (s.questions.size(), 1);
    const auto name = juce::SystemStats::getFullUserName();
    EXPECT_TRUE (s.questions[0].startsWith ("Deletion of local data|"));
    // The message ends with the user's full name in quotes and the closing question.
    EXPECT_TRUE (s.questions[0].endsWith ("\"" + name + "\".\n\nDo you really want to proceed?")) << s.questions[0];

    // Answering no leaves every file as it was and shows no report.
    s.pendingAnswer (false);
    EXPECT_EQ (filesOf (settingsFolder()), before);
    EXPECT_TRUE (s.reports.isEmpty());

    // A second request replaces the stored answer. Answering yes removes the whole settings folder
    // and reports it once.
    s.body.clearLocalData();
    s.pendingAnswer (true);
    EXPECT_FALSE (settingsFolder().exists());
    EXPECT_EQ (s.reports, juce::StringArray ({"Local data deleted|Local data has been deleted."}));
}

TEST_F (LocalDataSectionTest, ADeletionThatFailsIsReported)
{
    makeUserData();
    // A folder the user cannot empty: a file where the folder should be removable is replaced
    // by a non-empty folder marked unchangeable.
    const auto stuck = settingsFolder().getChildFile ("stuck");
    stuck.createDirectory();
    stuck.getChildFile ("file").replaceWithText ("x");
    // Permission bits do not stop root, so as root the folder is made immutable with chattr. Where
    // that fails, the test is skipped.
    const bool root = geteuid() == 0;
    if (! root)
        stuck.setReadOnly (true, false);
    else if (std::system (("chattr +i '" + stuck.getFullPathName() + "' 2>/dev/null").toRawUTF8()) != 0)
        GTEST_SKIP() << "cannot make a folder unchangeable here";

    Section s;
    s.body.clearLocalData();
    s.pendingAnswer (true);
    EXPECT_EQ (lastTitle (s.reports), "Deletion failed");

    // The folder is made changeable again so that teardown can remove it.
    if (root)
        std::system (("chattr -i '" + stuck.getFullPathName() + "'").toRawUTF8());
    else
        stuck.setReadOnly (false, false);
}

TEST_F (LocalDataSectionTest, ADeletionBehindAFolderThatCannotBeEnteredDeletesNothingAndSaysWhy)
{
    makeUserData();
    const auto before = snapshot (settingsFolder());
    // The folder above the settings folder is the one the package is kept from entering.
    const auto blocked = settingsFolder().getParentDirectory();
    Section s;
    refuseToEnter (s.body.getPackage(), blocked);
    s.body.clearLocalData();
    s.pendingAnswer (true);
    // There is exactly one report, and it uses the template with "{item}" replaced by the blocked
    // folder's full path.
    EXPECT_EQ (s.reports.joinIntoString ("\n"),
               "Deletion failed|" +
                   juce::String (unreachableFolderReport).replace ("{item}", blocked.getFullPathName()));
    // Nothing inside the settings folder was removed.
    EXPECT_EQ (snapshot (settingsFolder()), before);
}

TEST_F (LocalDataSectionTest, AnImportThatCannotBeWrittenIsToldApartFromADamagedPackage)
{
    makeUserData();
    const auto scratch = juce::File::createTempFile ("packages");
    const auto before = snapshot (settingsFolder());
    for (const auto& c : unpackFailures (scratch))
    {
        Section s;
        s.body.importZip();
        {
            // The file-size limit is set only for the disk-full cases. Its scope ends right after
            // the choice, so the checks below run without it.
            std::optional<FileSizeLimit> limit;
            if (c.diskFull)
            {
                ASSERT_TRUE (limit.emplace (unpackFileSizeLimit).ok);
            }
            s.pendingChoice (c.zip);
        }
        EXPECT_EQ (s.reports.joinIntoString ("\n"), c.report) << c.what;
        EXPECT_EQ (snapshot (settingsFolder()), before) << c.what;
        // A failed unpack removes its temporary folder as well.
        EXPECT_FALSE (s.body.getPackage().getTempFolder().exists()) << c.what;
    }
    scratch.deleteRecursively();
}

TEST_F (LocalDataSectionTest, EachPackageIsImportedOrRefusedWithAClearMessage)
{
    makeUserData();
    const auto scratch = juce::File::createTempFile ("packages");
    const KX_LocalDataPackage package;
    const PackageTargets targets (scratch, package);
    // Different outcomes can share a title: an unsafe entry and an invalid package both read as an
    // invalid package.
    const std::map<KX_LocalDataPackage::Outcome, juce::String> titles = {
        {KX_LocalDataPackage::Outcome::done, "Local data import complete"},
        {KX_LocalDataPackage::Outcome::unsafeEntry, "Invalid local data package"},
        {KX_LocalDataPackage::Outcome::invalidPackage, "Invalid local data package"},
        {KX_LocalDataPackage::Outcome::packageInsideData, "Import failed"},
        {KX_LocalDataPackage::Outcome::cannotUnpack, "Opening file failed"}};

    // `before` is taken again for each case, because a successful import changes the folder the
    // next case starts from.
    for (const auto& c : packageCases (scratch, package, targets))
    {
        const auto before = snapshot (settingsFolder());
        Section s;
        // The package's size limit is replaced with the one the case table was built for.
        s.body.getPackage().sizeLimit = tableSizeLimit;
        s.body.importZip();
        s.pendingChoice (c.zip);
        ASSERT_EQ (s.reports.size(), 1) << c.what;
        EXPECT_EQ (lastTitle (s.reports), titles.at (c.outcome)) << c.what;
        // After a successful import the folder holds exactly the package's files; after any
        // refusal it is left unchanged.
        if (c.outcome == KX_LocalDataPackage::Outcome::done)
            EXPECT_EQ (filesOnly (snapshot (settingsFolder())), c.files) << c.what;
        else
            EXPECT_EQ (snapshot (settingsFolder()), before) << c.what;
        // No entry of any package, whatever its path, may write to the targets prepared outside
        // the settings folder.
        EXPECT_TRUE (targets.untouched()) << c.what;
    }
    scratch.deleteRecursively();
}

TEST_F (LocalDataSectionTest, AFolderAPackageCouldNotHoldIsNotExported)
{
    const auto target = juce::File::createTempFile (".zip");
    for (const auto& c : unexportableFolders())
    {
        // The processor is dropped before the folder is deleted and made again afterwards, so each
        // case starts from a freshly written folder.
        processor.reset();
        settingsFolder().deleteRecursively();
        processor = std::make_unique<OrvelProcessor>();
        makeUserData();
        Section s;
        c.make (settingsFolder(), s.body.getPackage());
        s.body.exportZip();
        // Some folders are refused before any file is chosen, others only after.
        EXPECT_EQ (s.choices.isEmpty(), c.refusedBeforeChoice) << c.what;
        // A choice is answered only when a chooser was asked for.
        if (s.pendingChoice != nullptr)
            s.pendingChoice (target);
        EXPECT_EQ (s.reports, juce::StringArray ({c.reportFor (settingsFolder())})) << c.what;
        // Either way, the target file is never created.
        EXPECT_FALSE (target.exists()) << c.what;
    }
}

TEST_F (LocalDataSectionTest, AFailedRestoreSaysWhereThePreviousDataIsAndLaterTicksAndImportsKeepIt)
{
    makeUserData();
    const auto before = snapshot (settingsFolder());
    const auto zip = writeZip (juce::File::createTempFile (".zip"), {{"global.conf", "<other/>"}});
    {
        Section s;
        // The restore step is made to fail, so the import ends with the settings folder moved
        // aside and not put back.
        failRestores (s.body.getPackage());
        s.body.importZip();
        s.pendingChoice (zip);
        EXPECT_EQ (s.reports, juce::StringArray ({failedRestoreReport}));
    }
    // After that failure no settings folder is left in place.
    ASSERT_FALSE (settingsFolder().exists());

    // The editor's tick finds the settings file gone and writes a fresh one.
    juce::int64 now = 0;
    auto& globals = processor->getGlobalParams();
    // idleCheck reads time from this injected clock, which the test moves forward by hand.
    globals.setClock ([&now] { return now; });
    now += 5000;
    globals.idleCheck();
    ASSERT_TRUE (settingsFolder().getChildFile ("global.conf").existsAsFile());
    now += 5000;
    globals.idleCheck(); // sees the fresh file, so it notices the next time it goes

    // Failing again, it moves the fresh folder aside too: that one is named to put back, the
    // first as left by the earlier failure.
    {
        Section s;
        failRestores (s.body.getPackage());
        s.body.importZip();
        s.pendingChoice (zip);
        // This report has to name both folders set aside, the fresh one and the one from the first
        // failure.
        EXPECT_EQ (s.reports, juce::StringArray ({secondFailedRestoreReport}));
    }
    now += 5000;
    globals.idleCheck();
    ASSERT_TRUE (settingsFolder().getChildFile ("global.conf").existsAsFile());

    // A later import that works must leave both earlier folders where they are.
    Section next;
    next.body.importZip();
    next.pendingChoice (zip);
    EXPECT_EQ (lastTitle (next.reports), "Local data import complete");
    const auto kept = keptFolders (next.body.getPackage());
    // There are two kept folders, and the first holds the original data byte for byte.
    ASSERT_EQ (kept.size(), 2);
    EXPECT_EQ (kept[0].getFileName(), "Quillon.kept");
    EXPECT_EQ (snapshot (kept[0]), before);
    zip.deleteFile();
}

TEST_F (LocalDataSectionTest, ExportWithoutLocalDataWarnsAndCancelDoesNothing)
{
    processor.reset();
    settingsFolder().deleteRecursively();
    Section s;
    // With no settings folder, export is refused before any chooser opens, with one report.
    s.body.exportZip();
    EXPECT_TRUE (s.choices.isEmpty());
    EXPECT_EQ (s.reports, juce::StringArray ({"Cannot find local data|Error: invalid local data structure."}));

    processor = std::make_unique<OrvelProcessor>();
    Section t;
    t.body.exportZip();
    // Choosing an empty File ends both export and import without a report.
    t.pendingChoice (juce::File());
    t.body.importZip();
    t.pendingChoice (juce::File());
    EXPECT_TRUE (t.reports.isEmpty());
}

TEST_F (LocalDataSectionTest, ExportIntoTheDataFolderIsRefused)
{
    Section s;
    s.body.exportZip();
    // The target lies inside the data folder itself.
    s.pendingChoice (settingsFolder().getChildFile ("backup.zip"));
    EXPECT_EQ (lastTitle (s.reports), "Export failed");
    // The refused export writes no file there.
    EXPECT_FALSE (settingsFolder().getChildFile ("backup.zip").exists());
}

TEST_F (LocalDataSectionTest, AnExportWhileAnotherProgramKeepsTheSettingsLockSaysWhyAndWritesNothing)
{
    const auto zip = juce::File::createTempFile ("busy.zip");
    const auto before = filesOf (settingsFolder());
    Section s;
    {
        // The lock is held by another owner only within this block, so the whole export runs while
        // it is taken.
        const SettingsLockHeldElsewhere held;
        ASSERT_TRUE (held.ok);
        s.body.exportZip();
        s.pendingChoice (zip);
    }
    EXPECT_EQ (s.reports.joinIntoString ("\n"), "Export failed|Nothing was written or changed, as the settings are "
                                                "being written by another program. Please try again in a moment.");
    // Neither the zip nor the settings folder is touched.
    EXPECT_FALSE (zip.exists());
    EXPECT_EQ (filesOf (settingsFolder()), before);
}

TEST_F (LocalDataSectionTest, OpenFolderReachesTheLauncherOnlyWhenTheFolderExists)
{
    Section s;
    s.body.getOpenFolderButton().triggerClick();
    pump (20);
    // The first click reaches the launcher once, with the settings folder.
    ASSERT_EQ (s.opened.size(), 1u);
    EXPECT_EQ (s.opened[0], settingsFolder());

    processor.reset();
    settingsFolder().deleteRecursively();
    // Once the folder is gone, opening it does not call the launcher again.
    s.body.openFolder();
    EXPECT_EQ (s.opened.size(), 1u);
}

TEST_F (LocalDataSectionTest, AnAnswerAfterTheSectionWentIsIgnored)
{
    makeUserData();
    auto s = std::make_unique<Section>();
    s->body.clearLocalData();
    // The answer callback is copied out so it can still be called after the section is destroyed.
    auto answer = s->pendingAnswer;
    s.reset();
    answer (true);
    // A yes given after the section is gone deletes nothing.
    EXPECT_TRUE (settingsFolder().exists());
}

TEST (LocalDataSection, LayoutAtScale1And15)
{
    for (float scale : {1.0f, 1.5f})
    {
        KX_SettingsLF lf;
        lf.scale = scale;
        Section s (&lf);
        s.body.setSize ((int) (259 * scale), (int) (312 * scale));
        // Each size is scaled and then truncated. At 1.5 this gives row 33, gap 12, half 6 and
        // icon 42.
        const int row = (int) (22 * scale), gap = (int) (8 * scale), half = gap / 2, icon = (int) (28 * scale);
        const int w = s.body.getWidth();
        EXPECT_EQ (s.body.getOpenFolderButton().getBounds(), juce::Rectangle<int> (w - icon, 0, icon, row));
        // The delete button sits just left of the folder button, with 2 pixels between them.
        EXPECT_EQ (s.body.getDeleteButton().getBounds(), juce::Rectangle<int> (w - 2 * icon - 2, 0, icon, row));
        EXPECT_EQ (s.body.getInstructions().getBounds(), juce::Rectangle<int> (0, row + half, w, (int) (96 * scale)));
        const int importBottom = s.body.getImportButton().getBottom();
        // At scale 1 this is 5×22 + 2×8 + 5×4 + 96 + 2×30 = 110 + 16 + 20 + 96 + 60 = 302.
        EXPECT_EQ (importBottom, 5 * row + 2 * gap + 5 * half + (int) (96 * scale) + 2 * (int) (30 * scale));
        if (scale == 1.0f)
        {
            EXPECT_EQ (importBottom, 302);
        }
    }
}

TEST (LocalDataSection, TextsAndGlyphs)
{
    Section s;
    // The instructions end with the markup that the instructions-text tests check: a bold span in
    // the middle of a sentence.
    EXPECT_TRUE (s.body.getInstructions().text.endsWith ("Important: These operations affect **all** QLN plugins, "
                                                         "not just Orvel"));
    EXPECT_EQ (s.body.getDeleteButton().getButtonText(), juce::String::charToString (0xf1f8));
    EXPECT_EQ (s.body.getOpenFolderButton().getButtonText(), juce::String::charToString (0xf07c));
    EXPECT_EQ (s.body.getOpenFolderButton().getTooltip(), "View the local data directory in Finder/Explorer.");
    EXPECT_TRUE (s.body.getDeleteButton().getTooltip().startsWith ("Delete local data for all plugins."));
    EXPECT_EQ (s.body.getExportButton().getButtonText(), "Export Zip");
    EXPECT_EQ (s.body.getImportButton().getButtonText(), "Import Zip");
}

// The two descriptions read as the section's other text: the theme's text on the dialog's ground,
// also inside the settings window, whose look-and-feel fills a text field white.
TEST (LocalDataSection, DescriptionsShowTheirTextOnTheDialogsGround)
{
    /** The dialog as the section sees it: its ground, and the window's look-and-feel where asked. */
    struct Ground : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour{0xff333134u};
    };
    struct Case
    {
        const char* what;
        float scale;
        bool underTheWindowsLookAndFeel;
    };
    // The same body is tried alone and under the window's look-and-feel, and the latter at two
    // scales.
    for (const auto& c : {Case{"alone, 100 %", 1.0f, false}, Case{"in the settings window, 100 %", 1.0f, true},
                          Case{"in the settings window, 200 %", 2.0f, true}})
    {
        LookAndFeelOverlay windowLookAndFeel; // as the settings window sets on itself
        KX_SettingsLF lf;
        lf.scale = c.scale;
        lf.theme = KX_SettingsContent::makeTheme (juce::Colour (0xff1f1d20u), juce::Colour (0xffffcc00u));
        Ground ground;
        if (c.underTheWindowsLookAndFeel)
            ground.setLookAndFeel (&windowLookAndFeel);
        // A folder that does not exist is given, so the body shows no real data.
        KX_LocalDataSectionBody body (
            &lf, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-local-data-here"));
        body.setTheme (lf.theme);
        ground.setSize ((int) (259 * c.scale), (int) (312 * c.scale));
        body.setBounds (ground.getLocalBounds());
        ground.addAndMakeVisible (body);

        // The snapshot includes child components and is taken at scale 1, so pixel positions match
        // the component bounds.
        const auto image = ground.createComponentSnapshot (ground.getLocalBounds(), true, 1.0f);
        int fields = 0;
        for (auto* child : body.getChildren())
        {
            // Only the text editors are checked; there must be exactly two.
            auto* d = dynamic_cast<juce::TextEditor*> (child);
            if (d == nullptr)
                continue;
            ++fields;
            // Most of the field is the dialog's ground (a clear field), and its text stands out
            // from that ground.
            const auto area = d->getBounds();
            int groundPixels = 0, ink = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    // Ground pixels must match the ground colour exactly, so any fill of the field
                    // counts against them.
                    groundPixels += p == ground.colour ? 1 : 0;
                    // Ink means a pixel whose brightness differs from the ground's by more than
                    // half the range.
                    ink += std::abs (p.getBrightness() - ground.colour.getBrightness()) > 0.5f ? 1 : 0;
                }
            const int all = area.getWidth() * area.getHeight();
            // This pixel only goes into the failure message, to show what the field's face was
            // painted with.
            const auto face = image.getPixelAt (area.getRight() - 4, area.getCentreY());
            EXPECT_GT (groundPixels, all / 2)
                << c.what << ", face #" << face.toDisplayString (false) << ": " << d->getText();
            EXPECT_GT (ink, 50) << c.what << ": " << d->getText();
            // Text covers only part of the field; ink over half the area would mean a bright fill,
            // not text.
            EXPECT_LT (ink, all / 2) << c.what << ": " << d->getText();
        }
        EXPECT_EQ (fields, 2) << c.what;
        // The body and the window's look-and-feel are detached from the ground before these locals
        // go out of scope.
        ground.removeChildComponent (&body);
        ground.setLookAndFeel (nullptr);
    }
}

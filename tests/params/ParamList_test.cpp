/*
 * Tests ParamList through a subclass that exposes its committed flag. The tests cover how bad
 * indices fall back to a shared read-only placeholder, how addParameter takes ownership, how
 * commit fills snap values, and how state goes to and from XML and settings files. Each test
 * builds its own list, with makeProductList or by adding Parameter objects by hand, and adds every
 * parameter before calling commit or any list-wide operation. The file tests work in a fresh
 * temporary folder that a unique_ptr deleter removes when the test ends, and they compare bytes
 * with what juce::XmlElement::writeTo produces.
 */
#include "FileSizeLimit.h"
#include "ProductParameters.h"
#include "SettingsFiles.h"
#include "params/ParamList.h"
#include "params/SettingsFileContent.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** Exposes whether the list was committed. */
struct TestList : ParamList
{
    using ParamList::committed;
    using ParamList::ParamList;
};

/** Tells when it is destroyed. */
struct TrackedParameter : Parameter
{
    // Binds the reference to a flag the test owns; that flag must outlive this object, since the
    // destructor writes to it.
    explicit TrackedParameter (bool& destroyedFlag)
        : Parameter ("tracked", "", "", 0, 1, 0, 0, "", 0), destroyed (destroyedFlag)
    {
    }
    ~TrackedParameter() override { destroyed = true; }
    bool& destroyed;
};

// Fills every slot from makeProductParameter and then commits, so commit is expected to succeed
// here.
std::unique_ptr<TestList> makeProductList()
{
    auto list = std::make_unique<TestList> (productParameterCount);
    for (int i = 0; i < productParameterCount; ++i)
        list->addParameter (i, makeProductParameter (i).release());
    list->commit();
    return list;
}
} // namespace

TEST (ParamList, BadIndicesGiveTheReadOnlyPlaceholder)
{
    auto list = makeProductList();
    // Checks one index below zero, one exactly one past the end and one far beyond; each must
    // return the same static fake_parameter rather than null.
    for (int index : {-1, (int) productParameterCount, 100000})
    {
        auto* p = (*list)[index];
        ASSERT_EQ (p, &ParamList::fake_parameter) << index;
        EXPECT_EQ (p->getInternalName(), "invalid");
        EXPECT_FALSE (list->paramIndexValid (index));
    }

    // Writes to the placeholder through every setter. The reads at index 99 below prove none of
    // them stuck, since every bad index yields the same object.
    auto* fake = (*list)[-1];
    fake->setLogicalValue (1, true);
    fake->setValueText ("1");
    fake->forceChanged (0xffff);
    fake->setDefaultValueLogical (1);
    EXPECT_DOUBLE_EQ ((*list)[99]->getLogicalValue(), 0);
    EXPECT_DOUBLE_EQ ((*list)[99]->getDefaultValue(), 0);
    EXPECT_FALSE ((*list)[99]->isChanged (0xffffffff));

    EXPECT_EQ ((*list)[tilt]->getInternalName(), "tilt");
    // Also exercises the const overload of operator[].
    const auto& constList = *list;
    EXPECT_EQ (constList[output]->getInternalName(), "output");
}

TEST (ParamList, AddParameterOwnsAndReplaces)
{
    TestList list (2);
    bool firstDestroyed = false, secondDestroyed = false;
    list.addParameter (0, new TrackedParameter (firstDestroyed));
    // A second add at the same index must delete the parameter already there and keep the new one.
    list.addParameter (0, new TrackedParameter (secondDestroyed));
    EXPECT_TRUE (firstDestroyed);
    EXPECT_FALSE (secondDestroyed);

    bool outsideDestroyed = false;
    auto* outside = new TrackedParameter (outsideDestroyed);
    list.addParameter (2, outside); // ignored: the caller keeps it
    EXPECT_FALSE (outsideDestroyed);
    delete outside;
}

TEST (ParamList, CommitGivesContinuousParametersSnapValuesAndStopsAtAGap)
{
    auto list = makeProductList();
    EXPECT_TRUE (list->committed);
    // The 11 and 13 counts checked here are the snap values commit builds for depth and tilt;
    // focus_listen and active get none.
    EXPECT_EQ ((*list)[depth]->snapValues.size(), 11);
    EXPECT_TRUE ((*list)[focus_listen]->snapValues.isEmpty());
    EXPECT_TRUE ((*list)[active]->snapValues.isEmpty());

    // Slot 1 is left empty, so commit stops at the gap: committed stays false, tilt before the gap
    // still gets its snap values, and depth after it gets none.
    TestList gapped (3);
    gapped.addParameter (0, makeProductParameter (tilt).release());
    gapped.addParameter (2, makeProductParameter (depth).release());
    gapped.commit();
    EXPECT_FALSE (gapped.committed);
    EXPECT_EQ (gapped[0]->snapValues.size(), 13);
    EXPECT_TRUE (gapped[2]->snapValues.isEmpty());
    gapped.forceChanged (0x2); // list-wide operations pass over the gap
    EXPECT_TRUE (gapped[2]->isChanged (0x2));
}

TEST (ParamList, SampleRateAndListWideChangeBits)
{
    TestList list (2);
    list.addParameter (0, new Parameter ("rateDependent", "", "", 0, 1, 0, 0, "", Parameter::sampleRateDependent));
    list.addParameter (1, new Parameter ("plain", "", "", 0, 1, 0, 0, "", 0));
    // Only the parameter flagged sampleRateDependent gets its changedMask set to 0xffff; the plain
    // one stays at 0.
    list.setSampleRate (48000);
    EXPECT_EQ (list[0]->changedMask.load(), 0xffffu);
    EXPECT_EQ (list[1]->changedMask.load(), 0u);

    // forceChanged reaches parameters without any flag and can set two bits in one call.
    list.forceChanged (Parameter::rangeChanged | Parameter::visualRangeChanged);
    EXPECT_TRUE (list[1]->isChanged (Parameter::rangeChanged));
    EXPECT_TRUE (list[1]->isChanged (Parameter::visualRangeChanged));
}

TEST (ParamList, XmlStateKeepsForeignChildrenAttributesAndOrder)
{
    TestList list (3);
    list.addParameter (0, makeProductParameter (tilt).release());
    list.addParameter (1, new Parameter ("hidden", "", "", 0, 1, 0, 0, "", Parameter::notSaved));
    list.addParameter (2, makeProductParameter (focus_listen).release());
    list[0]->setLogicalValue (3.25, false);
    list[2]->setLogicalValue (2, false);

    // The root already holds a foreign child, a stale focus_listen with an extra attribute, and a
    // hidden element. The checks expect saveState to update focus_listen in place, leave the other
    // two untouched, and append tilt at the end, giving four children in this order.
    auto root = juce::parseXML ("<Quillon><other>x</other><focus_listen mark=\"1\">LF</focus_listen>"
                                "<hidden>0.5</hidden></Quillon>");
    ASSERT_NE (root, nullptr);
    list.saveState (*root);

    EXPECT_EQ (root->getNumChildElements(), 4);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "other");
    EXPECT_EQ (root->getChildElement (1)->getTagName(), "focus_listen");
    // Logical 2 is saved as its text HF, and 3.25 is saved as 3.3, rounded to one decimal.
    EXPECT_EQ (root->getChildElement (1)->getAllSubText(), "HF");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("mark"), "1");
    EXPECT_EQ (root->getChildElement (2)->getAllSubText(), "0.5"); // not saved, not removed
    EXPECT_EQ (root->getChildElement (3)->getTagName(), "tilt");
    EXPECT_EQ (root->getChildElement (3)->getAllSubText(), "3.3");

    TestList reader (3);
    reader.addParameter (0, makeProductParameter (tilt).release());
    reader.addParameter (1, new Parameter ("hidden", "", "", 0, 1, 0, 0, "", Parameter::notSaved));
    reader.addParameter (2, makeProductParameter (focus_listen).release());
    reader[0]->setLogicalValue (-1, false);
    // tilt's text cannot be parsed, and focus_listen's text is in lowercase.
    auto unreadable = juce::parseXML ("<Quillon><tilt>loud</tilt><focus_listen>hf</focus_listen>"
                                      "<hidden>0.5</hidden></Quillon>");
    reader.loadState (*unreadable);
    EXPECT_DOUBLE_EQ (reader[0]->getLogicalValue(), -1); // unreadable text keeps the value
    // The lowercase hf still resolves to 2 and sets editorBit.
    EXPECT_DOUBLE_EQ (reader[2]->getLogicalValue(), 2);
    EXPECT_TRUE (reader[2]->isChanged (Parameter::editorBit));
    // Unlike saving, loading does read the notSaved parameter.
    EXPECT_DOUBLE_EQ (reader[1]->getLogicalValue(), 0.5);
}

TEST (ParamList, ConfigFileFullPath)
{
    // An empty name gives the folder itself, ending in /Quillon under the home directory; a file
    // name is appended after the separator.
    const auto folder = ParamList::getConfigFileFullPath ("");
    EXPECT_TRUE (folder.endsWith ("/Quillon")) << folder;
    EXPECT_TRUE (folder.startsWith (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));
    EXPECT_EQ (ParamList::getConfigFileFullPath ("global.conf"), folder + "/global.conf");
    EXPECT_EQ (ParamList::getSeparatorString(), "/");
}

TEST (ParamList, SettingsFileWritesTheBytesOfAnXmlWriteAndKeepsTheReasonOfAFailure)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("list", "");
    ASSERT_TRUE (folder.createDirectory());
    // The deleter removes the folder recursively when the test leaves, even after a failed ASSERT.
    const auto cleanup = std::unique_ptr<const juce::File, void (*) (const juce::File*)> (
        &folder, [] (const juce::File* f) { f->deleteRecursively(); });

    // Larger than a stream's buffer, with a line long enough to be wrapped and text that is not ASCII.
    juce::XmlElement root ("Quillon");
    for (int i = 0; i < 400; ++i)
        root.createNewChildElement ("preset")->setAttribute ("name",
                                                             juce::String::repeatedString ("Grün ", 12 + i % 50));
    const auto viaElement = folder.getChildFile ("element.conf");
    const auto viaList = folder.getChildFile ("list.conf");
    // The reference file is written by juce::XmlElement::writeTo with the same
    // WRITE_TO_FILE_PARAMS, so the two files must be byte for byte equal.
    ASSERT_TRUE (root.writeTo (viaElement, ParamList::WRITE_TO_FILE_PARAMS));
    ASSERT_TRUE (ParamList::writeSettingsFile (root, viaList).wasOk());
    ASSERT_GT (viaList.getSize(), 16384);
    juce::MemoryBlock expected, written;
    ASSERT_TRUE (viaElement.loadFileAsData (expected));
    ASSERT_TRUE (viaList.loadFileAsData (written));
    EXPECT_TRUE (written == expected);

    // A write cut short: the earlier file whole, no temporary file left, and the system's reason.
    {
        // The limit object, scoped to this block, is given half the existing file's size as an
        // rlim_t, and the write below is expected to fail with the system's File too large reason.
        orvel::test::FileSizeLimit limit ((rlim_t) (viaList.getSize() / 2));
        ASSERT_TRUE (limit.ok);
        // The extra child makes the new text differ, so the checks can see whether the old bytes
        // were kept.
        root.createNewChildElement ("later");
        const auto saved = ParamList::writeSettingsFile (root, viaList);
        EXPECT_EQ (saved.getErrorMessage(), "File too large");
    }
    juce::MemoryBlock after;
    // The limit has ended with its block; the file must still equal the first write.
    ASSERT_TRUE (viaList.loadFileAsData (after));
    EXPECT_TRUE (after == expected);
    // Only element.conf and list.conf remain, so the failed write left no temporary file behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // A file that cannot even be opened names why.
    const auto saved = ParamList::writeSettingsFile (root, folder.getChildFile ("missing/list.conf"));
    // The parent folder does not exist, so the file cannot be opened, and the error text is the
    // system's reason.
    EXPECT_EQ (saved.getErrorMessage(), "No such file or directory");
}

// Text larger than every reader of a settings file takes would make each later load and save
// refuse the file: it is not written, and the file there stays as it was. Exactly the limit is
// written and read back.
TEST (ParamList, TextLargerThanASettingsFileMayBeIsNotWritten)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("list", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto cleanup = std::unique_ptr<const juce::File, void (*) (const juce::File*)> (
        &folder, [] (const juce::File* f) { f->deleteRecursively(); });
    const auto file = folder.getChildFile ("list.conf");
    juce::XmlElement root ("Quillon");
    root.createNewChildElement ("tilt")->addTextElement ("1.5");

    // paddedSettings grows the XML to exactly maxBytes; that size is written and
    // SettingsFileContent::read still returns a root.
    ASSERT_TRUE (ParamList::writeSettingsFile (*paddedSettings (root, SettingsFileContent::maxBytes), file).wasOk());
    EXPECT_EQ ((size_t) file.getSize(), SettingsFileContent::maxBytes);
    EXPECT_NE (SettingsFileContent::read (file).getRoot(), nullptr);

    juce::MemoryBlock kept, after;
    ASSERT_TRUE (file.loadFileAsData (kept));
    // One byte over is refused with a message naming the full path and the limit, and the file's
    // bytes must stay the same as those read into kept.
    const auto saved = ParamList::writeSettingsFile (*paddedSettings (root, SettingsFileContent::maxBytes + 1), file);
    EXPECT_EQ (saved.getErrorMessage(), "The file \"" + file.getFullPathName() + "\" would be larger than " +
                                            juce::String ((juce::uint64) SettingsFileContent::maxBytes) +
                                            " bytes, more than can be read back, so it was kept as it is");
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == kept);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
}

// The names juce::TemporaryFile gives a file beside a settings file, hidden or not, and numbered on
// when the name was taken, are told; settings files and files merely named alike are not.
TEST (ParamList, TemporarySettingsFilesAreToldByTheNamesJuceGivesThem)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("temp", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto cleanup = std::unique_ptr<const juce::File, void (*) (const juce::File*)> (
        &folder, [] (const juce::File* f) { f->deleteRecursively(); });

    juce::StringArray temporaries;
    // Three target names, each with and without useHiddenFile, and 200 draws for each pair, so
    // many generated names are checked.
    for (const char* target : {"global.conf", "Orvel.conf", "my_temp.conf"})
        for (const int options : {0, (int) juce::TemporaryFile::useHiddenFile})
            for (int i = 0; i < 200; ++i)
            {
                const juce::TemporaryFile temporary (folder.getChildFile (target), options);
                const auto name = temporary.getFile().getFileName();
                temporaries.add (name);
                // Taken: JUCE numbers the next one on, as TemporaryFile does when its name exists.
                const auto prefix = temporary.getFile().getFileNameWithoutExtension();
                // Creating the file makes getNonexistentChildFile return the numbered form of the
                // same prefix, which must also be recognized.
                ASSERT_TRUE (folder.getChildFile (name).create());
                temporaries.add (folder.getNonexistentChildFile (prefix, ".conf", false).getFileName());
                // Removing it leaves the folder empty before the next draw.
                folder.getChildFile (name).deleteFile();
            }
    for (const auto& name : temporaries)
        EXPECT_TRUE (ParamList::isTemporarySettingsFile (name)) << name;

    // Near misses: plain settings names, names with temp elsewhere or in another case, wrong
    // suffix characters, a trailing underscore, and other extensions must all be rejected.
    for (const char* name : {"global.conf", "Orvel.conf", ".conf", "Orvel_template.conf", "My_temperature.conf",
                             "global_temp.conf", "global_TEMP1a.conf", "global_tempab_2.conf", "global_temp1a_.conf",
                             "global_temp1a.xml", "global_temp1a.conf.bak"})
        EXPECT_FALSE (ParamList::isTemporarySettingsFile (name)) << name;
}

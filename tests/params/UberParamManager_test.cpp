#include "ChildExit.h"
#include "ChildProcesses.h"
#include "FifoInPlace.h"
#include "FileSizeLimit.h"
#include "FrozenStat.h"
#include "HostileXml.h"
#include "OpenFailure.h"
#include "ProductManager.h"
#include "ReadFailure.h"
#include "RenameFailure.h"
#include "SettingsFiles.h"
#include "StoppedLockHolder.h"
#include "Unprivileged.h"
#include "params/GlobalParamList.h"
#include "params/SettingsFileContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvel::test;

namespace
{
std::unique_ptr<juce::XmlElement> readConfig()
{
    return juce::parseXML (configFile());
}

juce::XmlElement* storedPreset (juce::XmlElement& root, int number)
{
    if (auto* presets = root.getChildByName ("presets"))
        for (auto* e : presets->getChildWithTagNameIterator ("preset"))
            if (e->getIntAttribute ("_No_") == number)
                return e;
    return nullptr;
}

void writeConfig (const juce::String& text)
{
    configFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (configFile().replaceWithText (text));
}

// Puts the file's time one second back, as if it had been written in an earlier second.
void ageConfigFile()
{
    const auto f = configFile();
    f.setLastModificationTime (f.getLastModificationTime() - juce::RelativeTime::seconds (1.0));
}

/** Every file of the settings folder with its bytes. */
std::map<juce::String, std::string> settingsFiles()
{
    const auto folder = configFile().getParentDirectory();
    std::map<juce::String, std::string> files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        files[f.getRelativePathFrom (folder)] = bytes.toString().toStdString();
    }
    return files;
}

/** What an editor finds: "global.conf", and "Orvel.conf" with a setting and a user preset, each
    written by the code under test. Build one only in an emptied settings folder. */
struct SavedSettings
{
    SavedSettings()
    {
        global.addParameter (0, new DiscreteParameter ("mouseSensitivity", "", "", 1, 200, 100, "", 0));
        global.commit();
        global.setConfigFileName ("global.conf");
        EXPECT_TRUE (facade->setConfigValue ("theme", "selected", "Light"));
        EXPECT_TRUE (facade->getParamManager().saveCurrentPresetAs (configName, firstUserSlot, "Earlier"));
    }

    GlobalParamList global{1};
    std::unique_ptr<UberParamManager> facade = makeFacade();
};

/** A save of each kind the product makes, of "global.conf" or of "Orvel.conf", from what an
    editor finds. */
struct SaveCase
{
    const char* what;
    const char* file;
    std::function<juce::Result (SavedSettings&)> save;
    /** The save reads the file first (not one of a root the caller holds). */
    bool readsTheFile = true;
};

const std::vector<SaveCase>& saveCases()
{
    static const std::vector<SaveCase> cases = {
        {"the shared settings", "global.conf",
         [] (SavedSettings& s)
         {
             s.global[0]->setLogicalValue (150, true);
             return s.global.saveConfig();
         }},
        {"the product settings", configName,
         [] (SavedSettings&)
         {
             auto root = readConfig();
             root->createNewChildElement ("later")->setAttribute ("key", "value");
             return ParamManager::saveConfig (configFile(), *root);
         },
         false},
        {"a setting", configName,
         [] (SavedSettings& s) { return s.facade->setConfigValue ("theme", "selected", "Dark"); }},
        {"a user preset", configName,
         [] (SavedSettings& s)
         {
             auto& m = s.facade->getParamManager();
             m[tilt]->setLogicalValue (-2.5, false);
             return m.saveCurrentPresetAs (configName, firstUserSlot + 1, "Mine");
         }},
        // The saves the editor's preset dialogs make.
        {"a new user preset from the editor", configName,
         [] (SavedSettings& s) { return s.facade->saveCurrentFactoryPresetAsUserFromUI (firstUserSlot + 1, "Mine"); }},
        {"a user preset overwritten from the editor", configName,
         [] (SavedSettings& s)
         {
             s.facade->selectPresetFromUI (firstUserSlot);
             s.facade->changeParameterFromUI (tilt, 0.9f);
             s.facade->renameCurrentPresetFromUI ("Later");
             return s.facade->saveCurrentUserPresetFromUI();
         }},
        {"the default preset from the editor", configName,
         [] (SavedSettings& s)
         {
             s.facade->changeParameterFromUI (tilt, 0.9f);
             return s.facade->saveCurrentPresetAsDefaultFromUI();
         }},
        {"the default preset reverted from the editor", configName,
         [] (SavedSettings& s) { return s.facade->revertDefaultPresetFromUI(); }},
        {"a user preset deleted from the editor", configName,
         [] (SavedSettings& s)
         {
             s.facade->selectPresetFromUI (firstUserSlot);
             return s.facade->deleteCurrentUserPreset();
         }},
    };
    return cases;
}
/** Each save of a settings file that reads it first, into a file holding a hostile document,
    and a new instance's load of it; "clean" when every one returned with the refusal and left
    the settings folder as it was. */
int saveIntoHostileFiles()
{
    boundChild (300);
    ChildVerdict verdict;
    for (const auto& c : saveCases())
    {
        if (! c.readsTheFile)
            continue;
        for (const auto& h : hostileXml ("Quillon"))
        {
            const auto label = juce::String (c.what) + ", " + h.what;
            SettingsFolderTest::reset();
            SavedSettings s;
            UberParamManager::cleanupLastInstance(); // as in a process that starts on the file
            const auto target = configFile().getSiblingFile (c.file);
            if (! target.replaceWithData (rawBytes (h.text).getData(), rawBytes (h.text).getSize()))
                return ChildVerdict::stop ("cannot write " + target.getFullPathName());
            const auto before = settingsFiles();
            if (target == configFile())
                makeFacade();
            const auto saved = c.save (s);
            verdict.check (saved.getErrorMessage() == "The file \"" + target.getFullPathName() + "\" cannot be read (" +
                                                          h.reason + "), so it was kept as it is",
                           label + ": " + (saved.wasOk() ? "saved" : saved.getErrorMessage()));
            verdict.check (settingsFiles() == before, label + ": the files changed");
        }
    }
    return verdict.tell();
}
} // namespace

using UberParamManagerTest = SettingsFolderTest;

TEST_F (UberParamManagerTest, ConstructionState)
{
    auto u = makeFacade();
    for (int i = 0; i < productParameterCount; ++i)
        EXPECT_EQ (u->getParamChangeFlags (i), (juce::uint32) UberParamManager::PLUGIN_LOAD) << i;
    EXPECT_FALSE (u->abEqual);
    EXPECT_FALSE (u->changedByUser);
    EXPECT_TRUE (u->undoEnabled);
    EXPECT_FALSE (u->undoInfo.canUndo());
    EXPECT_EQ (u->undoInfo.getCapacity(), 256);
    EXPECT_EQ (u->undoInfo.getNumParams(), productParameterCount);
    EXPECT_EQ (u->getIndexForName ("output"), output);
    EXPECT_EQ (u->getIndexForName ("nothing"), -1);
    EXPECT_FALSE (configFile().exists()); // building an instance writes nothing
}

TEST_F (UberParamManagerTest, LaterParameterWithTheSameNameWins)
{
    auto* m = new ParamManager (2, 2, 1);
    m->addParameter (0, new Parameter ("gain", "", "", 0, 1, 0, 1, "", 0));
    m->addParameter (1, new Parameter ("gain", "", "", 0, 1, 0, 1, "", 0));
    m->commit();
    m->setFactoryDefaults (nullptr);
    UberParamManager u (m, configName);
    EXPECT_EQ (u.getIndexForName ("gain"), 1);
}

TEST_F (UberParamManagerTest, ChangeSourceWords)
{
    auto u = makeFacade();
    u->resetParamChangeFlags (-1);
    u->setParamChangeFlags (UberParamManager::FROM_UI, tilt);
    u->setParamChangeFlags (UberParamManager::FROM_HOST, depth);
    EXPECT_EQ (u->getParamChangeFlags (-1), (juce::uint32) (UberParamManager::FROM_UI | UberParamManager::FROM_HOST));
    u->setParamChangeFlags (UberParamManager::LOAD_STATE, -1);
    for (int i = 0; i < productParameterCount; ++i)
        EXPECT_TRUE ((u->getParamChangeFlags (i) & UberParamManager::LOAD_STATE) != 0) << i;
    u->setParamChangeFlags (UberParamManager::FROM_DSP, productParameterCount);
    EXPECT_EQ (u->getParamChangeFlags (productParameterCount), 0u);
    u->resetParamChangeFlags (tilt);
    EXPECT_EQ (u->getParamChangeFlags (tilt), 0u);
    EXPECT_EQ (u->getParamChangeFlags (depth),
               (juce::uint32) (UberParamManager::LOAD_STATE | UberParamManager::FROM_HOST));
}

TEST_F (UberParamManagerTest, UnchangedWriteDoesNothingAndTheRevisionCountsWritesAndReloads)
{
    auto u = makeFacade();
    juce::String value = "unchanged";
    EXPECT_FALSE (u->getConfigValue ("ui_scale", "scale", value)); // loads the cache: no file yet
    EXPECT_EQ (value, "unchanged");
    const int loaded = UberParamManager::getConfigRevision();

    ASSERT_TRUE (u->setConfigValue ("theme", "selected", "Dark"));
    auto root = readConfig();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("theme")->getStringAttribute ("selected"), "Dark");
    // One for the write, one for the reload of the missing file before it.
    EXPECT_EQ (UberParamManager::getConfigRevision(), loaded + 2);

    // The file changed since the cache was loaded: read again (one reload), but not written.
    ageConfigFile();
    const auto stamp = configFile().getLastModificationTime();
    const int before = UberParamManager::getConfigRevision();
    EXPECT_TRUE (u->setConfigValue ("theme", "selected", "Dark"));
    EXPECT_EQ (UberParamManager::getConfigRevision(), before + 1);
    EXPECT_EQ (configFile().getLastModificationTime(), stamp);

    // Unchanged since that reload: read again all the same (see
    // AWriteReadsTheFileUnderTheLockWhenItsStampCannotTellAReplacement), and not written.
    EXPECT_TRUE (u->setConfigValue ("theme", "selected", "Dark"));
    EXPECT_EQ (UberParamManager::getConfigRevision(), before + 2);
    EXPECT_EQ (configFile().getLastModificationTime(), stamp);

    EXPECT_TRUE (u->getConfigValue ("theme", "selected", value));
    EXPECT_EQ (value, "Dark");
    EXPECT_TRUE (u->getConfigValue ("theme", "missing", "selected", value));
    EXPECT_FALSE (u->getConfigValue ("nosection", "selected", value));
}

TEST_F (UberParamManagerTest, SecondInstanceSeesTheChangeOnce)
{
    auto a = makeFacade();
    auto b = makeFacade();
    b->isConfigModified (true, true);
    EXPECT_FALSE (b->isConfigModified (true, true));

    ASSERT_TRUE (a->setConfigValue ("ui_scale", "scale", "1.50"));
    juce::String value;
    EXPECT_TRUE (b->getConfigValue ("ui_scale", "scale", value));
    EXPECT_EQ (value, "1.50");
    EXPECT_TRUE (b->isConfigModified (true, true));
    EXPECT_FALSE (b->isConfigModified (true, true));
}

TEST_F (UberParamManagerTest, OtherWritersArePickedUpBeforeAWrite)
{
    auto u = makeFacade();
    ASSERT_TRUE (u->setConfigValue ("theme", "selected", "Dark"));
    ageConfigFile();
    juce::String value;
    u->getConfigValue ("theme", "selected", value); // cache current

    writeConfig ("<Quillon><theme selected=\"Light\"/><other key=\"kept\"/></Quillon>");
    EXPECT_TRUE (u->getConfigValue ("theme", "selected", value));
    EXPECT_EQ (value, "Dark"); // reads never look at the file

    EXPECT_TRUE (u->isConfigModified (false, false));
    ASSERT_TRUE (u->setConfigValue ("delta", "include_recover", "1"));
    auto root = readConfig();
    EXPECT_EQ (root->getChildByName ("other")->getStringAttribute ("key"), "kept");
    EXPECT_EQ (root->getChildByName ("theme")->getStringAttribute ("selected"), "Light");
}

TEST_F (UberParamManagerTest, UnreadableFileIsNeverOverwritten)
{
    const juce::String broken = "<Quillon><theme selected=\"Dark\"";
    writeConfig (broken);
    auto u = makeFacade();
    juce::String value;
    EXPECT_FALSE (u->getConfigValue ("theme", "selected", value));
    EXPECT_FALSE (u->setConfigValue ("theme", "selected", "Light"));
    EXPECT_FALSE (u->getParamManager().saveCurrentPresetAs (configName, firstUserSlot, "Mine"));
    EXPECT_FALSE (u->getParamManager().deleteUserPreset (configName, firstUserSlot));
    EXPECT_EQ (configFile().loadFileAsString(), broken);
}

TEST_F (UberParamManagerTest, FailedPresetWriteIsReported)
{
    // A non-empty folder where the file should be: every write fails.
    ASSERT_TRUE (configFile().getChildFile ("keep").create());
    auto u = makeFacade();
    auto& m = u->getParamManager();
    EXPECT_FALSE (m.saveCurrentPresetAs (configName, firstUserSlot, "Mine"));
    EXPECT_FALSE (m.saveCurrentPresetAsDefault (configName));
    EXPECT_FALSE (u->setConfigValue ("theme", "selected", "Dark"));
    juce::String value;
    EXPECT_FALSE (u->getConfigValue ("theme", "selected", value));
    EXPECT_TRUE (configFile().getChildFile ("keep").existsAsFile());
}

TEST_F (UberParamManagerTest, StoredSnapValuesOverrideTheDefaults)
{
    writeConfig ("<Quillon><snap tilt=\"-12,0,12\"/></Quillon>");
    auto u = makeFacade();
    u->setSnapValues (tilt, "-12,-10,-8,-6,-4,-2,0,2,4,6,8,10,12", true);
    EXPECT_EQ (u->getParamManager()[tilt]->snapValues.size(), 3);
    u->setSnapValues (output, "-6.0,0.0,6.0", true);
    EXPECT_EQ (u->getParamManager()[output]->snapValues.size(), 3);
    u->setSnapValues (tilt, "-12,-6,0,6,12", false);
    EXPECT_EQ (u->getParamManager()[tilt]->snapValues.size(), 5);

    u->setInterpolationMap (crossover, "500,1000,2000,4000,6000,9000,15000", false);
    EXPECT_FALSE (u->getParamManager()[crossover]->interpolationMap.isEmpty());
}

TEST_F (UberParamManagerTest, StoredSnapValuesOverrideAMapUsedAsSnapValues)
{
    writeConfig ("<Quillon><snap crossover=\"500,4000,15000\"/></Quillon>");
    auto u = makeFacade();
    u->setInterpolationMap (crossover, "500,1000,2000,4000,6000,9000,15000", true);
    EXPECT_FALSE (u->getParamManager()[crossover]->interpolationMap.isEmpty());
    EXPECT_EQ (u->getParamManager()[crossover]->snapValues.size(), 3);
}

TEST_F (UberParamManagerTest, UserPresetsAreSavedRenamedDeletedAndReloaded)
{
    auto u = makeFacade();
    auto& m = u->getParamManager();
    EXPECT_EQ (m.getFreeUserPreset (configName), firstUserSlot);

    m[tilt]->setLogicalValue (-2.5, false);
    ASSERT_TRUE (m.saveCurrentPresetAs (configName, firstUserSlot, "Bright"));
    EXPECT_EQ (m.getCurrentPreset(), firstUserSlot);
    EXPECT_FALSE (m.isEmptyUserPreset (firstUserSlot));
    {
        auto root = readConfig();
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("Quillon"));
        auto* e = storedPreset (*root, 1000);
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (e->getStringAttribute ("_Name_"), "Bright");
        EXPECT_EQ (e->getStringAttribute ("tilt"), "-2.5");
        EXPECT_EQ (e->getStringAttribute ("ch_mode"), "L/R");
        EXPECT_NE (e->getChildByName ("logical"), nullptr);
    }

    ASSERT_TRUE (m.setPresetName (firstUserSlot, "Brighter"));
    ASSERT_TRUE (m.saveCurrentPreset (configName));
    EXPECT_EQ (storedPreset (*readConfig(), 1000)->getStringAttribute ("_Name_"), "Brighter");

    m.setCurrentPreset (2, true);
    m[depth]->setLogicalValue (1.5, false);
    ASSERT_TRUE (m.saveCurrentPresetAs (configName, m.getFreeUserPreset (configName), "Second"));
    EXPECT_EQ (m.getCurrentPreset(), firstUserSlot + 1);

    // A new instance offers both.
    {
        auto other = makeFacade();
        auto& n = other->getParamManager();
        EXPECT_EQ (n.getPresetName (firstUserSlot), "Brighter");
        EXPECT_EQ (n.getPresetName (firstUserSlot + 1), "Second");
        n.setCurrentPreset (firstUserSlot + 1, true);
        EXPECT_DOUBLE_EQ (n[depth]->getLogicalValue(), 1.5);
        EXPECT_DOUBLE_EQ (n[tilt]->getLogicalValue(), 4.5);
    }

    ASSERT_TRUE (m.deleteUserPreset (configName, firstUserSlot + 1));
    EXPECT_TRUE (storedPreset (*readConfig(), 1001)->getBoolAttribute ("_Deleted_"));
    EXPECT_EQ (m.getFreeUserPreset (configName), firstUserSlot + 1);
    {
        auto other = makeFacade();
        EXPECT_TRUE (other->getParamManager().isEmptyUserPreset (firstUserSlot + 1));
    }

    ASSERT_TRUE (m.saveCurrentPreset (configName)); // slot 15 is still current: stored again
    EXPECT_FALSE (storedPreset (*readConfig(), 1001)->getBoolAttribute ("_Deleted_"));
    EXPECT_EQ (readConfig()->getChildByName ("presets")->getNumChildElements(), 2);
}

TEST_F (UberParamManagerTest, FreeUserSlotLookup)
{
    writeConfig ("<Quillon><presets><preset _No_=\"1000\"/><preset _No_=\"1001\" _Deleted_=\"1\"/>"
                 "<preset _No_=\"1002\"/></presets></Quillon>");
    auto u = makeFacade();
    EXPECT_EQ (u->getParamManager().getFreeUserPreset (configName), firstUserSlot + 1);

    juce::String all = "<Quillon><presets>";
    for (int k = 0; k < productUserSlotCount; ++k)
        all << "<preset _No_=\"" << (1000 + k) << "\"/>";
    writeConfig (all + "</presets></Quillon>");
    EXPECT_EQ (u->getParamManager().getFreeUserPreset (configName), -1);
}

TEST_F (UberParamManagerTest, SavedDefaultIsTheStartStateOfANewInstance)
{
    {
        auto u = makeFacade();
        auto& m = u->getParamManager();
        m[depth]->setLogicalValue (7.5, false);
        m[recover]->setLogicalValue (150.0, false);
        ASSERT_TRUE (m.saveCurrentPresetAsDefault (configName));
        EXPECT_NE (storedPreset (*readConfig(), 1), nullptr);
    }
    {
        auto u = makeFacade();
        auto& m = u->getParamManager();
        EXPECT_DOUBLE_EQ (m[depth]->getLogicalValue(), 7.5);
        EXPECT_DOUBLE_EQ (m[depth]->getDefaultValue(), 7.5);
        EXPECT_DOUBLE_EQ (m[recover]->getDefaultValue(), 150.0);
        EXPECT_FALSE (m.isEmptyUserPreset (0));

        m.revertDefaultPresetFromUI (configName);
        EXPECT_TRUE (storedPreset (*readConfig(), 1)->getBoolAttribute ("_Deleted_"));
        EXPECT_DOUBLE_EQ (m[depth]->getLogicalValue(), 5.0);
        EXPECT_DOUBLE_EQ (m[recover]->getLogicalValue(), 100.0);
    }
    auto u = makeFacade();
    EXPECT_DOUBLE_EQ (u->getParamManager()[depth]->getLogicalValue(), 5.0);
}

TEST_F (UberParamManagerTest, SaveAsNewPresetKeepsAStoredDefault)
{
    {
        auto u = makeFacade();
        u->getParamManager()[depth]->setLogicalValue (7.5, false);
        ASSERT_TRUE (u->getParamManager().saveCurrentPresetAsDefault (configName));
    }
    auto u = makeFacade();
    auto& m = u->getParamManager();
    m[tilt]->setLogicalValue (1.0, false);
    ASSERT_TRUE (m.saveCurrentPresetAs (configName, firstUserSlot, "Mine"));

    EXPECT_FALSE (m.isEmptyUserPreset (0)); // "Revert Default" is still offered
    m.setCurrentPreset (0, true);
    EXPECT_DOUBLE_EQ (m[depth]->getLogicalValue(), 7.5);
    EXPECT_DOUBLE_EQ (m[tilt]->getLogicalValue(), 0.0);
    EXPECT_DOUBLE_EQ (m[depth]->getDefaultValue(), 7.5);
}

TEST_F (UberParamManagerTest, ResetToOriginalStateOfAUserPresetReloadsItsStoredValues)
{
    auto u = makeFacade();
    auto& m = u->getParamManager();
    m[tilt]->setLogicalValue (-3.0, false);
    ASSERT_TRUE (m.saveCurrentPresetAs (configName, firstUserSlot, "Mine"));
    m[tilt]->setLogicalValue (5.0, false);
    m.loadCurrentPreset (configName);
    EXPECT_DOUBLE_EQ (m[tilt]->getLogicalValue(), -3.0);
    EXPECT_FALSE (m.isEmptyUserPreset (firstUserSlot));
    EXPECT_EQ (m.getPresetName (firstUserSlot), "Mine");

    m.setCurrentPreset (firstUserSlot + 1, false); // empty: nothing stored, committed values
    m[tilt]->setLogicalValue (5.0, false);
    m.loadCurrentPreset (configName);
    EXPECT_DOUBLE_EQ (m[tilt]->getLogicalValue(), 0.0);
}

TEST_F (UberParamManagerTest, PresetWrittenInTheSecondOfTheCacheLoadSurvivesTheNextSettingsWrite)
{
    auto u = makeFacade();
    ASSERT_TRUE (u->setConfigValue ("theme", "selected", "Dark"));
    juce::String value;
    u->getConfigValue ("theme", "selected", value);
    u->setConfigValue ("theme", "selected", "Light"); // the cache now matches this second's file

    for (int i = 0; i < 3; ++i)
    {
        auto& m = u->getParamManager();
        ASSERT_TRUE (m.saveCurrentPresetAs (configName, firstUserSlot + i, "P" + juce::String (i)));
        ASSERT_TRUE (u->setConfigValue ("theme", "selected", "T" + juce::String (i)));
        auto root = readConfig();
        for (int k = 0; k <= i; ++k)
            EXPECT_NE (storedPreset (*root, 1000 + k), nullptr) << i << " " << k;
    }
}

// Another process saves a preset within the second (and clock tick) this one loaded the file: its
// replacement of the file is seen, so the next setting stored keeps the preset.
TEST_F (UberParamManagerTest, APresetSavedByAnotherWriterInTheSecondOfTheLoadSurvivesTheNextSettingsWrite)
{
    auto u = makeFacade();
    ASSERT_TRUE (u->setConfigValue ("theme", "selected", "Dark"));
    u->syncConfigValues(); // the cache holds this file
    u->isConfigModified (true, true);
    EXPECT_FALSE (u->isConfigModified (false, false));
    struct stat seen;
    ASSERT_EQ (::stat (configFile().getFullPathName().toRawUTF8(), &seen), 0);

    // The other writer's save: a new file renamed over it, with the modification time seen.
    auto theirs = readConfig();
    auto* preset = theirs->createNewChildElement ("presets")->createNewChildElement ("preset");
    preset->setAttribute ("_No_", 1001);
    preset->setAttribute ("_Name_", "Theirs");
    const auto written = configFile().getSiblingFile ("theirs.tmp");
    ASSERT_TRUE (theirs->writeTo (written));
    const struct timespec times[2] = {{0, UTIME_OMIT}, seen.st_mtim};
    ASSERT_EQ (::utimensat (AT_FDCWD, written.getFullPathName().toRawUTF8(), times, 0), 0);
    ASSERT_EQ (::rename (written.getFullPathName().toRawUTF8(), configFile().getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (u->isConfigModified (false, false));
    ASSERT_TRUE (u->setConfigValue ("theme", "selected", "Light"));
    auto root = readConfig();
    ASSERT_NE (root, nullptr);
    auto* kept = storedPreset (*root, 1001);
    ASSERT_NE (kept, nullptr) << "the other writer's preset";
    EXPECT_EQ (kept->getStringAttribute ("_Name_"), "Theirs");
    EXPECT_EQ (root->getChildByName ("theme")->getStringAttribute ("selected"), "Light");
}

TEST_F (UberParamManagerTest, TwoInstancesOnTwoThreadsShareOneFile)
{
    auto a = makeFacade();
    auto b = makeFacade();
    constexpr int rounds = 10;

    std::thread settings (
        [&]
        {
            for (int i = 0; i < 4 * rounds; ++i)
                a->setConfigValue ("theme", "selected", "T" + juce::String (i));
        });
    std::thread presets (
        [&]
        {
            for (int i = 0; i < rounds; ++i)
            {
                // In the facade's order: the settings lock before the others.
                const SettingsFileLock settingsLock;
                const juce::ScopedLock instance (b->getLock());
                const juce::ScopedLock files (UberParamManager::file_guard);
                auto& m = b->getParamManager();
                m.saveCurrentPresetAs (configName, m.getFreeUserPreset (configName), "P" + juce::String (i));
            }
        });
    settings.join();
    presets.join();

    auto root = readConfig();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("theme")->getStringAttribute ("selected"), "T" + juce::String (4 * rounds - 1));
    for (int k = 0; k < rounds; ++k)
    {
        auto* e = storedPreset (*root, 1000 + k);
        ASSERT_NE (e, nullptr) << k;
        EXPECT_EQ (e->getStringAttribute ("_Name_"), "P" + juce::String (k));
    }
}

TEST_F (UberParamManagerTest, FileHelpersReadAndWriteByName)
{
    juce::String value = "untouched";
    EXPECT_FALSE (ParamManager::getConfigValue_slow ("other.conf", "s", "k", value));
    EXPECT_TRUE (ParamManager::setConfigValue_slow ("other.conf", "s", "k", "v"));
    EXPECT_TRUE (ParamManager::getConfigValue_slow ("other.conf", "s", "k", value));
    EXPECT_EQ (value, "v");
    EXPECT_TRUE (ParamManager::getConfigValue_slow ("other.conf", "s", "missing", "k", value));
    EXPECT_FALSE (ParamManager::setConfigValue_slow ("other.conf", "bad name", "k", "v"));
    EXPECT_TRUE (ParamManager::getConfigValueByHash_slow ("other.conf", juce::String ("s").hashCode(),
                                                          juce::String ("k").hashCode(), value));
    EXPECT_FALSE (ParamManager::getConfigValueByHash_slow ("other.conf", juce::String ("s").hashCode(),
                                                           juce::String ("x").hashCode(), value));

    GlobalParamList global (1);
    global.addParameter (0, new DiscreteParameter ("sliderMode", "", "", 0, 1, 0, "velocity|linear", 0));
    global.commit();
    global.setConfigFileName ("global.conf");
    EXPECT_TRUE (global.setConfigValue ("updates", "last", "123"));
    EXPECT_TRUE (global.getConfigValue ("updates", "last", value));
    EXPECT_EQ (value, "123");
    EXPECT_TRUE (global.saveConfig()); // keeps the section
    EXPECT_TRUE (global.getConfigValue ("updates", "last", value));

    auto u = makeFacade();
    ASSERT_TRUE (u->setConfigValue ("theme", "selected", "Dark"));
    EXPECT_TRUE (
        u->getConfigValueByHash (juce::String ("theme").hashCode(), juce::String ("selected").hashCode(), value));
    EXPECT_EQ (value, "Dark");
}

TEST_F (UberParamManagerTest, SnapDumpWritesMissingEntriesOnly)
{
    writeConfig ("<Quillon><snap tilt=\"-12,0,12\"/></Quillon>");
    auto u = makeFacade();
    const int before = UberParamManager::getConfigRevision();
    u->dumpSnapValues (false);
    EXPECT_GT (UberParamManager::getConfigRevision(), before);

    auto root = readConfig();
    auto* snap = root->getChildByName ("snap");
    ASSERT_NE (snap, nullptr);
    EXPECT_EQ (snap->getStringAttribute ("tilt"), "-12,0,12");
    EXPECT_EQ (snap->getStringAttribute ("depth"), u->getParamManager()[depth]->getSnapValues());
    EXPECT_FALSE (snap->hasAttribute ("active")); // a switch has no snap values

    u->dumpSnapValues (true);
    EXPECT_EQ (readConfig()->getChildByName ("snap")->getStringAttribute ("tilt"),
               u->getParamManager()[tilt]->getSnapValues());
}

TEST_F (UberParamManagerTest, FirstBandSnapValuesReachEveryBandOfItsTemplate)
{
    auto* m = new ParamManager (3, 2, 1);
    m->addParameter (2, new Parameter ("mix", "Mix", "%", 0, 100, 50, 0, "", 0));
    m->registerBandsParameterAndParameter (
        5, new BandsParamList::Param (new Parameter ("gain", "Gain", "dB", -12, 12, 0, 1, "", 0), 0, {0, 1}), {}, {});
    m->commit();
    m->setFactoryDefaults (nullptr);
    UberParamManager u (m, configName);
    u.getParamManager().addDynamicBand();

    u.setSnapValues (10005, "-12,0,12", true);
    const auto snap = u.getParamManager()[0]->getSnapValues();
    EXPECT_EQ (u.getParamManager()[1]->getSnapValues(), snap);
    EXPECT_EQ (u.getParamManager()[10205]->getSnapValues(), snap);
    EXPECT_NE (u.getParamManager()[2]->getSnapValues(), snap);

    u.setSnapValues (1, "-12,-6,12", false); // a later band changes only itself
    EXPECT_EQ (u.getParamManager()[0]->getSnapValues(), snap);
}

TEST_F (UberParamManagerTest, ASaveCutShortByAFullDiskFailsAndKeepsTheEarlierFile)
{
    for (const auto& c : saveCases())
    {
        // What the save writes with room enough; the file is smaller than the stream's buffer,
        // so the whole of it goes in the stream's last write.
        juce::int64 size = 0;
        std::map<juce::String, std::string> saved;
        {
            reset();
            SavedSettings s;
            const auto result = c.save (s);
            ASSERT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();
            size = configFile().getSiblingFile (c.file).getSize();
            saved = settingsFiles();
        }
        for (const juce::int64 shortfall : {10, 40})
        {
            reset();
            SavedSettings s;
            const auto before = settingsFiles();
            {
                FileSizeLimit limit ((rlim_t) (size - shortfall));
                ASSERT_TRUE (limit.ok);
                const auto result = c.save (s);
                EXPECT_TRUE (result.failed()) << c.what << ", " << shortfall << " bytes short";
                // The reason reaches the caller, which tells the user.
                EXPECT_EQ (result.getErrorMessage(), "File too large") << c.what;
            }
            EXPECT_EQ (settingsFiles(), before)
                << c.what << ", " << shortfall << " bytes short: the earlier files, and nothing else";
            EXPECT_FALSE (s.global.isFileUnreadable()) << c.what << ": no message about the file";
        }

        for (const auto& r : refusedRenames)
        {
            reset();
            SavedSettings s;
            const auto before = settingsFiles();
            const auto label = juce::String (c.what) + ", " + r.describe();
            {
                RenameFailure failure (configFile().getSiblingFile (c.file), r.error,
                                       r.thenFullDisk ? std::optional<rlim_t> (size - 40) : std::nullopt);
                if (r.replaced)
                {
                    EXPECT_TRUE (c.save (s)) << label;
                }
                else
                {
                    const auto result = c.save (s);
                    EXPECT_TRUE (result.failed()) << label;
                    // The rename's own reason, for the user.
                    EXPECT_EQ (result.getErrorMessage(), juce::String (std::strerror (r.error))) << label;
                }
                EXPECT_EQ (failure.attempts(), r.replaced ? 2 : 1) << label;
            }
            EXPECT_EQ (settingsFiles(), r.replaced ? saved : before)
                << label << (r.replaced ? ": the new file whole" : ": the earlier files, and nothing else");
        }
    }
}

// A file of the largest size readers take is read; a save that makes it larger would leave one that
// every later read refuses, so that save fails with the reason and the file stays byte for byte.
TEST_F (UberParamManagerTest, ASaveThatWouldMakeAFileLargerThanReadersTakeFailsAndKeepsIt)
{
    // The file holds neither the setting nor the shared setting, so saving either adds to it.
    const auto prepare = [] (const juce::File& target, std::optional<size_t> bytes)
    {
        auto root = juce::parseXML (target);
        ASSERT_NE (root, nullptr);
        root->deleteAllChildElementsWithTagName ("theme");
        root->deleteAllChildElementsWithTagName ("mouseSensitivity");
        juce::MemoryOutputStream text;
        (bytes ? *paddedSettings (*root, *bytes) : *root).writeTo (text, ParamList::WRITE_TO_FILE_PARAMS);
        ASSERT_TRUE (target.replaceWithData (text.getData(), text.getDataSize()));
    };
    int refused = 0;
    for (const auto& c : saveCases())
    {
        const auto target = configFile().getSiblingFile (c.file);
        juce::int64 growth = 0;
        {
            reset();
            SavedSettings s;
            prepare (target, std::nullopt);
            const auto before = target.getSize();
            ASSERT_TRUE (c.save (s)) << c.what;
            growth = target.getSize() - before;
        }

        reset();
        SavedSettings s;
        prepare (target, SettingsFileContent::maxBytes);
        ASSERT_EQ ((size_t) target.getSize(), SettingsFileContent::maxBytes);
        const auto before = settingsFiles();
        const auto saved = c.save (s);
        if (growth > 0)
        {
            ++refused;
            EXPECT_EQ (saved.getErrorMessage(), "The file \"" + target.getFullPathName() + "\" would be larger than " +
                                                    juce::String ((juce::uint64) SettingsFileContent::maxBytes) +
                                                    " bytes, more than can be read back, so it was kept as it is")
                << c.what;
            EXPECT_TRUE (settingsFiles() == before) << c.what << ": the files as they were, and nothing else";
        }
        else
        {
            EXPECT_TRUE (saved) << c.what << ": " << saved.getErrorMessage();
            EXPECT_LE ((size_t) target.getSize(), SettingsFileContent::maxBytes) << c.what;
        }
    }
    EXPECT_GE (refused, 6) << "saves that add to the file";
}

// A settings file that exists but cannot be opened or read is kept byte for byte by every save
// that reads it, and the save says why, for the user to be told.
TEST_F (UberParamManagerTest, ASaveIntoAFileThatCannotBeReadFailsWithTheReasonAndKeepsTheFile)
{
    const auto user = unprivilegedUser();
    if (! user)
        GTEST_SKIP() << "no user \"nobody\" to run as";
    for (const auto& c : saveCases())
    {
        if (! c.readsTheFile)
            continue;
        for (const int error : {EACCES, EIO})
        {
            const juce::String reason (std::strerror (error));
            const auto label = juce::String (c.what) + ", " + reason;
            reset();
            const auto target = configFile().getSiblingFile (c.file);
            const auto path = target.getFullPathName().toStdString();
            std::map<juce::String, std::string> before;
            struct stat was;
            juce::StringArray said;
            {
                SavedSettings s;
                // As in a process started after the file became unreadable: nothing of it cached.
                UberParamManager::cleanupLastInstance();
                before = settingsFiles();
                FolderHandedTo handed (target.getParentDirectory(), *user);
                ASSERT_TRUE (handed.ok);
                if (error == EACCES)
                {
                    ASSERT_EQ (::chmod (path.c_str(), ::geteuid() == 0 ? 0600 : 0), 0);
                }
                ASSERT_EQ (::stat (path.c_str(), &was), 0);

                const auto save = [&]
                {
                    const auto saved = c.save (s);
                    return juce::StringArray{saved.wasOk() ? "saved" : saved.getErrorMessage()};
                };
                if (error == EACCES)
                {
                    said = runUnprivileged (*user, save);
                }
                else
                {
                    ReadFailure failing (target, EIO);
                    said = save();
                }
            }
            EXPECT_EQ (said.joinIntoString ("\n"), "The file \"" + target.getFullPathName() + "\" cannot be read (" +
                                                       reason + "), so it was kept as it is")
                << label;
            struct stat is;
            ASSERT_EQ (::stat (path.c_str(), &is), 0);
            EXPECT_EQ (is.st_ino, was.st_ino) << label << ": not replaced";
            EXPECT_EQ (is.st_uid, was.st_uid) << label;
            EXPECT_EQ (is.st_mode, was.st_mode) << label;
            ::chmod (path.c_str(), 0644);
            EXPECT_EQ (settingsFiles(), before) << label << ": the earlier files, and nothing else";
        }
    }
}

//==============================================================================
// Several processes of the product (two hosts, or a host running each plug-in apart) share the
// settings file: what one of them saved must survive the others' saves.

namespace
{
constexpr int raceRounds = 60;

/** The user slot process `process` saves its round's preset into: two slots per process. */
int raceSlot (int process, int round)
{
    return firstUserSlot + 2 * process + round % 2;
}

juce::String raceKey (int process, int round)
{
    return "p" + juce::String (process) + "_" + juce::String (round);
}

juce::String racePresetName (int process, int round)
{
    return "p" + juce::String (process) + "r" + juce::String (round);
}

/** One instance of its own process storing a distinct setting and saving a preset into one of
    its two user slots every round; the failures it was told of. */
juce::StringArray saveEveryRound (int process)
{
    UberParamManager::cleanupLastInstance(); // nothing of the forking process's cache
    auto facade = makeFacade();
    juce::StringArray failures;
    for (int round = 0; round < raceRounds; ++round)
    {
        if (const auto stored = facade->setConfigValue ("race", raceKey (process, round), juce::String (round));
            stored.failed())
            failures.add (stored.getErrorMessage());
        if (const auto saved = facade->saveCurrentFactoryPresetAsUserFromUI (raceSlot (process, round),
                                                                             racePresetName (process, round));
            saved.failed())
            failures.add (saved.getErrorMessage());
    }
    return failures;
}
} // namespace

TEST_F (UberParamManagerTest, TwoProcessesSavingSettingsAndPresetsAtOnceLoseNothing)
{
    const auto outcomes = runInChildProcesses ({[] { return saveEveryRound (0); }, [] { return saveEveryRound (1); }});
    for (const auto& outcome : outcomes)
    {
        EXPECT_TRUE (outcome.finished);
        EXPECT_EQ (outcome.lines.joinIntoString ("|"), "") << "every save said it was saved";
    }

    auto root = readConfig();
    ASSERT_NE (root, nullptr);
    juce::StringArray lost;
    for (int process = 0; process < 2; ++process)
    {
        for (int round = 0; round < raceRounds; ++round)
        {
            const auto* race = root->getChildByName ("race");
            if (race == nullptr || race->getStringAttribute (raceKey (process, round)) != juce::String (round))
                lost.add ("setting " + raceKey (process, round));
        }
        for (const int lastRound : {raceRounds - 2, raceRounds - 1})
        {
            const auto* preset = storedPreset (*root, 1000 + raceSlot (process, lastRound) - firstUserSlot);
            if (preset == nullptr || preset->getStringAttribute ("_Name_") != racePresetName (process, lastRound) ||
                preset->getBoolAttribute ("_Deleted_"))
                lost.add ("preset " + racePresetName (process, lastRound));
        }
    }
    EXPECT_TRUE (lost.isEmpty()) << lost.size() << " of " << 2 * (raceRounds + 2)
                                 << " lost: " << lost.joinIntoString (", ");
}

namespace
{
/** One instance of its own process creating a new user preset every round, as the editor's
    "Save As New" does; the failures it was told of. */
juce::StringArray createEveryRound (int process, int rounds)
{
    UberParamManager::cleanupLastInstance();
    auto facade = makeFacade();
    juce::StringArray failures;
    for (int round = 0; round < rounds; ++round)
        if (const auto saved = facade->createUserPresetFromUI (racePresetName (process, round)); saved.failed())
            failures.add (saved.getErrorMessage());
    return failures;
}
} // namespace

TEST_F (UberParamManagerTest, TwoProcessesCreatingPresetsAtOnceKeepEveryOneInASlotOfItsOwn)
{
    constexpr int rounds = productUserSlotCount / 2;
    const auto outcomes = runInChildProcesses (
        {[] { return createEveryRound (0, rounds); }, [] { return createEveryRound (1, rounds); }});
    for (const auto& outcome : outcomes)
    {
        EXPECT_TRUE (outcome.finished);
        EXPECT_EQ (outcome.lines.joinIntoString ("|"), "") << "every save said it was saved";
    }

    auto root = readConfig();
    ASSERT_NE (root, nullptr);
    std::map<juce::String, int> slotOf;
    for (auto* e : root->getChildByName ("presets")->getChildWithTagNameIterator ("preset"))
        if (! e->getBoolAttribute ("_Deleted_"))
            slotOf[e->getStringAttribute ("_Name_")] = e->getIntAttribute ("_No_");
    juce::StringArray lost;
    std::set<int> slots;
    for (int process = 0; process < 2; ++process)
        for (int round = 0; round < rounds; ++round)
            if (const auto found = slotOf.find (racePresetName (process, round)); found != slotOf.end())
                slots.insert (found->second);
            else
                lost.add (racePresetName (process, round));
    EXPECT_TRUE (lost.isEmpty()) << lost.size() << " of " << 2 * rounds << " lost: " << lost.joinIntoString (", ");
    EXPECT_EQ (slots.size(), slotOf.size()) << "one slot each";

    // Every slot taken: the next one is refused, and nothing is replaced.
    const auto full = configFile().loadFileAsString();
    const auto refused = makeFacade()->createUserPresetFromUI ("One too many");
    EXPECT_EQ (refused.getErrorMessage(), "every user preset slot is in use");
    EXPECT_EQ (configFile().loadFileAsString(), full);
}

namespace
{
/** What another process did to the user preset "Mine" of the first user slot while instance A
    had it current and edited. */
struct ElsewhereCase
{
    const char* what;
    /** Whether the change was made. */
    std::function<bool()> change;
    /** The stored "Other" (Tilt -3), which must stay as it is. */
    bool storesOther = false;
    /** Whether A's overwrite of "Mine" may still go on: the slot still holds a "Mine". */
    bool mayOverwrite = false;
};

void setTilt (UberParamManager& facade, double value)
{
    facade.changeParameterFromUI (tilt, facade.getParamManager()[tilt]->logicalToNormalized (value));
}

bool deleteMine (UberParamManager& facade)
{
    facade.selectPresetFromUI (firstUserSlot);
    return facade.getCurrentPresetName() == "Mine" && facade.deleteCurrentUserPreset().wasOk();
}

const std::vector<ElsewhereCase>& elsewhereCases()
{
    static const std::vector<ElsewhereCase> cases = {
        {"deleted \"Mine\"", [] { return deleteMine (*makeFacade()); }},
        {"deleted all local data", [] { return configFile().getParentDirectory().deleteRecursively(); }},
        {"deleted \"Mine\" and stored \"Other\" in its slot",
         []
         {
             auto facade = makeFacade();
             if (! deleteMine (*facade))
                 return false;
             setTilt (*facade, -3.0);
             return facade->createUserPresetFromUI ("Other").wasOk();
         },
         true},
        {"stored its own \"Mine\" over it",
         []
         {
             auto facade = makeFacade();
             facade->selectPresetFromUI (firstUserSlot);
             setTilt (*facade, 1.0);
             return facade->saveCurrentUserPresetFromUI().wasOk();
         },
         false, true},
    };
    return cases;
}

/** A fresh instance A with "Mine" stored in the first user slot, current, and edited to Tilt 7.5;
    then the case's change made in another process. */
std::unique_ptr<UberParamManager> mineEditedThenChangedElsewhere (const ElsewhereCase& c)
{
    SettingsFolderTest::reset();
    auto a = makeFacade();
    EXPECT_TRUE (a->createUserPresetFromUI ("Mine"));
    EXPECT_EQ (a->getParamManager().getCurrentPreset(), firstUserSlot);
    setTilt (*a, 7.5);
    const auto other = runInChildProcesses ({[&c]
                                             {
                                                 UberParamManager::cleanupLastInstance();
                                                 return juce::StringArray (c.change() ? "done" : "failed");
                                             }});
    EXPECT_EQ (other[0].lines.joinIntoString ("|"), "done");
    return a;
}

/** The undeleted stored presets by name, with their Tilt text. */
std::map<juce::String, juce::String> storedTilts()
{
    std::map<juce::String, juce::String> tilts;
    if (auto root = readConfig())
        if (auto* presets = root->getChildByName ("presets"))
            for (auto* e : presets->getChildWithTagNameIterator ("preset"))
                if (! e->getBoolAttribute ("_Deleted_"))
                    tilts[e->getStringAttribute ("_Name_")] = e->getStringAttribute ("tilt");
    return tilts;
}
} // namespace

// A's save as a new preset writes its live values under the typed name, whatever became of the
// slot it takes, and leaves the sound as it is.
TEST_F (UberParamManagerTest, ANewPresetSavedAfterAnotherProcessChangedTheCurrentOneKeepsTheLiveValues)
{
    for (const auto& c : elsewhereCases())
    {
        SCOPED_TRACE (c.what);
        auto a = mineEditedThenChangedElsewhere (c);
        ASSERT_TRUE (a->createUserPresetFromUI ("Mine v2"));

        EXPECT_DOUBLE_EQ (a->getParamManager()[tilt]->getLogicalValue(), 7.5);
        EXPECT_EQ (a->getCurrentPresetName(), "Mine v2");
        const auto stored = storedTilts();
        EXPECT_EQ (stored.count ("Mine v2") ? stored.at ("Mine v2") : "(none)", "7.5");
        EXPECT_EQ (stored.count ("Other") ? stored.at ("Other") : "(none)", c.storesOther ? "-3.0" : "(none)");
        EXPECT_EQ (stored.count ("USER001"), 0u);
    }
}

// A's overwrite of "Mine", under its name or a new one, writes only while the slot still holds
// a "Mine"; otherwise it replaces nothing and says why.
TEST_F (UberParamManagerTest, AnOverwriteOfAPresetAnotherProcessDeletedOrReplacedWritesNothing)
{
    for (const auto& c : elsewhereCases())
        for (const juce::String newName : {"", "Mine renamed"})
        {
            SCOPED_TRACE (juce::String (c.what) + (newName.isEmpty() ? "" : ", renamed"));
            auto a = mineEditedThenChangedElsewhere (c);
            const auto before = settingsFiles();
            if (newName.isNotEmpty())
                a->renameCurrentPresetFromUI (newName);
            const auto saved = a->saveCurrentUserPresetFromUI();

            if (c.mayOverwrite)
            {
                EXPECT_TRUE (saved) << saved.getErrorMessage();
                const auto stored = storedTilts();
                const auto name = newName.isEmpty() ? "Mine" : newName;
                EXPECT_EQ (stored.count (name) ? stored.at (name) : "(none)", "7.5");
                continue;
            }
            EXPECT_EQ (saved.getErrorMessage(),
                       "another instance changed or deleted it since it was loaded here, so it was kept as it is; "
                       "save the settings as a new user preset to keep them");
            EXPECT_EQ (settingsFiles(), before) << "nothing replaced";
            EXPECT_DOUBLE_EQ (a->getParamManager()[tilt]->getLogicalValue(), 7.5);
        }
}

// Instance A loaded "light"; another process stored "dark" since; A stores "light" again: the cache
// still says "light", and yet the file must be written.
TEST_F (UberParamManagerTest, AValueTheCacheHoldsIsWrittenWhenAnotherProcessStoredAnotherSince)
{
    writeConfig ("<Quillon><theme selected=\"light\"/></Quillon>");
    auto a = makeFacade();
    juce::String value;
    ASSERT_TRUE (a->getConfigValue ("theme", "selected", value));
    ASSERT_EQ (value, "light");

    const auto other = runInChildProcesses ({[]
                                             {
                                                 UberParamManager::cleanupLastInstance();
                                                 const auto stored =
                                                     makeFacade()->setConfigValue ("theme", "selected", "dark");
                                                 return juce::StringArray (stored.wasOk() ? "saved" : "not saved");
                                             }});
    ASSERT_EQ (other[0].lines.joinIntoString ("|"), "saved");
    ASSERT_EQ (readConfig()->getChildByName ("theme")->getStringAttribute ("selected"), "dark");

    EXPECT_TRUE (a->setConfigValue ("theme", "selected", "light"));
    EXPECT_EQ (readConfig()->getChildByName ("theme")->getStringAttribute ("selected"), "light");
    EXPECT_TRUE (a->getConfigValue ("theme", "selected", value));
    EXPECT_EQ (value, "light");
}

// Another process replaced the file since instance A loaded it, and the replacement carries the
// stamp A loaded (a freed inode handed out again, a coarse clock): every write of A still reads
// the file under the lock, so the other's entries are kept and a value the cache holds is written.
TEST_F (UberParamManagerTest, AWriteReadsTheFileUnderTheLockWhenItsStampCannotTellAReplacement)
{
    struct Case
    {
        const char* what;
        std::function<juce::Result (UberParamManager&)> write;
        std::function<void (const juce::XmlElement&)> check;
    };
    const Case cases[] = {
        {"another value", [] (UberParamManager& a) { return a.setConfigValue ("delta", "include_recover", "1"); },
         [] (const juce::XmlElement& root)
         {
             EXPECT_EQ (root.getChildByName ("delta")->getStringAttribute ("include_recover"), "1");
             EXPECT_EQ (root.getChildByName ("theme")->getStringAttribute ("selected"), "dark");
         }},
        {"the value the cache holds",
         [] (UberParamManager& a) { return a.setConfigValue ("theme", "selected", "light"); },
         [] (const juce::XmlElement& root)
         { EXPECT_EQ (root.getChildByName ("theme")->getStringAttribute ("selected"), "light"); }},
        {"the snap values", [] (UberParamManager& a) { return a.dumpSnapValues (true); },
         [] (const juce::XmlElement& root)
         {
             EXPECT_NE (root.getChildByName ("snap"), nullptr);
             EXPECT_EQ (root.getChildByName ("theme")->getStringAttribute ("selected"), "dark");
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reset();
        writeConfig ("<Quillon><theme selected=\"light\"/></Quillon>");
        auto a = makeFacade();
        juce::String value;
        ASSERT_TRUE (a->getConfigValue ("theme", "selected", value));
        ASSERT_EQ (value, "light");
        {
            const FrozenStat unseen (configFile());
            ASSERT_TRUE (ParamList::writeSettingsFile (
                *juce::parseXML ("<Quillon><theme selected=\"dark\"/><other key=\"kept\"/></Quillon>"), configFile()));

            const auto written = c.write (*a);
            EXPECT_TRUE (written) << written.getErrorMessage();
        }
        const auto root = readConfig();
        ASSERT_NE (root, nullptr);
        const auto* other = root->getChildByName ("other");
        EXPECT_TRUE (other != nullptr && other->getStringAttribute ("key") == "kept") << "the other process's entry";
        c.check (*root);
    }
}

// A settings file made by hand, or taken from elsewhere, that would crash or hang the parser is one
// that cannot be read: every save refuses it with the reason and keeps it byte for byte.
TEST_F (UberParamManagerTest, ASettingsFileThatWouldCrashOrHangTheParserIsKeptAndSavesSayWhy)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (saveIntoHostileFiles()), testing::ExitedWithCode (0), "clean");
}

namespace
{
/** What stands at a path: its kind, inode and size, a file's bytes (as a hash), a link's target. */
std::string standing (const juce::File& f)
{
    const auto path = f.getFullPathName().toStdString();
    struct stat st;
    if (::lstat (path.c_str(), &st) != 0)
        return "nothing";
    auto s = std::to_string (st.st_mode) + " inode " + std::to_string (st.st_ino) + ", " + std::to_string (st.st_size) +
             " bytes";
    if (S_ISREG (st.st_mode))
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        s += ", hash " + std::to_string (std::hash<std::string_view>{}(
                             std::string_view ((const char*) bytes.getData(), bytes.getSize())));
    }
    if (S_ISLNK (st.st_mode))
        s += " -> " + f.getLinkedTarget().getFullPathName().toStdString();
    return s;
}

/** What a reader or writer of a settings file makes of it, from what an editor finds. */
struct SettingsAccess
{
    juce::String what;
    const char* file;
    std::function<juce::String (SavedSettings&)> run;
    /** What run gives when the file is refused; empty for the save's refusal. */
    juce::String whenRefused;
};

juce::String globalListState (const GlobalParamList& list)
{
    return list.isFileUnreadable() ? "unreadable" : "read, sensitivity " + list[0]->getValueText();
}

std::vector<SettingsAccess> settingsAccesses()
{
    std::vector<SettingsAccess> all = {
        {"the shared settings loaded at start", "global.conf",
         [] (SavedSettings&)
         {
             GlobalParamList list{1};
             list.addParameter (0, new DiscreteParameter ("mouseSensitivity", "", "", 1, 200, 100, "", 0));
             list.commit();
             list.setConfigFileName ("global.conf");
             return globalListState (list);
         },
         "unreadable"},
        {"the shared settings' idle check", "global.conf",
         [] (SavedSettings& s)
         {
             s.global.setClock ([] { return (juce::int64) 1 << 40; });
             s.global.idleCheck();
             return globalListState (s.global);
         },
         "unreadable"},
        {"a new instance reading a setting", configName,
         [] (SavedSettings&)
         {
             auto facade = makeFacade();
             juce::String theme = "none";
             facade->getConfigValue ("theme", "selected", theme);
             return theme;
         },
         "none"},
    };
    for (const auto& c : saveCases())
        if (c.readsTheFile)
            all.push_back ({c.what,
                            c.file,
                            [save = c.save] (SavedSettings& s)
                            {
                                const auto saved = save (s);
                                return saved.wasOk() ? juce::String ("saved") : saved.getErrorMessage();
                            },
                            {}});
    return all;
}
} // namespace

// What stands at a settings file's path and is no file to read: each reader and writer returns at
// once (none waits on a FIFO or reads a device without end), refuses it with the reason, and
// leaves it exactly as it was (none takes it for a missing file and writes in its place).
TEST_F (UberParamManagerTest, WhatIsNoReadableFileIsRefusedAndKeptByEveryReaderAndWriter)
{
    enum class Put
    {
        fifo,
        deviceLink,
        folder,
        oversized,
        failingOpen,
    };
    struct Standing
    {
        const char* what;
        Put put;
        juce::String reason;
        int error = 0;
    };
    const Standing cases[] = {
        {"a folder", Put::folder, "not a regular file"},
        {"a file too large", Put::oversized, "larger than " + juce::String (SettingsFileContent::maxBytes) + " bytes"},
        {"a file whose open fails with EIO", Put::failingOpen, std::strerror (EIO), EIO},
        {"a file whose open fails with ESTALE", Put::failingOpen, std::strerror (ESTALE), ESTALE},
        {"a FIFO", Put::fifo, "not a regular file"},
        // Last: a reader without a bound throws once memory runs out, which ends the test.
        {"a link to /dev/zero", Put::deviceLink, "not a regular file"},
    };
    for (const auto& c : cases)
        for (const auto& a : settingsAccesses())
        {
            const auto label = a.what + ", " + c.what;
            reset();
            SavedSettings s;
            // As in a process started after the file was put there: nothing of it cached.
            UberParamManager::cleanupLastInstance();
            const auto target = configFile().getSiblingFile (a.file);
            const auto path = target.getFullPathName().toStdString();
            std::optional<FifoInPlace> fifo;
            switch (c.put)
            {
            case Put::fifo:
                ASSERT_TRUE (target.deleteFile());
                fifo.emplace (target);
                ASSERT_TRUE (fifo->ok);
                break;
            case Put::deviceLink:
                ASSERT_TRUE (target.deleteFile());
                ASSERT_EQ (::symlink ("/dev/zero", path.c_str()), 0);
                break;
            case Put::folder:
                ASSERT_TRUE (target.deleteFile());
                ASSERT_TRUE (target.createDirectory());
                break;
            case Put::oversized:
            {
                // Still a document that parses: only its size is wrong.
                juce::FileOutputStream out (target);
                ASSERT_TRUE (out.openedOk());
                out << "<!--";
                out.writeRepeatedByte (' ', SettingsFileContent::maxBytes);
                out << "-->\n";
                break;
            }
            case Put::failingOpen:
                // Written again since the last look, so that a watcher reads it.
                target.setLastModificationTime (target.getLastModificationTime() + juce::RelativeTime::seconds (1));
                break;
            }
            const auto folder = target.getParentDirectory();
            const auto entriesBefore = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
            const auto before = standing (target);

            juce::String said;
            {
                std::optional<OpenFailure> failing;
                if (c.error != 0)
                    failing.emplace (target, c.error);
                said = a.run (s);
            }
            const auto refusal = "The file \"" + target.getFullPathName() + "\" cannot be read (" + c.reason +
                                 "), so it was kept as it is";
            EXPECT_EQ (said, a.whenRefused.isNotEmpty() ? a.whenRefused : refusal) << label;
            EXPECT_EQ (standing (target), before) << label << ": kept as it was";
            EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false), entriesBefore)
                << label << ": nothing written beside it";
            if (fifo)
            {
                EXPECT_FALSE (fifo->blockedAReader()) << label << ": a reader waited in the FIFO";
            }
        }
}

// A write nobody asked for (a default, the version, the refresh rate) while another process holds
// the settings lock: it neither waits nor writes; one the file already holds is done, any other is
// postponed (the instance reads it meanwhile) and written by a retry once the lock is free, over
// what the file holds then.
TEST_F (UberParamManagerTest, AWriteNobodyAskedForNeverWaitsForTheLockAndLandsOnceItIsFree)
{
    using Unasked = UberParamManager::Unasked;
    struct Case
    {
        const char* what;
        const char* stored; // null: the file lacks the key
        Unasked how;
        bool postponed;
        /** What a writer stores into the key after the lock is free and before the retry. */
        std::function<void (UberParamManager& facade)> meanwhile;
        const char* after;
    };
    const auto anotherProcessStores = [] (UberParamManager&)
    { ASSERT_TRUE (ParamManager::setConfigValue_slow (configName, "ui", "key", "theirs")); };
    const auto theUserSaves = [] (UberParamManager& facade)
    { ASSERT_TRUE (facade.setConfigValue ("ui", "key", "picked")); };
    const Case cases[] = {
        {"a value the file holds", "60", Unasked::replace, false, {}, "60"},
        {"another value", "25", Unasked::replace, true, {}, "60"},
        {"a default where the file holds a value", "25", Unasked::whereUnset, false, {}, "25"},
        {"a default where the file holds none", nullptr, Unasked::whereUnset, true, {}, "60"},
        {"a default where the file holds an empty value", "", Unasked::whereUnset, true, {}, "60"},
        {"a default that another process stored meanwhile", nullptr, Unasked::whereUnset, true, anotherProcessStores,
         "theirs"},
        {"a value the user saved meanwhile", "25", Unasked::replace, true, theUserSaves, "picked"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reset();
        // Before the facade, whose callback counts in it.
        int told = 0;
        auto facade = makeFacade();
        ASSERT_TRUE (facade->setConfigValue ("ui", "other", "kept"));
        if (c.stored != nullptr)
        {
            ASSERT_TRUE (facade->setConfigValue ("ui", "key", c.stored));
        }
        facade->onWritePostponed = [&told] { ++told; };
        {
            const SettingsLockHeldElsewhere held;
            ASSERT_TRUE (held.ok);
            const auto before = configFile().loadFileAsString();
            EXPECT_LT (secondsTaken ([&] { facade->setConfigValueUnasked ("ui", "key", "60", c.how); }),
                       lockWaitRuledOutSeconds)
                << "the lock's wait is " << SettingsFileLock::maxWaitMs << " ms";
            EXPECT_EQ (configFile().loadFileAsString(), before);
            EXPECT_EQ (told, c.postponed ? 1 : 0);
            EXPECT_EQ (facade->hasPostponedWrites(), c.postponed);
            juce::String read;
            EXPECT_TRUE (facade->getConfigValue ("ui", "key", read));
            EXPECT_EQ (read, c.postponed ? "60" : c.stored) << "what the instance reads meanwhile";
            EXPECT_LT (secondsTaken ([&] { EXPECT_EQ (facade->retryPostponedWrites(), c.postponed); }),
                       lockWaitRuledOutSeconds);
            EXPECT_EQ (configFile().loadFileAsString(), before);
        }
        if (c.meanwhile)
            c.meanwhile (*facade);
        EXPECT_FALSE (facade->retryPostponedWrites());
        EXPECT_EQ (productConfOnDisk ("ui", "key"), c.after);
        EXPECT_EQ (productConfOnDisk ("ui", "other"), "kept");
    }
}

// With the lock free, a write nobody asked for is made at once, as any other.
TEST_F (UberParamManagerTest, AWriteNobodyAskedForIsMadeAtOnceWhileTheLockIsFree)
{
    auto facade = makeFacade();
    facade->onWritePostponed = [] { ADD_FAILURE() << "postponed"; };
    facade->setConfigValueUnasked ("ui", "default", "1.0", UberParamManager::Unasked::whereUnset);
    facade->setConfigValueUnasked ("ui", "version", "1.0.4");
    EXPECT_FALSE (facade->hasPostponedWrites());
    EXPECT_EQ (productConfOnDisk ("ui", "default"), "1.0");
    EXPECT_EQ (productConfOnDisk ("ui", "version"), "1.0.4");
    juce::String cached;
    EXPECT_TRUE (facade->getConfigValue ("ui", "version", cached));
    EXPECT_EQ (cached, "1.0.4");
}

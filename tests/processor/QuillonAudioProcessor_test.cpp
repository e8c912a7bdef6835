// The processor base in the test process: the parameter table behind the host parameters,
// what the host wrappers answer, the registry of live instances and their names, and the
// settings files the base binds.

#include "AllocationCounter.h"
#include "ProcessorFixture.h"
#include "SettingsFiles.h"
#include "StoppedLockHolder.h"

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace orvel::test;

namespace
{
// Checks the product processor built on the processor base. It covers the 14 host parameters over
// the parameter table, what their host wrappers report and accept, and factory presets. It also
// covers the registry that names live instances, the shared settings files, the play head wrapper
// and the float-to-double block path. The ProductProcessor fixture owns an OrvelProcessor and
// gives host(i) and store(i), the host wrapper and the store parameter at the same index, so a
// test can act through one and check the other. Tests on SettingsFolderTest build their own
// instances, and the base clears the settings folder and shared configuration before and after
// each, so every instance starts from default files.
struct ProductProcessor : public SettingsFolderTest
{
    ProductProcessor() { processor = std::make_unique<OrvelProcessor>(); }
    ~ProductProcessor() override { processor.reset(); }

    juce::AudioProcessorParameter& host (int index) { return *processor->getParameters()[index]; }
    Parameter& store (int index) { return *processor->getParamManager()[index]; }

    std::unique_ptr<OrvelProcessor> processor;
};
} // namespace

TEST (ParameterTable, NamesTheHostParametersThenTheAlgorithmOnlyEntries)
{
    // The 14 host parameters fill indices 0 to 13; algorithm-only entries such as hostSampleRate
    // and delta_include_recover come after them, beyond count.
    EXPECT_EQ (KXP.count, 14);
    EXPECT_EQ (KXP.active, 0);
    EXPECT_EQ (KXP.bypass_master, 8);
    EXPECT_EQ (KXP.oversampling, 12);
    EXPECT_EQ (KXP.output, 13);
    EXPECT_EQ (KXP.hostSampleRate, 14);
    EXPECT_EQ (KXP.delta_include_recover, 17);
}

TEST_F (ProductProcessor, OffersTheFourteenParametersWithTheirNamesUnitsStepsAndFlags)
{
    struct Row
    {
        const char* internal;
        const char* name;
        const char* unit;
        int steps; // 0: continuous
        bool automatable;
    };
    // One row per host index in table order; 2 steps marks a boolean switch and 0 a continuous
    // value.
    const Row rows[] = {
        {"active", "Active", "", 2, true},
        {"tilt", "Tilt", "dB", 0, true},
        {"crossover", "Crossover", "Hz", 0, true},
        {"depth", "Depth", "", 0, true},
        {"focus_listen", "Focus Listen", "", 3, true},
        {"ch_mode", "Ch Mode", "", 2, false},
        {"ch_link_lr", "Link L/R", "%", 0, true},
        {"ch_weight_ms", "Weight M/S", "%", 0, true},
        {"bypass_master", "Bypass Master", "", 2, true},
        {"recover", "Recover", "%", 0, true},
        {"delta", "Delta", "", 2, true},
        {"sidechain", "Sidechain", "", 2, true},
        {"oversampling", "Quality", "", 4, true},
        {"output", "Output", "dB", 0, true},
    };
    ASSERT_EQ (processor->getParameters().size(), KXP.count);
    for (int i = 0; i < KXP.count; ++i)
    {
        const auto& row = rows[i];
        auto& p = host (i);
        SCOPED_TRACE (row.name);
        EXPECT_EQ (store (i).getInternalName(), row.internal);
        EXPECT_EQ (p.getName (4), row.name); // the length limit is not applied
        EXPECT_EQ (p.getLabel(), row.unit);
        EXPECT_EQ (p.isDiscrete(), row.steps != 0);
        EXPECT_EQ (p.isBoolean(), row.steps == 2);
        // Continuous parameters report JUCE's default step count rather than 0.
        EXPECT_EQ (p.getNumSteps(), row.steps != 0 ? row.steps : juce::AudioProcessor::getDefaultNumParameterSteps());
        EXPECT_EQ (p.isAutomatable(), row.automatable);
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_FALSE (p.isOrientationInverted());
    }
    // The host's bypass is the bypass_master wrapper itself, not an extra parameter.
    EXPECT_EQ (processor->getBypassParameter(), &host (KXP.bypass_master));
}

TEST_F (ProductProcessor, StartsInTheDefaultPresetWithTheTableDefaultsForTheRest)
{
    const std::pair<int, const char*> expected[] = {
        {KXP.active, "On"},         {KXP.tilt, "0.0"},    {KXP.crossover, "4000"}, {KXP.depth, "5.0"},
        {KXP.focus_listen, "Off"},  {KXP.ch_mode, "L/R"}, {KXP.ch_link_lr, "0"},   {KXP.ch_weight_ms, "0"},
        {KXP.bypass_master, "Off"}, {KXP.recover, "100"}, {KXP.delta, "Off"},      {KXP.sidechain, "Off"},
        {KXP.oversampling, "Off"},  {KXP.output, "0.0"},
    };
    for (const auto& [index, text] : expected)
        EXPECT_EQ (host (index).getCurrentValueAsText(), text) << store (index).getName();
    EXPECT_EQ (processor->getProgramName (processor->getCurrentProgram()), "Default");
    // 34 programs, with the current one named Default at start.
    EXPECT_EQ (processor->getNumPrograms(), 34);
}

TEST_F (ProductProcessor, ValueTextsComeFromTheStore)
{
    // Choice parameters list their texts, while a continuous one such as tilt lists none.
    EXPECT_EQ (host (KXP.oversampling).getAllValueStrings(), juce::StringArray ({"Off", "Normal", "High", "Ultra"}));
    EXPECT_EQ (host (KXP.focus_listen).getAllValueStrings(), juce::StringArray ({"Off", "LF", "HF"}));
    EXPECT_EQ (host (KXP.ch_mode).getAllValueStrings(), juce::StringArray ({"L/R", "M/S"}));
    EXPECT_TRUE (host (KXP.tilt).getAllValueStrings().isEmpty());
    // Weight M/S names its two ends instead of printing a percentage.
    EXPECT_EQ (host (KXP.ch_weight_ms).getText (0.0f, 100), "Side only");
    EXPECT_EQ (host (KXP.ch_weight_ms).getText (1.0f, 100), "Mid only");
    EXPECT_EQ (host (KXP.tilt).getText (1.0f, 100), "12.0");
    // Recover's default sits at the middle of its normalized range.
    EXPECT_FLOAT_EQ (host (KXP.recover).getDefaultValue(), 0.5f);
}

TEST_F (ProductProcessor, AHostTextThatDoesNotReadKeepsTheCurrentValue)
{
    auto& depth = host (KXP.depth);
    // Depth maps 0..1 onto 0..10, so the text 2.5 reads as 0.25 (and 0.8 later becomes 8.0).
    EXPECT_FLOAT_EQ (depth.getValueForText ("2.5"), 0.25f);
    // Text that does not parse returns the current value, so the host keeps the setting rather
    // than jumping to 0.
    for (const char* text : {"", "loud", "--"})
        EXPECT_FLOAT_EQ (depth.getValueForText (text), depth.getValue()) << '"' << text << '"';
    EXPECT_FLOAT_EQ (host (KXP.ch_mode).getValueForText ("M/S"), 1.0f);
}

TEST_F (ProductProcessor, HostValuesGoIntoTheStoreWithoutEchoOrUndo)
{
    auto& depth = store (KXP.depth);
    // Clearing the mask first lets the next check see whether writing an equal value sets any bit.
    depth.changedMask = 0;
    host (KXP.depth).setValue (depth.getNormalizedValue());
    EXPECT_EQ (depth.changedMask.load(), 0u) << "an equal value changes nothing";

    // 0.8 becomes the logical 8.0. It is marked for the signal path and the editor but not for the
    // host, and flagged as coming from the host, so it is not sent back.
    host (KXP.depth).setValue (0.8f);
    EXPECT_DOUBLE_EQ (depth.getValue(), 8.0);
    EXPECT_TRUE (depth.isChanged (Parameter::processorBit | Parameter::editorBit));
    EXPECT_FALSE (depth.isChanged (Parameter::hostBit));
    EXPECT_NE (processor->getUberParamManager().getParamChangeFlags (KXP.depth) & UberParamManager::FROM_HOST, 0u);
}

TEST_F (ProductProcessor, TheHostBypassSwitchesBypassMaster)
{
    auto* bypass = processor->getBypassParameter();
    // The host bypass writes the bool in the store and reads back exactly 1 or 0.
    bypass->setValue (1.0f);
    EXPECT_TRUE (store (KXP.bypass_master).getValueBool());
    EXPECT_EQ (bypass->getValue(), 1.0f);
    bypass->setValue (0.0f);
    EXPECT_FALSE (store (KXP.bypass_master).getValueBool());
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST_F (ProductProcessor, AFactoryPresetLeavesTheKeptParametersAlone)
{
    // Both are pushed to their top values before the preset so that survivors show: bypass on, and
    // oversampling at the last of its four steps, Ultra.
    host (KXP.bypass_master).setValue (1.0f);
    host (KXP.oversampling).setValue (1.0f);
    const int overheads = 8;
    ASSERT_EQ (processor->getProgramName (overheads), "Overheads");
    // Program 8 sets ch_mode and depth but keeps bypass_master and oversampling as they were.
    processor->setCurrentProgram (overheads);
    EXPECT_EQ (host (KXP.ch_mode).getCurrentValueAsText(), "M/S");
    EXPECT_EQ (host (KXP.depth).getCurrentValueAsText(), "6.0");
    EXPECT_EQ (host (KXP.bypass_master).getCurrentValueAsText(), "On");
    EXPECT_EQ (host (KXP.oversampling).getCurrentValueAsText(), "Ultra");
}

TEST_F (ProductProcessor, HandsTheSnapValuesAndTheCrossoverMapToTheStore)
{
    EXPECT_EQ (store (KXP.tilt).snapValues.size(), 13);
    EXPECT_EQ (store (KXP.recover).snapValues.size(), 14);
    EXPECT_EQ (store (KXP.output).snapValues.size(), 27);
    // The map spreads its seven frequencies evenly: 4000 Hz sits at the middle of the knob.
    EXPECT_NEAR (store (KXP.crossover).logicalToNormalized (4000.0), 0.5f, 1e-4f);
    // Seven frequencies leave six equal steps; 1000 Hz, the second, sits one step up at 1/6.
    EXPECT_NEAR (store (KXP.crossover).logicalToNormalized (1000.0), 1.0f / 6.0f, 1e-4f);
}

//==============================================================================
TEST_F (SettingsFolderTest, InstancesAreNamedInOrderAndReuseFreedNumbers)
{
    // Each new instance takes the lowest free number, so the first two become 1 and 2.
    auto first = std::make_unique<OrvelProcessor>();
    auto second = std::make_unique<OrvelProcessor>();
    EXPECT_EQ (first->getInstanceName(), "Orvel (1)");
    EXPECT_EQ (second->getInstanceName(), "Orvel (2)");
    EXPECT_TRUE (first->isInstanceNameAutomatic());
    EXPECT_EQ (QuillonAudioProcessor::enumerateInstances().size(), 2);

    // Freeing the first makes number 1 free again, and the next instance takes it rather than 3.
    first.reset();
    auto third = std::make_unique<OrvelProcessor>();
    EXPECT_EQ (third->getInstanceName(), "Orvel (1)");
}

TEST_F (SettingsFolderTest, RenamesFollowTheUniquenessRules)
{
    OrvelProcessor a, b;
    // An explicit name stops the instance counting as automatically named.
    a.setInstanceName ("Bass", false);
    EXPECT_EQ (a.getInstanceName(), "Bass");
    EXPECT_FALSE (a.isInstanceNameAutomatic());
    EXPECT_FALSE (a.isInstanceNameUnique ("Bass")) << "its own name counts";
    EXPECT_TRUE (a.isInstanceNameUnique ("Drums"));

    // Bass belongs to a, so b's request is refused and b keeps its automatic name.
    b.setInstanceName ("Bass", false);
    EXPECT_EQ (b.getInstanceName(), "Orvel (2)") << "a taken name is refused";

    a.setInstanceName ("Bass 3", false);
    // Bass 3 is now a's, so b ends up as Bass with the first free number instead of keeping its
    // automatic name.
    b.setInstanceName ("Bass 3", false);
    EXPECT_EQ (b.getInstanceName(), "Bass (1)");
    EXPECT_FALSE (b.isInstanceNameAutomatic()) << "only an empty name gives an automatic one";

    // bass (1) differs from b's Bass (1) only in case, so a may take it.
    a.setInstanceName ("bass (1)", false);
    EXPECT_EQ (a.getInstanceName(), "bass (1)") << "names compare case-sensitively";
}

TEST_F (SettingsFolderTest, TheFirstTrackNameNamesAnAutomaticallyNamedInstance)
{
    OrvelProcessor automatic, named;
    named.setInstanceName ("Keys", false);

    juce::AudioProcessor::TrackProperties track;
    track.name = "Lead Vocal";
    // Only the automatically named instance takes the track name, numbered the way automatic names
    // are.
    automatic.updateTrackProperties (track);
    named.updateTrackProperties (track);
    EXPECT_EQ (automatic.getInstanceName(), "Lead Vocal (1)");
    EXPECT_EQ (named.getInstanceName(), "Keys");

    // A later track name does not rename it again; only the first one applies.
    track.name = "Backing Vocal";
    automatic.updateTrackProperties (track);
    EXPECT_EQ (automatic.getInstanceName(), "Lead Vocal (1)");
}

TEST_F (SettingsFolderTest, LookupsByNameReachTheNamedInstanceOnly)
{
    OrvelProcessor a, b;
    b.setInstanceName ("Drums", false);
    QuillonAudioProcessor* found = nullptr;
    // executeForInstance finds the instance by its current name, passes it to the callback and
    // returns true.
    EXPECT_TRUE (QuillonAudioProcessor::executeForInstance ("Drums",
                                                            [&] (QuillonAudioProcessor& p)
                                                            {
                                                                found = &p;
                                                                return true;
                                                            }));
    EXPECT_EQ (found, &b);
    EXPECT_FALSE (QuillonAudioProcessor::executeForInstance ("Nobody", [] (QuillonAudioProcessor&) { return true; }));
    EXPECT_FALSE (QuillonAudioProcessor::dataReadyInstance ("Drums", 0)) << "the product has no data slots";
    EXPECT_FALSE (QuillonAudioProcessor::requestDataSyncInstance ("Nobody", 0));
    EXPECT_TRUE (QuillonAudioProcessor::getVarInstance ("Nobody", 0).isVoid());

    // What a caller does with the answer stays with the caller.
    QuillonAudioProcessor::getVarInstance ("Nobody", 0) = 5;
    QuillonAudioProcessor::getVarInstance ("Drums", 7) = 6;
    EXPECT_TRUE (QuillonAudioProcessor::getVarInstance ("Nobody", 0).isVoid());
    // A write to the value returned for a named instance is not seen by the next lookup either.
    EXPECT_TRUE (QuillonAudioProcessor::getVarInstance ("Drums", 7).isVoid());
}

TEST_F (SettingsFolderTest, InstancesBuiltAtTheSameMomentGetDifferentNames)
{
    // Several hosts threads creating instances at once: choosing a name and registering
    // must be one step, or two of them take the same number.
    constexpr int threads = 6, rounds = 8;
    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::unique_ptr<OrvelProcessor>> made (threads);
        // Each worker counts itself ready and spins until all six are, so the constructors start
        // as close together as the threads allow.
        std::atomic<int> ready{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back (
                [&, t]
                {
                    ++ready;
                    while (ready.load() < threads)
                        std::this_thread::yield();
                    made[(size_t) t] = std::make_unique<OrvelProcessor>();
                });
        for (auto& w : workers)
            w.join();

        std::set<juce::String> names;
        for (auto& p : made)
            names.insert (p->getInstanceName());
        // Two instances given the same number would share one name and shrink the set below six.
        ASSERT_EQ ((int) names.size(), threads) << "round " << round;
    }
}

TEST (ProcessorBase, ReadsDottedVersions)
{
    // Each dotted part after the first is scaled by a further thousandth: 1.0.4 gives 1 + 0/1000 +
    // 4/1000000 = 1.000004, 2.1 gives 2.001, and empty text gives 0.
    EXPECT_DOUBLE_EQ (QuillonAudioProcessor::stringVersionToDouble ("1.0.4"), 1.000004);
    EXPECT_DOUBLE_EQ (QuillonAudioProcessor::stringVersionToDouble ("2.1"), 2.001);
    EXPECT_DOUBLE_EQ (QuillonAudioProcessor::stringVersionToDouble (""), 0.0);
}

TEST_F (SettingsFolderTest, CreatesBothSettingsFilesWithTheirDefaults)
{
    OrvelProcessor p;
    // Constructing one instance writes both the shared global.conf and the product's Orvel.conf.
    ASSERT_TRUE (settingsFile ("global.conf").existsAsFile());
    ASSERT_TRUE (settingsFile ("Orvel.conf").existsAsFile());

    auto& global = p.getGlobalParams();
    EXPECT_EQ (global[QuillonAudioProcessor::sliderMode]->getValueInt(), 0);
    EXPECT_EQ (global[QuillonAudioProcessor::mouseSensitivity]->getValueInt(), 100);
    // Global entries 2 to 5 all start as no.
    for (int i : {2, 3, 4, 5})
        EXPECT_EQ (global[i]->getValueText(), "no");
    // The store points at the same global list the processor exposes.
    EXPECT_EQ (p.getUberParamManager().globalParams, &global);

    juce::String highest;
    // The rendering entry exists with its default no, which isAlwaysHighestQuality reflects.
    EXPECT_TRUE (p.getUberParamManager().getConfigValue ("rendering", "always_highest_quality", highest));
    EXPECT_EQ (highest, "no");
    EXPECT_FALSE (p.isAlwaysHighestQuality());
}

TEST_F (SettingsFolderTest, ANewInstanceReadsTheSharedSettings)
{
    {
        // The writer dies at the end of this scope and, as the last instance, frees the shared
        // configuration, so the reader loads it again from the files rather than from memory.
        OrvelProcessor writer;
        writer.getGlobalParams()[QuillonAudioProcessor::mouseSensitivity]->setLogicalValue (150.0, true);
        ASSERT_TRUE (writer.getGlobalParams().saveConfig());
        writer.getUberParamManager().setConfigValue ("rendering", "always_highest_quality", "yes");
    }
    OrvelProcessor reader;
    EXPECT_EQ (reader.getGlobalParams()[QuillonAudioProcessor::mouseSensitivity]->getValueInt(), 150);
    EXPECT_TRUE (reader.isAlwaysHighestQuality());
}

// A home's path is its bytes, UTF-8 or not: a byte that decodes to the end of the text (a stray
// 0x80, an overlong 0xc0 0x80) made the settings file and the temporary one beside it compare as
// one file, so every save said done and wrote nothing; one that decodes to "/" at the end of the
// home (a stray 0xaf) was cut off as a trailing separator, so the settings went to another folder.
// Each save is stored where the bytes say and read back by a fresh instance.
TEST_F (SettingsFolderTest, EverySaveInAHomeWhosePathIsNotUtf8IsStoredAndReadBack)
{
    struct Home
    {
        const char* what;
        std::string name;
    };
    const std::vector<Home> homes = {{"a stray continuation byte", "Fran\x80ois"},
                                     {"an overlong null", "n\xc0\x80"},
                                     {"a byte read as a slash at the end", "x\xaf"},
                                     {"Latin-1", "jos\xe9"},
                                     {"plain", "plain"}};
    // HOME is changed for each case below and restored from this copy at the end.
    const juce::String originalHome (std::getenv ("HOME"));
    const auto root = juce::File::createTempFile ("homes");
    ASSERT_TRUE (root.createDirectory().wasOk());

    for (const auto& [what, name] : homes)
    {
        const auto home = root.getFullPathName().toStdString() + "/" + name;
        const auto folder = home + "/.config/Quillon";
        // mkdir takes the raw bytes, so the folders are named exactly as each case gives them.
        for (const auto& dir : {home, home + "/.config", folder})
            ASSERT_EQ (::mkdir (dir.c_str(), 0700), 0) << what;
        setenv ("HOME", home.c_str(), 1);
        // Dropping the shared configuration makes the next instance compute its paths from the new
        // HOME.
        UberParamManager::cleanupLastInstance();
        // The computed path must match the bytes of folder exactly, with nothing cut off or
        // replaced.
        ASSERT_EQ (ParamList::getConfigFileFullPath ("global.conf").toStdString(), folder + "/global.conf") << what;
        {
            OrvelProcessor p;
            EXPECT_NE (fileBytes (folder + "/global.conf"), "<none>") << what << ": global.conf made";
            EXPECT_NE (fileBytes (folder + "/Orvel.conf"), "<none>") << what << ": Orvel.conf made";

            auto& store = p.getUberParamManager();
            const auto theme = store.setConfigValue ("theme", "selected", "Dark");
            EXPECT_TRUE (theme.wasOk()) << what << ": " << theme.getErrorMessage();
            EXPECT_NE (fileBytes (folder + "/Orvel.conf").find ("Dark"), std::string::npos) << what << ": the theme";

            p.getGlobalParams()[QuillonAudioProcessor::mouseSensitivity]->setLogicalValue (42.0, true);
            const auto shared = p.getGlobalParams().saveConfig();
            EXPECT_TRUE (shared.wasOk()) << what << ": " << shared.getErrorMessage();
            EXPECT_NE (fileBytes (folder + "/global.conf").find ("42"), std::string::npos)
                << what << ": the shared setting";

            // The preset save needs a free user slot; a negative answer would mean none is left.
            const int slot = p.getParamManager().getFreeUserPreset (QuillonAudioProcessor::configFileName);
            ASSERT_GE (slot, 0) << what;
            const auto preset = store.saveCurrentFactoryPresetAsUserFromUI (slot, "My own preset");
            EXPECT_TRUE (preset.wasOk()) << what << ": " << preset.getErrorMessage();
            EXPECT_NE (fileBytes (folder + "/Orvel.conf").find ("My own preset"), std::string::npos)
                << what << ": the user preset";
        }
        // The configuration is dropped so that the fresh instance reads everything back from disk,
        // not from memory.
        UberParamManager::cleanupLastInstance();
        {
            OrvelProcessor fresh;
            juce::String theme;
            EXPECT_TRUE (fresh.getUberParamManager().getConfigValue ("theme", "selected", theme)) << what;
            EXPECT_EQ (theme, "Dark") << what;
            EXPECT_EQ (fresh.getGlobalParams()[QuillonAudioProcessor::mouseSensitivity]->getValueInt(), 42) << what;
            EXPECT_TRUE (fresh.getUberParamManager().isPresetNameTaken ("My own preset", false)) << what;
        }
        UberParamManager::cleanupLastInstance();
        // Nothing but the settings: no temporary file left.
        juce::StringArray left;
        for (const auto& entry : std::filesystem::directory_iterator (folder))
            left.add (entry.path().filename().string());
        // Sorted case-sensitively, Orvel.conf comes before global.conf, so the comparison does not
        // depend on the directory's listing order.
        left.sort (false);
        EXPECT_EQ (left, juce::StringArray ({"Orvel.conf", "global.conf"})) << what;
    }
    // Restores HOME for the tests that follow and removes the temporary tree, ignoring any error
    // from the removal.
    setenv ("HOME", originalHome.toRawUTF8(), 1);
    std::error_code ignored;
    std::filesystem::remove_all (root.getFullPathName().toStdString(), ignored);
}

// A save the user asked for waits for the settings lock while another process holds it (a frozen
// host): no reader waits behind it (prepareToPlay's lookup, the host's state, a new instance), and
// the save fails with the reason once its wait has run out. Each reader is timed beside the same
// reader with the lock free; one that waited behind the save would lose the rest of its wait.
TEST_F (SettingsFolderTest, NoReaderWaitsBehindAUserSaveThatWaitsForTheSettingsLock)
{
    struct Save
    {
        const char* what;
        std::function<juce::Result (UberParamManager&)> save;
    };
    // Three user saves, each tried against the held lock in turn; the preset goes into the first
    // slot after the factory presets.
    const Save saves[] = {
        {"a setting", [] (UberParamManager& m) { return m.setConfigValue ("theme", "selected", "Dark"); }},
        {"a user preset", [] (UberParamManager& m)
         { return m.saveCurrentFactoryPresetAsUserFromUI (m.getParamManager().getNumFactoryPresets(), "Mine"); }},
        {"the snap values", [] (UberParamManager& m) { return m.dumpSnapValues (true); }},
    };
    OrvelProcessor saving;
    juce::MemoryBlock state;
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"prepareToPlay", [&] { saving.prepareToPlay (48000.0, 512); }},
        {"the host's state", [&] { saving.getStateInformation (state); }},
        {"a new instance", [] { OrvelProcessor another; }},
    };
    // Each reader on a thread of its own, as hosts call them; the seconds each took.
    const auto read = [&]
    {
        // taken[i] is written only by thread i, so the array needs no lock.
        std::array<double, std::size (readers)> taken{};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < std::size (readers); ++i)
            threads.emplace_back ([&, i] { taken[i] = secondsTaken (readers[i].second); });
        for (auto& t : threads)
            t.join();
        return taken;
    };
    // Baseline times with the lock free, against which each busy run is compared.
    const auto free = read();

    const StoppedLockHolder holder;
    ASSERT_TRUE (holder.ok);
    // Long enough for the save to be waiting; far shorter than its wait, so that a reader that
    // waited behind it would lose more than the allowance.
    constexpr auto saveWaitingAfter = std::chrono::milliseconds (200);
    // Checked at compile time: a reader stuck behind the save would wait longer than the allowance
    // and so fail the comparison.
    static_assert (SettingsFileLock::maxWaitMs - saveWaitingAfter.count() > 1000 * lockWaitRuledOutSeconds);
    for (const auto& s : saves)
    {
        SCOPED_TRACE (s.what);
        auto saved = juce::Result::ok();
        // The save runs on a thread of its own because it blocks until its wait runs out.
        std::thread user ([&] { saved = s.save (saving.getUberParamManager()); });
        std::this_thread::sleep_for (saveWaitingAfter);
        const auto held = read();
        for (size_t i = 0; i < std::size (readers); ++i)
            EXPECT_LT (held[i], free[i] + lockWaitRuledOutSeconds) << readers[i].first;
        user.join();
        // Once its wait has run out, the save fails with busyReason as its message.
        EXPECT_EQ (saved.getErrorMessage(), SettingsFileLock::busyReason);
    }
}

TEST_F (SettingsFolderTest, TheLastInstanceFreesTheSharedConfiguration)
{
    auto a = std::make_unique<OrvelProcessor>();
    auto b = std::make_unique<OrvelProcessor>();
    // The first instance loads the shared configuration.
    ASSERT_NE (UberParamManager::config_root, nullptr);
    a.reset();
    EXPECT_NE (UberParamManager::config_root, nullptr) << "another instance still uses it";
    b.reset();
    // With both instances gone, the registry is empty and the configuration is freed.
    EXPECT_TRUE (QuillonAudioProcessor::m_valid_processors.empty());
    EXPECT_EQ (UberParamManager::config_root, nullptr);

    OrvelProcessor again;
    juce::String highest;
    EXPECT_TRUE (again.getUberParamManager().getConfigValue ("rendering", "always_highest_quality", highest))
        << "a later instance loads it again";
}

TEST_F (SettingsFolderTest, ThePlayHeadWrapperForwardsPositionsAndHasNoTransportControl)
{
    struct FixedPlayHead : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (1234);
            return info;
        }
    } hostPlayHead;

    OrvelProcessor p;
    auto* wrapped = p.getWrappedPlayHead();
    ASSERT_NE (wrapped, nullptr);
    // The wrapper exists before any host play head is set, and until then it reports no position.
    EXPECT_FALSE (wrapped->getPosition().hasValue()) << "no host play head yet";

    p.setPlayHead (&hostPlayHead);
    // Setting a host play head keeps the same wrapper object, so pointers taken earlier stay
    // valid.
    EXPECT_EQ (p.getWrappedPlayHead(), wrapped) << "one wrapper for the processor's life";
    EXPECT_EQ (*wrapped->getPosition()->getTimeInSamples(), 1234);
    EXPECT_FALSE (wrapped->canControlTransport());

    p.setPlayHead (nullptr);
    // Clearing the host play head makes the wrapper report no position again; without the host API
    // the marker calls answer -1 and an empty list.
    EXPECT_FALSE (wrapped->getPosition().hasValue());
    EXPECT_FALSE (p.extension_isMarkerAPIAvailable());
    EXPECT_EQ (p.extension_AddProjectMarker (1.0, "m", -1, {}), -1);
    EXPECT_TRUE (p.extension_EnumProjectRegions().isEmpty());
}

TEST_F (SettingsFolderTest, AHostWrapperThatGoesFirstTakesItsPlayHeadAlong)
{
    // A host wrapper that is the play head itself and, going away, clears the processor's
    // play head only when it is still its own: the processor must never call it afterwards.
    struct HostWrapper : public juce::AudioPlayHead
    {
        explicit HostWrapper (juce::AudioProcessor& p) : processor (p) { processor.setPlayHead (this); }
        void tearDown()
        {
            if (processor.getPlayHead() == this)
                processor.setPlayHead (nullptr);
            gone = true;
        }
        juce::Optional<PositionInfo> getPosition() const override
        {
            // Records a failure if the processor asks for a position after teardown.
            if (gone)
                ADD_FAILURE() << "asked for a position after teardown";
            PositionInfo info;
            info.setIsPlaying (true);
            return info;
        }
        juce::AudioProcessor& processor;
        bool gone = false;
    };

    OrvelProcessor p;
    HostWrapper wrapper (p);
    EXPECT_TRUE (p.getWrappedPlayHead()->getPosition().hasValue());
    wrapper.tearDown();
    EXPECT_EQ (p.getPlayHead(), nullptr);
    EXPECT_FALSE (p.getWrappedPlayHead()->getPosition().hasValue());

    // A block after the teardown reads the play head for the transport state.
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (4, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

TEST_F (SettingsFolderTest, AFloatBlockRunsThroughTheDoubleVariantWithoutAllocating)
{
    struct DoublingProcessor : public RecordingProcessor
    {
        using QuillonAudioProcessor::processBlock;
        // Overriding the double overload would hide the base's float overloads; the
        // using-declaration above brings them back, so the float calls below reach the base.
        void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool bypassed) override
        {
            lastBypassed = bypassed;
            buffer.applyGain (2.0);
            if (allocateInBlock)
                allocateOnPurpose();
        }
        bool lastBypassed = false;
        bool allocateInBlock = false;
    } p;
    p.prepare (64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Channel ch, sample i holds 0.001 × (i + 100·ch); for example channel 1, index 63 holds
    // 0.163.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.001f * (float) (i + 100 * ch));

    // Counting starts after the buffers exist, so only the block's conversion and processing are
    // counted.
    AllocationCounter counter;
    p.processBlock (buffer, midi);
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_FALSE (p.lastBypassed);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 63), 2.0f * 0.163f);

    // The bypassed call runs the same double variant with bypassed true. The buffer has now been
    // doubled twice, so channel 0, sample 10 holds 4 × 0.010.
    p.processBlockBypassed (buffer, midi);
    EXPECT_TRUE (p.lastBypassed);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 4.0f * 0.010f);

    // Counted in the same place, an allocation made inside the block is seen.
    p.allocateInBlock = true;
    // A block that allocates once is counted as 1, so the counter does see allocations made inside
    // a block and the earlier 0 is meaningful.
    AllocationCounter planted;
    p.processBlock (buffer, midi);
    EXPECT_EQ (planted.count(), 1u);
}

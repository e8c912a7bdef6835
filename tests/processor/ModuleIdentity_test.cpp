// What a VST3 host sees of the built module: the factory and its two classes, and the host
// parameters as a DAW lists them.

#include "HostKit.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstring>

using namespace orvel::host;

namespace
{
using Bytes = std::array<unsigned char, 16>;

// Builds a 16-byte class id: the given head fills the front, eight bytes in each use here, and
// bytes 8 to 15 are always the same eight characters. The two expected ids therefore differ only
// in their first half.
Bytes classId (std::initializer_list<unsigned char> head)
{
    Bytes id{};
    std::copy (head.begin(), head.end(), id.begin());
    std::memcpy (id.data() + 8, "KxvmKx02", 8);
    return id;
}

/** The module opened as a host opens it, with its factory. */
struct OpenedModule
{
    // Loads the module with dlopen from ORVEL_TEST_MODULE, then calls ModuleEntry before asking
    // GetPluginFactory for the factory. If loading, either lookup or the entry call fails, factory
    // stays null and the test's assertion prints dlerror().
    OpenedModule()
    {
        handle = dlopen (ORVEL_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        if (entry != nullptr && getFactory != nullptr && entry (handle))
            factory = getFactory();
    }

    // Teardown runs in reverse order: the factory reference is released, then ModuleExit is called
    // if it is exported, and only then is the library unloaded.
    ~OpenedModule()
    {
        if (factory != nullptr)
            factory->release();
        if (handle != nullptr)
        {
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();
            dlclose (handle);
        }
    }

    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};

class HostedOrvel : public testing::Test
{
protected:
    void SetUp() override
    {
        // Loads the bundle through the host kit at 48 kHz with 512-sample blocks; a null module
        // stops the test in SetUp and prints the loader's error text.
        module = HostedModule::load (juce::File (ORVEL_TEST_BUNDLE), 48000.0, 512, error);
        ASSERT_NE (module, nullptr) << error;
    }

    // Indexes the parameter list exactly as the host exposes it: 0 to 13 are the product's
    // parameters and 14 is the program parameter.
    juce::AudioProcessorParameter& param (int index) { return *module->processor().getParameters()[index]; }

    juce::String error;
    std::unique_ptr<HostedModule> module;
};
} // namespace

TEST (ModuleFactory, RegistersTheProcessorAndTheControllerUnderTheProductIdentity)
{
    OpenedModule m;
    ASSERT_NE (m.factory, nullptr) << dlerror();

    Steinberg::PFactoryInfo info{};
    ASSERT_EQ (m.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Quillon");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);

    ASSERT_EQ (m.factory->countClasses(), 2);
    Steinberg::IPluginFactory2* factory2 = nullptr;
    // getClassInfo2 belongs to IPluginFactory2, which is reached through queryInterface; the
    // reference this adds is released at the end of the test.
    ASSERT_EQ (m.factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)),
               Steinberg::kResultOk);

    struct Expected
    {
        Bytes cid;
        const char* category;
    };
    const Expected expected[] = {
        {classId ({0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB}), "Audio Module Class"},
        {classId ({0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD}), "Component Controller Class"},
    };
    // Classes are checked in factory order: index 0 must be the audio processor and index 1 the
    // controller.
    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 c{};
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), Steinberg::kResultOk);
        SCOPED_TRACE (c.category);
        EXPECT_EQ (std::memcmp (c.cid, expected[i].cid.data(), 16), 0);
        EXPECT_STREQ (c.category, expected[i].category);
        EXPECT_STREQ (c.name, "Orvel");
        EXPECT_EQ (c.cardinality, Steinberg::PClassInfo::kManyInstances);
        EXPECT_EQ (c.classFlags, 0u);
        EXPECT_STREQ (c.subCategories, "Fx|Dynamics");
        EXPECT_STREQ (c.vendor, "Quillon");
        EXPECT_STREQ (c.version, "1.0.4");
        // Only the part of the SDK version before its last space is compared, so the number after
        // it may change freely.
        EXPECT_EQ (juce::String (c.sdkVersion).upToLastOccurrenceOf (" ", false, false), "VST");
    }
    factory2->release();
}

TEST_F (HostedOrvel, ListsTheFourteenParametersAsTheHostSeesThem)
{
    struct Row
    {
        const char* name;
        const char* unit;
        int steps; // 0: continuous
        const char* text;
    };
    const Row rows[] = {
        {"Active", "", 2, "On"},    {"Tilt", "dB", 0, "0.0"},       {"Crossover", "Hz", 0, "4000"},
        {"Depth", "", 0, "5.0"},    {"Focus Listen", "", 3, "Off"}, {"Ch Mode", "", 2, "L/R"},
        {"Link L/R", "%", 0, "0"},  {"Weight M/S", "%", 0, "0"},    {"Bypass Master", "", 2, "Off"},
        {"Recover", "%", 0, "100"}, {"Delta", "", 2, "Off"},        {"Sidechain", "", 2, "Off"},
        {"Quality", "", 4, "Off"},  {"Output", "dB", 0, "0.0"},
    };
    auto& p = module->processor();
    // After the fourteen the host lists the program change parameter that carries the preset list.
    ASSERT_EQ (p.getParameters().size(), 15);
    // The program parameter has 34 steps, one per program slot (see the programs test in
    // OrvelProcessor_test).
    EXPECT_EQ (p.getParameters()[14]->getName (1024), "Program");
    EXPECT_EQ (p.getParameters()[14]->getNumSteps(), 34);
    for (int i = 0; i < 14; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (param (i).getName (1024), row.name);
        EXPECT_EQ (param (i).getLabel(), row.unit);
        // A steps value of 0 marks a continuous parameter; for stepped ones the exact step count
        // is also checked.
        EXPECT_EQ (param (i).isDiscrete(), row.steps != 0);
        if (row.steps != 0)
        {
            EXPECT_EQ (param (i).getNumSteps(), row.steps);
        }
        EXPECT_EQ (param (i).getCurrentValueAsText(), row.text);
        EXPECT_EQ (param (i).isAutomatable(), i != 5) << "of the product's parameters only Ch Mode is not automatable";
        EXPECT_FLOAT_EQ (param (i).getDefaultValue(), param (i).getValue()) << "a fresh instance is its default";
    }
    // The processor's bypass parameter is Bypass Master itself, index 8, so the host's bypass
    // switch drives that parameter (see the last test).
    ASSERT_NE (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getBypassParameter()->getName (1024), "Bypass Master");
}

TEST_F (HostedOrvel, ShowsTheValueTextsOfTheSteppedParameters)
{
    const std::pair<int, juce::StringArray> texts[] = {
        {4, {"Off", "LF", "HF"}},
        {5, {"L/R", "M/S"}},
        {12, {"Off", "Normal", "High", "Ultra"}},
        {8, {"Off", "On"}},
    };
    // Texts are read at evenly spaced normalised values, text i at i/(n-1) for n texts; for
    // example Quality's "High" is at 2/3.
    for (const auto& [index, expected] : texts)
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ (param (index).getText ((float) i / (float) (expected.size() - 1), 100), expected[i]);
    // Weight M/S is continuous but names its two ends: normalised 0 shows Side only and 1 shows
    // Mid only.
    EXPECT_EQ (param (7).getText (0.0f, 100), "Side only");
    EXPECT_EQ (param (7).getText (1.0f, 100), "Mid only");
}

TEST_F (HostedOrvel, ShowsTheRangesOfTheContinuousParameters)
{
    struct Range
    {
        int index;
        const char* low;
        const char* high;
    };
    const Range ranges[] = {
        {1, "-12.0", "12.0"}, {2, "500", "15000"}, {3, "0.0", "10.0"},
        {6, "0", "100"},      {9, "0", "200"},     {13, "-6.0", "6.0"},
    };
    // Normalised 0 and 1 give the two ends of each range; the number of decimals is part of the
    // expected text, one for Tilt and none for Crossover.
    for (const auto& r : ranges)
    {
        EXPECT_EQ (param (r.index).getText (0.0f, 100), r.low) << r.index;
        EXPECT_EQ (param (r.index).getText (1.0f, 100), r.high) << r.index;
    }
}

TEST_F (HostedOrvel, ReadsHostTextsAndKeepsTheValueForUnreadableOnes)
{
    // Depth spans 0 to 10, so the text 7.5 maps linearly to 0.75, and Quality's third of four
    // texts maps to 2/3. A text that does not parse returns the current normalised value.
    EXPECT_FLOAT_EQ (param (3).getValueForText ("7.5"), 0.75f);
    EXPECT_FLOAT_EQ (param (12).getValueForText ("High"), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (param (3).getValueForText ("plenty"), param (3).getValue());
}

TEST_F (HostedOrvel, TheHostsBypassSwitchesBypassMaster)
{
    auto* bypass = module->processor().getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // A normalised 1 on the bypass parameter is the host turning bypass on.
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_EQ (param (8).getCurrentValueAsText(), "On");
}

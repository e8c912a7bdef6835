/*
 * Exercises ReaperExtension::attach and the extension it returns against a fake host, with no real
 * host running. The static Api functions are handed to the extension by name through
 * FakeApplication::getReaperApi. They record marker entries and transport calls in the FakeHost
 * that the global host points at, which the fixture sets for the length of each test. FakeContext
 * adds a reference each time it hands out the application, so the tests can check that attach and
 * the extension give every reference back. The cases cover failed attaches, loading the shared
 * ReaperFunctions table once, transport, markers and regions with colours, and what a host missing
 * functions yields.
 */
#include "processor/ReaperExtension.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
/** A fake host: a project with markers and regions and a log of transport calls. */
struct FakeHost
{
    struct Entry
    {
        // Decides which count the entry goes to in countProjectMarkers and which list enumeration
        // should put it in.
        bool isRegion;
        double position, end;
        std::string name;
        int index;
        int colour;
    };
    std::vector<Entry> entries;
    std::vector<std::string> calls;
    int audioRunning = 1;
};

// Global so the captureless static Api functions, passed as plain function pointers, can reach the
// fixture's FakeHost; it is only valid between SetUp and TearDown.
FakeHost* host = nullptr;
// Never dereferenced: addProjectMarker2 compares against it and enumProjects returns it, so the
// extension must pass on what enumProjects gave it.
ReaProject* const theProject = reinterpret_cast<ReaProject*> (0x1234);

struct Api
{
    static int audioIsRunning() { return host->audioRunning; }
    // Packs red into the low byte, green next, blue above. For example (0x10, 0x20, 0x30) gives
    // 0x302010; the test expects 0x1000000 on top, which the extension adds.
    static int colorToNative (int r, int g, int b) { return r | (g << 8) | (b << 16); }
    static int addProjectMarker2 (ReaProject* p, bool isRegion, double pos, double end, const char* name, int want,
                                  int colour)
    {
        EXPECT_EQ (p, theProject);
        host->entries.push_back ({isRegion, pos, end, name, want, colour});
        // Echoes the requested index as the one assigned, so the tests can see 3 and 7 come back
        // from addProjectMarker and addProjectRegion.
        return want;
    }
    static int countProjectMarkers (ReaProject*, int* markers, int* regions)
    {
        *markers = *regions = 0;
        for (auto& e : host->entries)
            ++(e.isRegion ? *regions : *markers);
        return *markers + *regions;
    }
    static void goStart() { host->calls.push_back ("GoStart"); }
    static void onRecord() { host->calls.push_back ("OnRecord"); }
    static void onStop() { host->calls.push_back ("CSurf_OnStop"); }
    static bool deleteProjectMarker (ReaProject*, int index, bool isRegion)
    {
        host->calls.push_back ("Delete " + std::to_string (index) + (isRegion ? " region" : " marker"));
        return true;
    }
    static int enumProjectMarkers2 (ReaProject*, int i, bool* isRegion, double* pos, double* end, const char** name,
                                    int* index)
    {
        // Expects i below the total from countProjectMarkers; the return of i + 1 is the next
        // index to enumerate.
        const auto& e = host->entries[(size_t) i];
        *isRegion = e.isRegion;
        *pos = e.position;
        *end = e.end;
        *name = e.name.c_str();
        *index = e.index;
        return i + 1;
    }
    // Only index -1 yields a project, so the extension must ask for that one to find the project
    // it works on.
    static ReaProject* enumProjects (int i, char*, int) { return i == -1 ? theProject : nullptr; }
    static double getCursorPosition() { return 1.5; }
    static void onPlayButton() { host->calls.push_back ("Play"); }
    static void onStopButton() { host->calls.push_back ("Stop"); }
    static void setEditCurPos (double t, bool moveView, bool seek)
    {
        // std::to_string prints six decimals, so 2.0 becomes "2.000000"; the suffix appears only
        // when moveView and seek are both true.
        host->calls.push_back ("Cursor " + std::to_string (t) + (moveView && seek ? " view+seek" : ""));
    }
    static bool setProjectMarker3 (ReaProject*, int index, bool, double pos, double, const char* name, int colour)
    {
        // Appends a new marker entry instead of updating one with the same index, always with
        // isRegion false and end 0.
        host->entries.push_back ({false, pos, 0.0, name, index, colour});
        return true;
    }
};

class FakeApplication : public IReaperHostApplication
{
public:
    explicit FakeApplication (std::map<std::string, void*> f) : functions (std::move (f)) {}
    void addRef() override { ++references; }
    void release() override { --references; }
    void* getReaperApi (const char* name) override
    {
        // Counts misses too, so the total shows how many names attach asked for, whether or not
        // they were found.
        ++lookups;
        auto it = functions.find (name);
        return it == functions.end() ? nullptr : it->second;
    }
    std::map<std::string, void*> functions;
    int references = 0;
    int lookups = 0;
};

class FakeContext : public HostApplicationContext
{
public:
    explicit FakeContext (FakeApplication* a) : app (a) {}
    // Each successful query adds one reference, which attach must either keep in the extension it
    // returns or release; a null application returns nullptr without counting.
    IReaperHostApplication* queryReaperHostApplication() override
    {
        if (app != nullptr)
            app->addRef();
        return app;
    }
    FakeApplication* app;
};

std::map<std::string, void*> allFunctions()
{
    return {
        {"Audio_IsRunning", (void*) &Api::audioIsRunning},
        {"ColorToNative", (void*) &Api::colorToNative},
        {"AddProjectMarker2", (void*) &Api::addProjectMarker2},
        {"CountProjectMarkers", (void*) &Api::countProjectMarkers},
        {"CSurf_GoStart", (void*) &Api::goStart},
        {"CSurf_OnRecord", (void*) &Api::onRecord},
        {"CSurf_OnStop", (void*) &Api::onStop},
        {"DeleteProjectMarker", (void*) &Api::deleteProjectMarker},
        {"EnumProjectMarkers2", (void*) &Api::enumProjectMarkers2},
        {"EnumProjects", (void*) &Api::enumProjects},
        {"GetCursorPosition", (void*) &Api::getCursorPosition},
        {"OnPlayButton", (void*) &Api::onPlayButton},
        {"OnStopButton", (void*) &Api::onStopButton},
        {"SetEditCurPos", (void*) &Api::setEditCurPos},
        {"SetProjectMarker3", (void*) &Api::setProjectMarker3},
    };
}

class ReaperExtensionTest : public testing::Test
{
protected:
    void SetUp() override { host = &fake; }
    void TearDown() override { host = nullptr; }
    FakeHost fake;
    // Shared by every attach in a test, so a second attach can reuse what the first loaded.
    ReaperFunctions table;
};
} // namespace

TEST_F (ReaperExtensionTest, NoContextOrNoApplicationMeansNotAttached)
{
    EXPECT_EQ (ReaperExtension::attach (nullptr, table), nullptr);
    FakeContext noApp (nullptr);
    EXPECT_EQ (ReaperExtension::attach (&noApp, table), nullptr);
    // Neither failure gets as far as looking up functions, so the table stays unloaded.
    EXPECT_FALSE (table.loaded);
}

TEST_F (ReaperExtensionTest, AHostWithoutCursorPositionDoesNotCountAsAttached)
{
    auto functions = allFunctions();
    functions.erase ("GetCursorPosition");
    FakeApplication app (functions);
    FakeContext context (&app);
    // Without GetCursorPosition attach fails after filling the table, which is why loaded is true
    // while references are back to 0.
    EXPECT_EQ (ReaperExtension::attach (&context, table), nullptr);
    EXPECT_EQ (app.references, 0); // the reference taken by the query is given back
    EXPECT_TRUE (table.loaded);
}

TEST_F (ReaperExtensionTest, TheTableIsLoadedOnceAndTheReferenceReleasedOnDetach)
{
    FakeApplication app (allFunctions());
    FakeContext context (&app);
    {
        auto first = ReaperExtension::attach (&context, table);
        ASSERT_NE (first, nullptr);
        const int lookups = app.lookups;
        // Fifteen is one lookup per entry in allFunctions.
        EXPECT_EQ (lookups, 15);
        auto second = ReaperExtension::attach (&context, table);
        ASSERT_NE (second, nullptr);
        // The second attach finds the table loaded and queries nothing, yet still holds its own
        // reference.
        EXPECT_EQ (app.lookups, lookups);
        EXPECT_EQ (app.references, 2);
    }
    // Both extensions go out of scope here, and each releases its reference.
    EXPECT_EQ (app.references, 0);
}

TEST_F (ReaperExtensionTest, TransportCallsReachTheHost)
{
    FakeApplication app (allFunctions());
    FakeContext context (&app);
    auto ext = ReaperExtension::attach (&context, table);
    ASSERT_NE (ext, nullptr);
    ext->transportPlay (true);
    ext->transportPlay (false);
    ext->transportRecord (true);
    ext->transportRecord (false);
    ext->transportRewind();
    ext->setCursorPosition (2.0);
    // Play and Stop come from transportPlay(true/false), OnRecord and CSurf_OnStop from
    // transportRecord(true/false), GoStart from transportRewind.
    const std::vector<std::string> expected{"Play",         "Stop",    "OnRecord",
                                            "CSurf_OnStop", "GoStart", "Cursor 2.000000 view+seek"};
    EXPECT_EQ (fake.calls, expected);
    EXPECT_TRUE (ext->isAudioRunning());
    fake.audioRunning = 0;
    EXPECT_FALSE (ext->isAudioRunning());
}

TEST_F (ReaperExtensionTest, MarkersAndRegionsWithColourCodes)
{
    FakeApplication app (allFunctions());
    FakeContext context (&app);
    auto ext = ReaperExtension::attach (&context, table);
    ASSERT_NE (ext, nullptr);
    ASSERT_TRUE (ext->isMarkerApiAvailable());

    EXPECT_EQ (ext->addProjectMarker (1.0, juce::String::fromUTF8 ("Chorus \xc3\xa9"), 3, juce::Colour()), 3);
    EXPECT_EQ (ext->addProjectRegion (2.0, 4.0, "Verse", 7, juce::Colour (0x10, 0x20, 0x30)), 7);
    ASSERT_EQ (fake.entries.size(), 2u);
    // A default juce::Colour reaches the host as 0, with no flag bit added.
    EXPECT_EQ (fake.entries[0].colour, 0); // the empty colour is the host's default
    EXPECT_EQ (fake.entries[1].colour, 0x10 | (0x20 << 8) | (0x30 << 16) | 0x1000000);

    const auto markers = ext->enumProjectMarkers();
    // Enumeration splits the two entries by isRegion, so the marker and the region each land in
    // their own list.
    ASSERT_EQ (markers.size(), 1);
    EXPECT_EQ (markers[0].name, juce::String::fromUTF8 ("Chorus \xc3\xa9"));
    EXPECT_EQ (markers[0].index, 3);
    const auto regions = ext->enumProjectRegions();
    ASSERT_EQ (regions.size(), 1);
    EXPECT_EQ (regions[0].start, 2.0);
    EXPECT_EQ (regions[0].end, 4.0);

    EXPECT_TRUE (ext->deleteProjectRegion (7));
    EXPECT_TRUE (ext->deleteProjectMarker (3));
    // The delete calls run in order, so the last one recorded is the marker deletion with index 3.
    EXPECT_EQ (fake.calls.back(), "Delete 3 marker");
}

TEST_F (ReaperExtensionTest, MissingFunctionsGiveTheNeutralResults)
{
    // GetCursorPosition alone is enough for attach to succeed; every other call must then fall
    // back on its own.
    FakeApplication app ({{"GetCursorPosition", (void*) &Api::getCursorPosition}});
    FakeContext context (&app);
    auto ext = ReaperExtension::attach (&context, table);
    ASSERT_NE (ext, nullptr);
    EXPECT_FALSE (ext->isMarkerApiAvailable());
    EXPECT_EQ (ext->addProjectMarker (1.0, "m", 1, juce::Colours::red), -1);
    EXPECT_EQ (ext->addProjectRegion (1.0, 2.0, "r", 1, juce::Colours::red), -1);
    EXPECT_FALSE (ext->setProjectMarker (1, 1.0, "m", juce::Colours::red));
    EXPECT_FALSE (ext->deleteProjectMarker (1));
    EXPECT_FALSE (ext->deleteProjectRegion (1));
    EXPECT_TRUE (ext->enumProjectMarkers().isEmpty());
    EXPECT_TRUE (ext->enumProjectRegions().isEmpty());
    EXPECT_FALSE (ext->isAudioRunning());
    ext->transportPlay (true);
    ext->transportRecord (true);
    ext->transportRewind();
    ext->setCursorPosition (1.0);
    // With their functions absent the transport and cursor calls do nothing, so no call reaches
    // the host.
    EXPECT_TRUE (fake.calls.empty());
}

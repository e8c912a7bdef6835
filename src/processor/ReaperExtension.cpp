/*
 * Binds the host's API functions by name into a function-pointer table and wraps them for
 * transport, the edit cursor and project markers and regions. attach asks the host context for the
 * application object, loads the shared table once under a mutex, and refuses a host without
 * GetCursorPosition. Each wrapper checks the pointers it needs and otherwise does nothing or
 * returns -1 or false. Markers and regions are read through a single enumeration that each public
 * list filters by kind.
 */
#include "processor/ReaperExtension.h"

#include <mutex>

namespace
{
// The host's flag that marks a colour as set; 0 alone means the host's default colour.
constexpr int customColourFlag = 0x1000000;

// A function-local static, so the mutex exists on first use whatever the order of static
// initialisation.
std::mutex& tableMutex()
{
    static std::mutex m;
    return m;
}

template <typename Function> void load (IReaperHostApplication& app, const char* name, Function& f)
{
    // A name the host does not offer leaves the pointer null, which every wrapper checks.
    f = reinterpret_cast<Function> (app.getReaperApi (name));
}

void loadTable (IReaperHostApplication& app, ReaperFunctions& t)
{
    load (app, "Audio_IsRunning", t.Audio_IsRunning);
    load (app, "ColorToNative", t.ColorToNative);
    load (app, "AddProjectMarker2", t.AddProjectMarker2);
    load (app, "CountProjectMarkers", t.CountProjectMarkers);
    load (app, "CSurf_GoStart", t.CSurf_GoStart);
    load (app, "CSurf_OnRecord", t.CSurf_OnRecord);
    load (app, "CSurf_OnStop", t.CSurf_OnStop);
    load (app, "DeleteProjectMarker", t.DeleteProjectMarker);
    load (app, "EnumProjectMarkers2", t.EnumProjectMarkers2);
    load (app, "EnumProjects", t.EnumProjects);
    load (app, "GetCursorPosition", t.GetCursorPosition);
    load (app, "OnPlayButton", t.OnPlayButton);
    load (app, "OnStopButton", t.OnStopButton);
    load (app, "SetEditCurPos", t.SetEditCurPos);
    load (app, "SetProjectMarker3", t.SetProjectMarker3);
    // Set only after every lookup, and attach calls this under the mutex, so two attaches cannot
    // load the same table twice.
    t.loaded = true;
}
} // namespace

ReaperFunctions& ReaperFunctions::process()
{
    // One table for the whole process; attach uses it by default.
    static ReaperFunctions table;
    return table;
}

std::unique_ptr<ReaperExtension> ReaperExtension::attach (HostApplicationContext* context, ReaperFunctions& table)
{
    if (context == nullptr)
        return nullptr;
    auto* app = context->queryReaperHostApplication();
    if (app == nullptr)
        return nullptr;

    // Built before the checks so the reference the context added is owned by the unique_ptr and
    // released on the early return below.
    std::unique_ptr<ReaperExtension> extension (new ReaperExtension (app, table));
    {
        const std::lock_guard<std::mutex> lock (tableMutex());
        // Checked under the lock so only the first attach of a table asks the host for functions.
        if (! table.loaded)
            loadTable (*app, table);
    }
    if (table.GetCursorPosition == nullptr)
        return nullptr; // the destructor releases the application object
    return extension;
}

ReaperExtension::~ReaperExtension()
{
    if (application != nullptr)
        application->release();
}

bool ReaperExtension::isAudioRunning() const
{
    // A host without Audio_IsRunning reports audio as not running.
    return api.Audio_IsRunning != nullptr && api.Audio_IsRunning() != 0;
}

void ReaperExtension::transportPlay (bool start)
{
    // Both functions are required, so a start and its matching stop are always available together.
    if (api.OnPlayButton == nullptr || api.OnStopButton == nullptr)
        return;
    start ? api.OnPlayButton() : api.OnStopButton();
}

void ReaperExtension::transportRecord (bool start)
{
    if (api.CSurf_OnRecord == nullptr || api.CSurf_OnStop == nullptr)
        return;
    start ? api.CSurf_OnRecord() : api.CSurf_OnStop();
}

void ReaperExtension::transportRewind()
{
    if (api.CSurf_GoStart != nullptr)
        api.CSurf_GoStart();
}

void ReaperExtension::setCursorPosition (double seconds)
{
    if (api.SetEditCurPos != nullptr)
        api.SetEditCurPos (seconds, true, true);
}

bool ReaperExtension::isMarkerApiAvailable() const
{
    // All seven are needed because add, set, delete and enumerate all go through currentProject
    // and ColorToNative without further checks.
    return api.EnumProjects != nullptr && api.ColorToNative != nullptr && api.AddProjectMarker2 != nullptr &&
           api.DeleteProjectMarker != nullptr && api.SetProjectMarker3 != nullptr &&
           api.CountProjectMarkers != nullptr && api.EnumProjectMarkers2 != nullptr;
}

ReaProject* ReaperExtension::currentProject() const
{
    // Calls EnumProjects without a null check, so callers check isMarkerApiAvailable first.
    return api.EnumProjects (-1, nullptr, 0);
}

int ReaperExtension::colourCode (juce::Colour colour) const
{
    // A default juce::Colour (zero ARGB) maps to 0, the host default; any other colour, even
    // opaque black, is converted and flagged as set.
    if (colour == juce::Colour())
        return 0;
    return api.ColorToNative (colour.getRed(), colour.getGreen(), colour.getBlue()) | customColourFlag;
}

int ReaperExtension::addProjectMarker (double position, const juce::String& name, int wantIndex, juce::Colour colour)
{
    if (! isMarkerApiAvailable())
        return -1;
    // A marker is added as a non-region with a zero end position; the host's result is returned as
    // is.
    return api.AddProjectMarker2 (currentProject(), false, position, 0.0, name.toRawUTF8(), wantIndex,
                                  colourCode (colour));
}

int ReaperExtension::addProjectRegion (double start, double end, const juce::String& name, int wantIndex,
                                       juce::Colour colour)
{
    if (! isMarkerApiAvailable())
        return -1;
    return api.AddProjectMarker2 (currentProject(), true, start, end, name.toRawUTF8(), wantIndex, colourCode (colour));
}

bool ReaperExtension::setProjectMarker (int index, double position, const juce::String& name, juce::Colour colour)
{
    if (! isMarkerApiAvailable())
        return false;
    return api.SetProjectMarker3 (currentProject(), index, false, position, 0.0, name.toRawUTF8(), colourCode (colour));
}

bool ReaperExtension::deleteProjectMarker (int index)
{
    return isMarkerApiAvailable() && api.DeleteProjectMarker (currentProject(), index, false);
}

bool ReaperExtension::deleteProjectRegion (int index)
{
    return isMarkerApiAvailable() && api.DeleteProjectMarker (currentProject(), index, true);
}

template <typename Visit> void ReaperExtension::enumerate (Visit&& visit)
{
    if (! isMarkerApiAvailable())
        return;
    auto* project = currentProject();
    int markers = 0, regions = 0;
    // Markers and regions share one index range: 2 markers and 1 region give i = 0, 1, 2, and each
    // entry reports its own kind.
    api.CountProjectMarkers (project, &markers, &regions);
    for (int i = 0; i < markers + regions; ++i)
    {
        bool isRegion = false;
        double position = 0.0, end = 0.0;
        const char* name = nullptr;
        int index = 0;
        api.EnumProjectMarkers2 (project, i, &isRegion, &position, &end, &name, &index);
        // A null name from the host becomes an empty string.
        visit (isRegion, position, end, juce::String::fromUTF8 (name != nullptr ? name : ""), index);
    }
}

juce::Array<ReaperExtension::Marker> ReaperExtension::enumProjectMarkers()
{
    juce::Array<Marker> list;
    enumerate (
        [&] (bool isRegion, double position, double, const juce::String& name, int index)
        {
            // Regions are skipped here; enumProjectRegions keeps only those.
            if (! isRegion)
                list.add ({position, name, index});
        });
    return list;
}

juce::Array<ReaperExtension::Region> ReaperExtension::enumProjectRegions()
{
    juce::Array<Region> list;
    enumerate (
        [&] (bool isRegion, double start, double end, const juce::String& name, int index)
        {
            if (isRegion)
                list.add ({start, end, name, index});
        });
    return list;
}

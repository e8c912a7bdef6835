#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

/** The host-API extension of one DAW: an application object that hands out the host's API
    functions by name. This is the project's own small interface in its place; the product
    never attaches it, but the processor base keeps the operations complete. */
class IReaperHostApplication
{
public:
    virtual ~IReaperHostApplication() = default;
    virtual void addRef() = 0;
    virtual void release() = 0;
    /** The host function of that name, or null when the host does not offer it. */
    virtual void* getReaperApi (const char* name) = 0;
};

/** The context a VST3 host hands a plug-in, as far as the extension needs it. */
class HostApplicationContext
{
public:
    virtual ~HostApplicationContext() = default;
    /** The host-API application object with one reference added for the caller, or null. */
    virtual IReaperHostApplication* queryReaperHostApplication() = 0;
};

struct ReaProject; // the host's project, opaque

/** The host functions the processor base calls; a function the host does not offer stays null. */
struct ReaperFunctions
{
    int (*Audio_IsRunning)() = nullptr;
    int (*ColorToNative) (int r, int g, int b) = nullptr;
    int (*AddProjectMarker2) (ReaProject*, bool isRegion, double position, double regionEnd, const char* name,
                              int wantIndex, int colour) = nullptr;
    int (*CountProjectMarkers) (ReaProject*, int* markers, int* regions) = nullptr;
    void (*CSurf_GoStart)() = nullptr;
    void (*CSurf_OnRecord)() = nullptr;
    void (*CSurf_OnStop)() = nullptr;
    bool (*DeleteProjectMarker) (ReaProject*, int index, bool isRegion) = nullptr;
    int (*EnumProjectMarkers2) (ReaProject*, int i, bool* isRegion, double* position, double* regionEnd,
                                const char** name, int* index) = nullptr;
    ReaProject* (*EnumProjects) (int i, char* fileName, int fileNameSize) = nullptr;
    double (*GetCursorPosition)() = nullptr;
    void (*OnPlayButton)() = nullptr;
    void (*OnStopButton)() = nullptr;
    void (*SetEditCurPos) (double seconds, bool moveView, bool seekPlay) = nullptr;
    bool (*SetProjectMarker3) (ReaProject*, int index, bool isRegion, double position, double regionEnd,
                               const char* name, int colour) = nullptr;

    bool loaded = false;

    /** The table of the process, loaded by the first attach and never reset. */
    static ReaperFunctions& process();
};

/** An attached host-API extension: the application object (one reference held) and the
    function table. Message thread, except `isAudioRunning`, which the audio thread may call. */
class ReaperExtension
{
public:
    struct Marker
    {
        double position = 0.0;
        juce::String name;
        int index = 0;
    };
    struct Region
    {
        double start = 0.0, end = 0.0;
        juce::String name;
        int index = 0;
    };

    /** Attaches to a host context. Null when the context is null, does not offer the
        application object, or the host lacks GetCursorPosition. The first attach of a table
        asks the host for every function; later ones reuse the table. */
    static std::unique_ptr<ReaperExtension> attach (HostApplicationContext* context,
                                                    ReaperFunctions& table = ReaperFunctions::process());
    ~ReaperExtension();

    bool isAudioRunning() const;

    void transportPlay (bool start);
    void transportRecord (bool start);
    void transportRewind();
    void setCursorPosition (double seconds);

    /** True when every marker and region function is there. */
    bool isMarkerApiAvailable() const;
    int addProjectMarker (double position, const juce::String& name, int wantIndex, juce::Colour colour);
    int addProjectRegion (double start, double end, const juce::String& name, int wantIndex, juce::Colour colour);
    bool setProjectMarker (int index, double position, const juce::String& name, juce::Colour colour);
    bool deleteProjectMarker (int index);
    bool deleteProjectRegion (int index);
    juce::Array<Marker> enumProjectMarkers();
    juce::Array<Region> enumProjectRegions();

private:
    ReaperExtension (IReaperHostApplication* app, ReaperFunctions& table) : application (app), api (table) {}

    ReaProject* currentProject() const;
    int colourCode (juce::Colour colour) const;
    template <typename Visit> void enumerate (Visit&& visit);

    IReaperHostApplication* application;
    ReaperFunctions& api;
};

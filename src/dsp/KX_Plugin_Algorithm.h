#pragma once

#include "dsp/KX_ParameterStack.h"

class KX_Algorithm_GUI_Bridge;

/** The interface between the algorithm host and an algorithm. Every process call handles
    exactly one sample frame at the algorithm's working rate, on the audio thread; an output
    may alias its input. */
class KX_Plugin_Algorithm
{
public:
    virtual ~KX_Plugin_Algorithm() = default;

    virtual void processMono (double& in, double& out) = 0;
    virtual void processStereo (double& inL, double& inR, double& outL, double& outR) = 0;

    /** The external sidechain is in use for this frame; by default it is ignored. */
    virtual void processMonoSidechain (double& in, double& sc, double& out)
    {
        (void) sc;
        processMono (in, out);
    }

    virtual void processStereoSidechain (double& inL, double& inR, double& scL, double& scR, double& outL, double& outR)
    {
        (void) scL;
        (void) scR;
        processStereo (inL, inR, outL, outR);
    }

    /** Reads the changed entries of the own stack; called at the start of every frame. */
    virtual void findParameterChanges() = 0;

    /** Stores the meter bridge to push into; null stops the pushing. */
    virtual void linkGuiBridge (KX_Algorithm_GUI_Bridge* bridge) { guiBridge = bridge; }

    KX_ParameterStack parameters;
    KX_Algorithm_GUI_Bridge* guiBridge = nullptr;
    bool flushPending = true;
    /** Written by the host; the algorithm never reads them. */
    int instanceId = -1;
    int slotIndex = -1;
    /** Written by the algorithm's set-up. */
    int sampleRate = 44100;
    int numChannels = 2;
};

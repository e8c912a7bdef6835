#pragma once

#include <vector>

/** The process-wide table of parameter indices. 0 to 13 are the host parameters (and at the
    same time their ids in the algorithm parameter stacks); 14 to 17 exist only in the
    algorithm stacks. Filled once and never changed. */
struct KXPStruct
{
    int active = 0;
    int tilt = 1;
    int crossover = 2;
    int depth = 3;
    int focus_listen = 4;
    int ch_mode = 5;
    int ch_link_lr = 6;
    int ch_weight_ms = 7;
    int bypass_master = 8;
    int recover = 9;
    int delta = 10;
    int sidechain = 11;
    /** Host side: the Quality choice; algorithm side: the oversampling factor ("oversamplingX"). */
    int oversampling = 12;
    int output = 13;

    /** Reserved for further indices; nothing fills or reads it. */
    std::vector<int> reserved;

    int hostSampleRate = 14;
    int latencySamples = 15;
    int numChannels = 16;
    int delta_include_recover = 17;

    /** Number of host parameters. */
    int count = 14;
};

/** An inline variable is initialised exactly once however many translation units include it. */
inline const KXPStruct KXP{};

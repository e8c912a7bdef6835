#pragma once

#include "dsp/KX_ParameterStack.h"

/** The processor's side of the algorithm parameters: the master stack's entries, the
    oversampling factor chosen from Quality and the rate, and the preparation of the master. */
namespace KX_MasterStack
{
/** Adds the 18 algorithm entries to an empty master stack, in the processor's order. */
void addEntries (KX_ParameterStack& master);

/** The oversampling factor (1, 2, 4 or 8) for a Quality index (0 Off, 1 Normal, 2 High,
    3 Ultra, clamped) at a host rate in Hz. */
int oversamplingFactor (int quality, int hostRate) noexcept;

/** Writes channel count, host rate and factor into the master (they jump) and gives the master
    and its entries the host rate and a smoothing interval of 2 ms of host samples. The caller
    then flushes the algorithm host. */
void prepare (KX_ParameterStack& master, int hostRate, int numChannels, int factor) noexcept;
} // namespace KX_MasterStack

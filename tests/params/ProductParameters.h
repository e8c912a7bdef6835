/*
 * Gives the fourteen parameters fixed indices and builds each one on request. The enumerators run
 * from active = 0 to output = 13, so productParameterCount, placed last, equals 14 and can size
 * arrays and bound loops. makeProductParameter turns one index into a newly made parameter of the
 * matching kind, with the same ids, ranges, defaults, value texts and flags each time it is
 * called. Callers therefore get identical fixtures by looping over 0 to productParameterCount - 1.
 */
#pragma once

// The product's fourteen parameters, built as the processor builds them: a fixture for the
// parameter model's tests.

#include "params/BooleanParameter.h"
#include "params/DiscreteParameter.h"
#include "params/FrequencyParameter.h"

#include <memory>
#include <vector>

namespace orvel::test
{
// The order here is the order of the parameters' indices, so moving an enumerator changes which
// index each parameter is registered under.
enum ProductIndex
{
    active,
    tilt,
    crossover,
    depth,
    focus_listen,
    ch_mode,
    ch_link_lr,
    ch_weight_ms,
    bypass_master,
    recover,
    delta,
    sidechain,
    oversampling,
    output,
    productParameterCount
};

// The caller owns the returned parameter. Any index outside 0 to 13, such as productParameterCount
// or -1, returns nullptr.
inline std::unique_ptr<Parameter> makeProductParameter (int index)
{
    switch (index)
    {
    case active:
        // Active is the only boolean here whose default is true; bypass_master, delta and
        // sidechain start false.
        return std::make_unique<BooleanParameter> ("active", "Active", "", true, "Off|On", 0x10);
    case tilt:
        return std::make_unique<Parameter> ("tilt", "Tilt", "dB", -12, 12, 0, 1, "", 0);
    case crossover:
        return std::make_unique<FrequencyParameter> ("crossover", "Crossover", 500, 15000, 4000, 0, "", 0);
    case depth:
        return std::make_unique<Parameter> ("depth", "Depth", "", 0, 10, 0, 1, "", 0);
    case focus_listen:
        return std::make_unique<DiscreteParameter> ("focus_listen", "Focus Listen", "", 0, 2, 0, "Off|LF|HF", 0x10);
    case ch_mode:
        return std::make_unique<DiscreteParameter> ("ch_mode", "Ch Mode", "", 0, 1, 0, "L/R|M/S", 0x4);
    case ch_link_lr:
        return std::make_unique<Parameter> ("ch_link_lr", "Link L/R", "%", 0, 100, 0, 0, "", 0);
    case ch_weight_ms:
        return std::make_unique<Parameter> ("ch_weight_ms", "Weight M/S", "%", -100, 100, 0, 0, "Side only|Mid only",
                                            0);
    case bypass_master:
        return std::make_unique<BooleanParameter> ("bypass_master", "Bypass Master", "", false, "Off|On", 0x1110);
    case recover:
        return std::make_unique<Parameter> ("recover", "Recover", "%", 0, 200, 100, 0, "", 0);
    case delta:
        return std::make_unique<BooleanParameter> ("delta", "Delta", "", false, "Off|On", 0x110);
    case sidechain:
        return std::make_unique<BooleanParameter> ("sidechain", "Sidechain", "", false, "Off|On", 0x110);
    case oversampling:
        return std::make_unique<DiscreteParameter> ("oversampling", "Quality", "", 0, 3, 0, "Off|Normal|High|Ultra",
                                                    0x100);
    case output:
        return std::make_unique<Parameter> ("output", "Output", "dB", -6, 6, 0, 1, "", 0);
    default:
        return nullptr;
    }
}
} // namespace orvel::test

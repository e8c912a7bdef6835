#pragma once

// Helpers for the tests of the parameter manager's operations: a readable picture of an
// instance's whole state, a settable clock for the undo history, and managers with bands and
// string values, which the product itself does not have.

#include "ProductManager.h"

#include <memory>

namespace orvel::test
{
/** Every value, the current slot, all slot names, A/B and the string values as text, so that
    two states compare with a readable difference. */
inline juce::String describeState (UberParamManager& uber)
{
    auto& pm = uber.getParamManager();
    juce::String s;
    const auto values = [&s, &pm] (const ParamManager::Preset& p)
    {
        for (int i = 0; i < pm.getNumParams(); ++i)
            s << juce::String (p.getValue (i), 9) << " ";
        for (const auto& [k, v] : p.stringValues)
            s << k << "=" << v << " ";
        s << "\n";
    };
    s << "values ";
    for (int i = 0; i < pm.getNumParams(); ++i)
        s << juce::String (pm[i]->getLogicalValue(), 9) << " ";
    s << "\nstrings ";
    for (const auto& [k, v] : pm.getStringParameters())
        s << k << "=" << v << " ";
    s << "\nbands " << pm.getNumBands();
    s << "\ncurrent " << pm.getCurrentPreset() << " bActive " << (int) pm.isBActive() << " linked "
      << (int) pm.isLinked() << "\nnames ";
    for (int i = 0; i < pm.getNumPresets(); ++i)
        s << pm.getPresetName (i) << "|";
    // The active side, or both while linked, is the live state; only the other side's
    // stored values are state of their own.
    if (! pm.isLinked())
    {
        s << "\ninactive ";
        values (pm.isBActive() ? pm.getStateA() : pm.getStateB());
    }
    return s;
}

/** The undo and redo descriptions, newest first. */
inline juce::String describeHistory (UberParamManager& uber)
{
    juce::String s;
    for (int i = 0; i < uber.undoInfo.getUndoItemsCount(); ++i)
        s << "undo: " << uber.getUndoItemText (i) << "\n";
    for (int i = 0; i < uber.undoInfo.getRedoItemsCount(); ++i)
        s << "redo: " << uber.getRedoItemText (i) << "\n";
    return s;
}

/** A millisecond counter the test moves by hand. */
struct ManualClock
{
    juce::uint32 now = 1000;
    void install (UberParamManager& uber)
    {
        uber.undoInfo.setClock ([this] { return now; });
    }
};

constexpr int bandGainKey = 5;

/** Index 0 "mix", indices 1 and 2 the static bands 0 and 1 of a gain template under key 5,
    and one string value "title". */
inline std::unique_ptr<UberParamManager> makeBandedFacade()
{
    auto manager = std::make_unique<ParamManager> (3, 4, 2);
    manager->addParameter (0, new Parameter ("mix", "Mix", "%", 0, 100, 50, 0, "", 0));
    manager->registerBandsParameterAndParameter (
        bandGainKey, new BandsParamList::Param (new Parameter ("gain", "Gain", "dB", -12, 12, 0, 1, "", 0), 0, {1, 2}),
        {}, {});
    manager->setStringParameters ({{"title", "Intro"}});
    manager->commit();
    return std::make_unique<UberParamManager> (manager.release(), configName);
}

inline int bandId (int band, int key)
{
    return BandsParamList::firstBandId + band * BandsParamList::bandIdStride + key;
}
} // namespace orvel::test

#pragma once

// Local data as the product itself writes it, for the tests of the two settings dialogs that
// export, import and delete the maker's settings folder.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace orvel::test
{
/** A product setting, a shared setting (drag sensitivity 42, saved) and a user preset named
    "My own preset", written through the processor. */
inline void writeUserData (OrvelProcessor& processor)
{
    auto& store = processor.getUberParamManager();
    store.setConfigValue ("sliderIncrement", "mode", "1");
    store.setConfigValue ("rendering", "always_highest_quality", "yes");
    processor.getGlobalParams()[QuillonAudioProcessor::mouseSensitivity]->setLogicalValue (42.0, true);
    processor.getGlobalParams().saveConfig();
    const int slot = processor.getParamManager().getFreeUserPreset (QuillonAudioProcessor::configFileName);
    ASSERT_GE (slot, 0);
    store.saveCurrentFactoryPresetAsUserFromUI (slot, "My own preset");
}
} // namespace orvel::test

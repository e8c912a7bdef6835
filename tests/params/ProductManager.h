#pragma once

// The product's parameter manager as the processor builds it (14 parameters, 34 slots of which
// 20 user slots, the factory presets file from disk), and helpers for tests that touch the
// settings folder under the temporary HOME.

#include "ProductParameters.h"
#include "params/ParamManager.h"
#include "params/UberParamManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test
{
constexpr int productSlotCount = 34;
constexpr int productUserSlotCount = 20;
constexpr int firstUserSlot = productSlotCount - productUserSlotCount;
inline const char* const configName = "Orvel.conf";

inline juce::File factoryPresetsFile()
{
    return juce::File (ORVEL_RESOURCES_DIR).getChildFile ("presets.xml");
}

/** Committed, without the factory presets loaded. */
inline std::unique_ptr<ParamManager> makeCommittedManager()
{
    auto manager = std::make_unique<ParamManager> (productParameterCount, productSlotCount, productUserSlotCount);
    for (int i = 0; i < productParameterCount; ++i)
        manager->addParameter (i, makeProductParameter (i).release());
    manager->commit();
    return manager;
}

/** As the processor builds it: committed and with the factory presets. */
inline std::unique_ptr<ParamManager> makeProductManager()
{
    auto manager = makeCommittedManager();
    const auto root = juce::parseXML (factoryPresetsFile());
    manager->setFactoryDefaults (root.get());
    return manager;
}

inline std::unique_ptr<UberParamManager> makeFacade()
{
    return std::make_unique<UberParamManager> (makeProductManager().release(), configName);
}

inline juce::File configFile()
{
    return juce::File (ParamList::getConfigFileFullPath (configName));
}

/** Every test starts without settings files and with an empty shared cache. */
struct SettingsFolderTest : public ::testing::Test
{
    SettingsFolderTest() { reset(); }
    ~SettingsFolderTest() override { reset(); }

    static void reset()
    {
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
    }
};
} // namespace orvel::test

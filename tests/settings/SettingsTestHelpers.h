#pragma once

// Shared pieces of the settings tests: an editor stand-in that records what the sections ask of
// it (optionally with a real version lookup), the product processor, and the settings files as
// they are on disk.

#include "OverlayTestHelpers.h"
#include "SettingsFiles.h"
#include "editor/VersionLookup.h"
#include "params/ParamList.h"
#include "processor/PluginProcessor.h"
#include "settings/KX_SettingsEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvel::test
{
/** The editor as the settings sections see it. With a lookup endpoint it runs the real version
    lookup and reports its counters. */
struct TestSettingsEditor : KX_SettingsEditor
{
    TestSettingsEditor() = default;
    TestSettingsEditor (UberParamManager& store, const juce::String& endpoint)
        : lookup (std::make_unique<VersionLookup> (store, endpoint))
    {
    }

    float getUiScale() const override { return uiScale; }
    void setScale (float s) override
    {
        scaleCalls.push_back (s);
        uiScale = s;
        if (onScale)
            onScale (s);
    }
    void updateSliderMode (int mode, int sensitivity, int incrementMode) override
    {
        sliderModes.push_back ({mode, sensitivity, incrementMode});
    }
    void checkProductUpdateExists (bool force) override
    {
        ++lookupsStarted;
        if (lookup != nullptr)
            lookup->checkProductUpdateExists (force);
    }
    bool isUpdateAvailable() const override
    {
        return lookup != nullptr ? lookup->isUpdateAvailable() : updateAvailable;
    }
    int getLookupAnswerCount() const override { return lookup != nullptr ? lookup->getAnswerCount() : 0; }
    int getLookupFailureCount() const override { return lookup != nullptr ? lookup->getFailureCount() : 0; }
    void showAlert (const ProductAlert& alert) override { alerts.push_back (alert); }

    float uiScale = 1.0f;
    std::function<void (float)> onScale;
    std::vector<float> scaleCalls;
    std::vector<std::array<int, 3>> sliderModes;
    /** Every alert asked for, in order. */
    std::vector<ProductAlert> alerts;
    int lookupsStarted = 0;
    bool updateAvailable = false;
    std::unique_ptr<VersionLookup> lookup;
};

/** Every test starts from an empty settings folder and a new product processor. */
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsFolder().deleteRecursively();
        processor = std::make_unique<OrvelProcessor>();
    }
    void TearDown() override
    {
        processor.reset();
        settingsFolder().deleteRecursively();
    }

    std::unique_ptr<OrvelProcessor> processor;
};

/** Clicks a button through its click handling and lets the click run. */
inline void clickAndWait (juce::Button& b)
{
    b.triggerClick();
    pump (20);
}
} // namespace orvel::test

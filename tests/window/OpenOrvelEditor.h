#pragma once

// Orvel's editor as a host opens it: a processor made by the module's factory and its editor in a
// desktop window, past the start-up curtain.

#include "EditorTestKit.h"
#include "params/ParamList.h"
#include "params/UberParamManager.h"
#include "processor/PluginProcessor.h"
#include "window/OrvelEditor.h"

#include <optional>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace orvel::test
{
/** An empty settings folder from construction to destruction; for one instance at a time. */
struct FreshSettingsFolder
{
    FreshSettingsFolder() { reset(); }
    ~FreshSettingsFolder() { reset(); }
    static void reset()
    {
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
    }
};

struct OpenOrvelEditor
{
    /** Opens the editor where the window system puts it, or at topLeft on the screen. */
    explicit OpenOrvelEditor (std::optional<juce::Point<int>> topLeft = {})
        : processor (dynamic_cast<OrvelProcessor*> (createPluginFilter()))
    {
        usePrivateDisplay();
        open (topLeft);
    }
    ~OpenOrvelEditor() { close(); }

    void open (std::optional<juce::Point<int>> topLeft = {})
    {
        editor.reset (dynamic_cast<OrvelEditor*> (processor->createEditorIfNeeded()));
        if (topLeft)
            editor->setTopLeftPosition (*topLeft);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Past the start-up curtain (gone at the fourth tick), as the user sees the editor.
        runMessageLoopUntil ([this] { return editor->getTickCount() >= 5; });
    }
    void close()
    {
        editor.reset();
        runMessageLoopFor (30);
    }

    UberParamManager& store() { return processor->getUberParamManager(); }
    Parameter& parameter (int index) { return *store().getParamManager()[index]; }
    /** A stored setting; empty when there is none. */
    juce::String config (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        store().getConfigValue (section, key, value);
        return value;
    }

    std::unique_ptr<OrvelProcessor> processor;
    std::unique_ptr<OrvelEditor> editor;
};
} // namespace orvel::test

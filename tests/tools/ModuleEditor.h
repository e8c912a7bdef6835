#pragma once

// The built module loaded as a host loads it, with its editor open in a host window: the start of
// the tests that run a host in a process of their own.

#include "HostKit.h"
#include "HostedEditor.h"

#include <memory>

namespace orvel::test
{
struct ModuleEditor
{
    /** Loads the bundle (48 kHz, blocks of 256) and opens its editor; false, with `error` set,
        when either fails. */
    bool open (const juce::File& bundle, juce::String& error)
    {
        module = orvel::host::HostedModule::load (bundle, 48000.0, 256, error);
        if (module != nullptr)
            editor = orvel::host::HostedEditor::open (module->processor(), error);
        return editor != nullptr;
    }

    // Declared in this order, the editor goes before the module that made it.
    std::unique_ptr<orvel::host::HostedModule> module;
    std::unique_ptr<orvel::host::HostedEditor> editor;
};
} // namespace orvel::test

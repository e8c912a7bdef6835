#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The transport to a signal path running elsewhere. Messages are a four-character code
    packed big-endian into 32 bits and one value. */
class RemoteDSPBackend
{
public:
    virtual ~RemoteDSPBackend() = default;

    /** Sends one message; false when it could not be sent now. */
    virtual bool send (std::uint32_t code, const juce::var& value) = 0;
    /** Receives one message; false when none could be received. */
    virtual bool receive (std::uint32_t& code, juce::var& value) = 0;
};

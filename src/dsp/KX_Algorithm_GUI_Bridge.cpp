#include "dsp/KX_Algorithm_GUI_Bridge.h"

void KX_Algorithm_GUI_Bridge::pushData (const Payload& data)
{
    const int previousNewest = newestIndex.load();
    const int free1 = writeIndex.load();

    // The push before the newest becomes readable first; the slot it replaces is free again.
    const int free2 = readIndex.exchange (previousNewest);

    // A slow reader may still be copying the slot we would normally write: take the other free
    // one. The exchanges order this check after any claim whose re-check could still pass.
    const int target = claimedIndex.load() == free1 ? free2 : free1;

    auto& slot = slots[(size_t) target];
    if (slot.size() != data.size())
        slot.resize (data.size());
    for (size_t c = 0; c < data.size(); ++c)
        slot[c] = data[c];

    newestIndex.exchange (target);
    writeIndex.store (target == free1 ? free2 : free1);
    fresh.store (true);
}

bool KX_Algorithm_GUI_Bridge::readData (Payload& out)
{
    if (! fresh.exchange (false))
        return false;

    // Claim the read slot, then make sure it is still the read slot: a writer that rotated in
    // between either saw the claim or has moved the read index on, and we claim again.
    int index = readIndex.load();
    for (;;)
    {
        claimedIndex.exchange (index);
        const int now = readIndex.load();
        if (now == index)
            break;
        index = now;
    }

    out = slots[(size_t) index];
    claimedIndex.store (noSlot);
    return true;
}

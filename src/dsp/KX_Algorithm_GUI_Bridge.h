#pragma once

#include <armadillo>

#include <array>
#include <atomic>
#include <vector>

/** Lock-free hand-over of meter data from the audio thread to the editor through three slots.
    The reader always receives the push made before the newest one. One writer, one reader. */
class KX_Algorithm_GUI_Bridge
{
public:
    using Payload = std::vector<arma::Col<double>>;

    /** Room for `reservedColumns` columns in every slot, so that pushes of that many columns of
        up to 16 values (which a column keeps in place) allocate nothing, not even the first. */
    KX_Algorithm_GUI_Bridge()
    {
        for (auto& slot : slots)
            slot.reserve (reservedColumns);
    }

    static constexpr size_t reservedColumns = 8;

    /** Audio thread: copies data into a free slot and publishes it. Allocates only while the
        slots first take the sizes of a payload larger than the room reserved. */
    void pushData (const Payload& data);

    /** Message thread: when a push has arrived since the last read, copies the slot holding the
        push before the newest into out, clears the fresh mark and returns true; otherwise leaves
        out untouched and returns false. The slot is claimed while it is copied, so no push can
        write into it meanwhile. */
    bool readData (Payload& out);

    /** True when a push has arrived since the last read. */
    bool isFresh() const noexcept { return fresh.load(); }

    std::array<Payload, 3> slots;
    /** The slot written by the latest push. */
    std::atomic<int> newestIndex{0};
    /** The slot the reader takes: the push before the newest. */
    std::atomic<int> readIndex{1};
    /** The slot the next push writes (unless the reader still holds it). */
    std::atomic<int> writeIndex{2};
    std::atomic<bool> fresh{false};

private:
    static constexpr int noSlot = -1;
    /** The slot the reader is copying, or noSlot. */
    std::atomic<int> claimedIndex{noSlot};
};

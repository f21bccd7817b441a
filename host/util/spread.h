// An order for handing out count items to threads one claim at a time: consecutive claims take
// items of different blocks, one block a thread, so that threads filling a new buffer start far
// apart in it. Threads that wrote neighbouring stretches put their first results into the same
// fresh pages and queued on the one lock of the page table those share.
#ifndef HOST_SPREAD_H
#define HOST_SPREAD_H

#include <algorithm>
#include <cstddef>

namespace fhost {

struct SpreadOrder {
    SpreadOrder(size_t count, size_t threads)
        : count(count), blocks(std::max<size_t>(1, std::min(count, threads))), perBlock((count + blocks - 1) / blocks)
    {
    }
    // Claims run from 0 to claims(); some claim no item (the last block may be short).
    size_t claims() const { return blocks * perBlock; }
    // The item of claim c, false when it has none.
    bool item(size_t c, size_t &index) const
    {
        index = (c % blocks) * perBlock + c / blocks;
        return index < count;
    }

    const size_t count, blocks, perBlock;
};

}  // namespace fhost

#endif

/*
 * Turns pointers into 32-bit handles and back: by a plain cast where addresses are 32 bits wide,
 * otherwise through one static table that issue fills, get reads and retire clears.
 */
#include "buffer_handles.h"

#if UINTPTR_MAX == 0xffffffffu

PluginWord bufferHandleIssue(void *p) { return PluginWord(reinterpret_cast<uintptr_t>(p)); }
void *bufferHandleGet(PluginWord handle) { return reinterpret_cast<void *>(uintptr_t(handle)); }
void *bufferHandleRetire(PluginWord handle) { return bufferHandleGet(handle); }

#else

#include <new>
#include <vector>

namespace {
// Slot i holds the memory of handle i + 1; a retired slot holds null and is reused first.
std::vector<void *> &table()
{
    static std::vector<void *> slots;
    return slots;
}
}

PluginWord bufferHandleIssue(void *p)
{
    // A stored null would read as a free slot.
    if (!p)
        return 0;
    std::vector<void *> &slots = table();
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slots[i]) {
            slots[i] = p;
            return PluginWord(i + 1);
        }
    // Keeps index + 1 within 32 bits, so no handle wraps to 0.
    if (slots.size() >= 0xfffffffeu)
        return 0;
    try {
        slots.push_back(p);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return PluginWord(slots.size());
}

void *bufferHandleGet(PluginWord handle)
{
    const std::vector<void *> &slots = table();
    return handle != 0 && handle <= slots.size() ? slots[handle - 1] : nullptr;
}

void *bufferHandleRetire(PluginWord handle)
{
    // Nothing is freed here; retiring again before the slot is reused finds null and returns it.
    void *p = bufferHandleGet(handle);
    if (p)
        table()[handle - 1] = nullptr;
    return p;
}

#endif

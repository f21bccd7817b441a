/* Host side of the callback slot encoding (the library side is slotFor in plugin_library.h).
 * A slot holds a plain address on 32-bit platforms and the signed byte offset of the callback
 * from the library's Info array on 64-bit ones; 0 is null on both. */
#ifndef PLUGIN_SLOTS_H
#define PLUGIN_SLOTS_H

#include "plugin_contract.h"

static inline void *pluginSlotDecode(const InfoEntry *info, PluginWord slot)
{
    if (slot == 0)
        return NULL;
#if UINTPTR_MAX == 0xffffffffu
    (void)info;
    return (void *)(uintptr_t)slot;
#else
    return (void *)((const char *)info + (int32_t)slot);
#endif
}

#endif

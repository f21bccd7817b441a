// Library side of the contract: the export declarations every plug-in shares, the callback
// slot encoding and typed views of the record. Included by library code only.
#ifndef PLUGIN_LIBRARY_H
#define PLUGIN_LIBRARY_H

#include "plugin_contract.h"

// Info and Total are declared here with C linkage and default visibility; a library defines its
// table as plain `const InfoEntry Info[] = {...};` and inherits both. On win32 the .def file lists
// exactly these two exports.
#if defined(_WIN32)
#define PLUGIN_EXPORT
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
extern PLUGIN_EXPORT const InfoEntry Info[];
extern PLUGIN_EXPORT int32_t Total;
}

// Defined by each library next to its Info table, so Total is derived and never counted by hand.
extern const int32_t pluginEntryCount;
#define PLUGIN_ENTRY_COUNT(table) const int32_t pluginEntryCount = int32_t(sizeof(table) / sizeof((table)[0]))

// The module instance handle given at process attach (win32); null natively.
extern void *pluginModuleHandle;

inline ContextRecord *fullRecord(void *record) { return static_cast<ContextRecord *>(record); }
inline CompactRecord *compactRecord(void *record) { return static_cast<CompactRecord *>(record); }

// A library's own view of the work area (176..463). T starts at offset 176.
template <class T> inline T *workArea(ContextRecord *record)
{
    static_assert(sizeof(T) <= sizeof(WorkArea), "overlay must fit the work area");
    return reinterpret_cast<T *>(record->work.bytes);
}

// The value a callback slot holds for fn: its address on 32-bit platforms, its signed byte
// offset from Info on 64-bit ones; 0 for null.
template <class Fn> inline PluginWord slotFor(Fn fn)
{
    if (!fn)
        return 0;
#if UINTPTR_MAX == 0xffffffffu
    return PluginWord(reinterpret_cast<uintptr_t>(fn));
#else
    return PluginWord(int32_t(reinterpret_cast<intptr_t>(fn) - reinterpret_cast<intptr_t>(Info)));
#endif
}

#endif

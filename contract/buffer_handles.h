// Library-owned memory referenced from 32-bit record fields. On 32-bit platforms a handle is
// the address itself; on 64-bit ones it is a 1-based index into a table the library keeps, so a
// record never holds a wide address and a stale or garbage handle resolves to null.
#ifndef BUFFER_HANDLES_H
#define BUFFER_HANDLES_H

#include "plugin_contract.h"

// Registers p and returns its handle; 0 for a null p or when no handle can be issued.
PluginWord bufferHandleIssue(void *p);
// The memory behind a handle, or null for 0 and for handles this library did not issue.
void *bufferHandleGet(PluginWord handle);
// Forgets the handle and returns what it referred to (null as for bufferHandleGet).
void *bufferHandleRetire(PluginWord handle);

#endif

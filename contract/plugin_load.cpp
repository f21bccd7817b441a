// The load-time routine: Total becomes the entry count when the library is loaded.
#include "plugin_library.h"

int32_t Total = 0;
void *pluginModuleHandle = nullptr;

#if defined(_WIN32)
extern "C" int __stdcall DllMain(void *instance, unsigned long reason, void *)
{
    if (reason == 1) {  // process attach
        Total = pluginEntryCount;
        pluginModuleHandle = instance;
    }
    return 1;
}
#else
__attribute__((constructor)) static void pluginLoad()
{
    Total = pluginEntryCount;
}
#endif

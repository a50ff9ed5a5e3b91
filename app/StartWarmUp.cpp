#include "StartWarmUp.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <thread>

void warmUpInBackground()
{
    std::thread([] {
        // The first text drawn reads the font configuration, tens of files; the process
        // keeps one configuration, and whichever thread reads it first builds it for both.
        FcInit();
        // The keyring client loads this library with its first read, which the restore of a
        // signed-in student waits for. It stays loaded, as the client leaves it.
        dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    }).detach();
}

#include "StartWarmUp.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <thread>

namespace {

// The keyring client reads the stored token through libsecret, which first connects to the
// Secret Service and negotiates an encrypted session: several D-Bus round trips that the
// restore of a signed-in student would wait for. libsecret keeps one connection for the
// process, so opening it here lets the read go straight to the item. Nothing is read here.
void openSecretServiceSession()
{
    void *library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    using ServiceGetSync = void *(*)(int flags, void *cancellable, void **error);
    using ErrorFree = void (*)(void *error);
    auto serviceGetSync = reinterpret_cast<ServiceGetSync>(dlsym(library, "secret_service_get_sync"));
    auto errorFree = reinterpret_cast<ErrorFree>(dlsym(library, "g_error_free"));
    if (!serviceGetSync)
        return;
    constexpr int openSession = 1 << 1; // SecretServiceFlags: open the session with the proxy
    void *error = nullptr;
    // The service keeps its own reference; ours stays for the life of the process as well.
    serviceGetSync(openSession, nullptr, &error);
    if (error && errorFree)
        errorFree(error);
}

} // namespace

void warmUpInBackground()
{
    // Each on a thread of its own: both are waits on other processes or the disk.
    std::thread([] {
        // The first text drawn reads the font configuration, tens of files; the process
        // keeps one configuration, and whichever thread reads it first builds it for both.
        FcInit();
    }).detach();
    std::thread(openSecretServiceSession).detach();
}

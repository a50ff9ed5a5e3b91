#include "StartWarmUp.h"

#include <QCoreApplication>
#include <QImageReader>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <thread>

namespace {

// The keyring client reads the stored token through libsecret, which first connects to the
// Secret Service and negotiates an encrypted session: several D-Bus round trips and a key
// exchange that the restore of a signed-in student would wait for. libsecret keeps that
// connection, its "backend", for the whole process, so making it here lets the read go
// straight to the item. Nothing is read here.
void openSecretServiceSession()
{
    void *library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    // GLib comes with libsecret; its types are opaque here.
    using ReadyCallback = void (*)(void *source, void *result, void *data);
    using BackendGet = void (*)(int flags, void *cancellable, ReadyCallback callback, void *data);
    using BackendGetFinish = void *(*)(void *result, void **error);
    using ContextNew = void *(*)();
    using ContextCall = void (*)(void *context);
    using ContextIteration = int (*)(void *context, int mayBlock);
    using ErrorFree = void (*)(void *error);
    const auto get = reinterpret_cast<BackendGet>(dlsym(library, "secret_backend_get"));
    const auto getFinish = reinterpret_cast<BackendGetFinish>(dlsym(library, "secret_backend_get_finish"));
    const auto contextNew = reinterpret_cast<ContextNew>(dlsym(library, "g_main_context_new"));
    const auto push = reinterpret_cast<ContextCall>(dlsym(library, "g_main_context_push_thread_default"));
    const auto pop = reinterpret_cast<ContextCall>(dlsym(library, "g_main_context_pop_thread_default"));
    const auto unref = reinterpret_cast<ContextCall>(dlsym(library, "g_main_context_unref"));
    const auto iteration = reinterpret_cast<ContextIteration>(dlsym(library, "g_main_context_iteration"));
    const auto errorFree = reinterpret_cast<ErrorFree>(dlsym(library, "g_error_free"));
    if (!get || !getFinish || !contextNew || !push || !pop || !unref || !iteration || !errorFree)
        return;

    // The asynchronous call on a context of this thread's own: the interface thread's
    // context is not running yet, and must not be taken from it.
    struct Wait {
        BackendGetFinish finish;
        ErrorFree errorFree;
        bool done = false;
    } wait{getFinish, errorFree};
    void *context = contextNew();
    push(context);
    constexpr int openSession = 1 << 1; // SecretBackendFlags: open the session as well
    get(openSession, nullptr,
        [](void *, void *result, void *data) {
            auto *w = static_cast<Wait *>(data);
            void *error = nullptr;
            // libsecret keeps its own reference; ours stays for the life of the process.
            w->finish(result, &error);
            if (error)
                w->errorFree(error);
            w->done = true;
        },
        &wait);
    while (!wait.done)
        iteration(context, 1);
    pop(context);
    unref(context);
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

void loadImagePluginsInBackground()
{
    // The plugins' objects are handed to the interface thread as they load. Joined before
    // the application object goes, since the loader it fills goes with it.
    auto *loader = new std::thread([] { QImageReader::supportedImageFormats(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [loader] {
        loader->join();
        delete loader;
    });
}

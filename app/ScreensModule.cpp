#include "ScreensModule.h"

#include "KTScreensModule.h"
#include "shell/KTBundle.h"
#include "shell/KTToast.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

using Factory = KTLessonScreenFactory;

// True once the module has registered its screens. A failed load is tried again with the next
// screen opened: it costs little, and a module put back in place then works.
bool loadModule()
{
    // Beside the program first, else where the build put it.
    const QStringList candidates{QCoreApplication::applicationDirPath() + QStringLiteral("/libharborvale_screens.so"),
                                 QStringLiteral(HARBORVALE_SCREENS_MODULE)};
    QStringList errors;
    for (const QString &path : candidates) {
        QLibrary library(path);
        // Every symbol is resolved now: one the program lacks fails the load here instead of
        // ending the program when a screen first calls it.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            errors << library.errorString();
            continue;
        }
        using Entry = void (*)();
        const auto entry = reinterpret_cast<Entry>(library.resolve(KTScreensModule::kEntryPoint));
        if (!entry) {
            errors << library.errorString();
            continue;
        }
        // The loading makers go first: a kind the module leaves out must not load it again.
        for (Factory::Screen screen : KTScreensModule::kScreens)
            Factory::registerScreen(screen, {});
        entry();
        return true;
    }
    qWarning("the screens module cannot be loaded: %s", qPrintable(errors.join(QLatin1String("; "))));
    return false;
}

} // namespace

void registerScreensModule()
{
    for (Factory::Screen screen : KTScreensModule::kScreens) {
        Factory::registerScreen(screen, [screen](const Factory::Request &request) -> KTBaseViewController * {
            if (!loadModule()) {
                KTToast::show(KTLocalizedString(QStringLiteral("SCREEN_UNAVAILABLE")));
                return nullptr;
            }
            const Factory::Maker maker = Factory::registeredMaker(screen);
            return maker ? maker(request) : nullptr;
        });
    }
}

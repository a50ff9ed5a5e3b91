#include "KTWorkspace.h"

#include <QDesktopServices>

namespace {
KTWorkspace::Opener &opener()
{
    static KTWorkspace::Opener fn;
    return fn;
}
} // namespace

bool KTWorkspace::openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void KTWorkspace::setOpenerForTesting(Opener fn)
{
    opener() = std::move(fn);
}

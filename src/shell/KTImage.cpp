#include "KTImage.h"

#include <QFile>

namespace KTImage {

QString path(const QString &name)
{
    if (name.isEmpty())
        return {};
    for (const char *ext : {".png", ".svg"}) {
        const QString candidate = QStringLiteral(":/images/") + name + QLatin1String(ext);
        if (QFile::exists(candidate))
            return candidate;
    }
    return {};
}

QIcon named(const QString &name)
{
    const QString p = path(name);
    return p.isEmpty() ? QIcon() : QIcon(p);
}

} // namespace KTImage

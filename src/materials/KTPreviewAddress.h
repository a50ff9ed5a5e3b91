#pragma once

#include <QString>
#include <QUrl>

// How the viewers turn an address held as text into one they open.
namespace KTPreviewAddress {

// A text beginning with "file://" names a local file (a picked file, a saved answer); any
// other text is parsed as it stands.
inline QUrl fromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return QUrl::fromLocalFile(QUrl(trimmed).toLocalFile());
    return QUrl(trimmed);
}

// An address sent by the server: http or https only, so that no reply can open a local file.
// Invalid for anything else.
inline QUrl remoteFromText(const QString &text)
{
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    return {};
}

} // namespace KTPreviewAddress

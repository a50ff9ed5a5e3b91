#pragma once

#include <QString>
#include <QUrl>

namespace KTWatchAddress {

// The address a watching player opens for a stream or recording the server names. Streams and
// recordings live on web servers: a text that is not an http(s) address gives an empty address
// and nothing is played, never a local file of the same name.
inline QUrl fromServerText(const QString &text)
{
    if (!text.startsWith(QLatin1String("http")))
        return {};
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace KTWatchAddress

#pragma once

#include <QString>
#include <QUrl>

// An office document handed to the desktop's application from a copy at `target` (inside the
// Downloads folder): opened at once when the copy is there, else fetched from `address` and
// opened when it has arrived, even when the screen that asked is gone by then. Offline, or
// when the fetch fails, the student is told. A second request for a target being fetched waits
// for the first.
namespace KTOfficeFile {

void open(const QUrl &address, const QString &target);

} // namespace KTOfficeFile

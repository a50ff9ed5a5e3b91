#pragma once

#include <QByteArray>
#include <QStringList>

namespace hvtest {

// Files under this test program's XDG folders (config, data, cache, runtime) whose content
// contains `needle`: proves that a secret never reached the disk.
QStringList filesContaining(const QByteArray &needle);

} // namespace hvtest

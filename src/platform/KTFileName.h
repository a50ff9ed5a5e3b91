#pragma once

#include <QString>

// File names that come from a server, made to fit what a file system takes.
namespace KTFileName {

// `name` cut to at most `maxBytes` bytes of UTF-8 between two characters (a surrogate pair is
// one), keeping an extension of up to 15 characters; unchanged when it fits.
QString fit(const QString &name, int maxBytes);

} // namespace KTFileName

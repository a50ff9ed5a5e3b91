#pragma once

#include <QString>

// File names that come from a server, made to fit what a file system takes.
namespace KTFileName {

// `name` cut to at most `maxBytes` bytes of UTF-8 between two characters (a surrogate pair is
// one), keeping an extension of up to 15 characters; unchanged when it fits.
QString fit(const QString &name, int maxBytes);

// The longest name most file systems take, in bytes of UTF-8.
constexpr int kMaxBytes = 255;

// The template of a temporary file beside `targetPath` (for QTemporaryFile): the target's
// name with a dot before and a unique tail after it, cut so that a target of the longest name
// still gets one.
QString temporaryBeside(const QString &targetPath);

} // namespace KTFileName

#pragma once

#include <QUrl>
#include <functional>

// Opens a file or an address with the desktop's default handler.
class KTWorkspace {
public:
    using Opener = std::function<bool(const QUrl &)>;

    static bool openUrl(const QUrl &url);
    // Tests see what would have been opened; an empty opener restores the desktop's.
    static void setOpenerForTesting(Opener opener);
};

/*
 * Opens an office document through the desktop, first downloading it to the target path when no
 * file is there yet. A process-wide set of target paths makes a second request for the same target
 * return while the first download runs. The completion removes the path on success and failure
 * alike.
 */
#include "KTOfficeFile.h"

#include "KTFileDownloader.h"
#include "platform/KTReachability.h"
#include "platform/KTWorkspace.h"
#include "shell/KTBundle.h"
#include "shell/KTToast.h"

#include <QFileInfo>
#include <QSet>
#include <QTcpSocket>

namespace {

QSet<QString> &filesInFlight()
{
    static QSet<QString> set;
    return set;
}

} // namespace

void KTOfficeFile::open(const QUrl &address, const QString &target)
{
    // Only complete copies are ever stored under this name, so one that is there is opened.
    if (QFileInfo(target).isFile()) {
        KTWorkspace::openUrl(QUrl::fromLocalFile(target));
        return;
    }
    if (!KTReachability::sharedInstance().isReachable()) {
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        return;
    }
    if (filesInFlight().contains(target))
        return;
    filesInFlight().insert(target);
    // No context is passed, so the completion runs even when the requesting screen is gone.
    // Capturing target by value lets the completion remove it from the set.
    KTFileDownloader::download(address, target, nullptr, [target](const KTFileDownloader::Result &result) {
        filesInFlight().remove(target);
        if (result.ok)
            KTWorkspace::openUrl(QUrl::fromLocalFile(result.path));
        else
            KTToast::show(KTLocalizedString(QStringLiteral("PREVIEW_DOWNLOAD_FAILED")));
    });
}

#include "KTAttachmentDisplay.h"

#include "materials/KTFileDownloader.h"
#include "materials/KTOfficeFile.h"
#include "materials/KTPreviewImageViewController.h"
#include "materials/KTPreviewPDFViewController.h"
#include "materials/KTPreviewVideoViewController.h"
#include "platform/KTWorkspace.h"
#include "shell/KTBaseNavigationController.h"

#include <QDir>

namespace {

// The marker counts anywhere in the text, not only at its start.
bool isLocal(const QString &decoded)
{
    return decoded.contains(QLatin1String("file://"));
}

QString localPath(QString decoded)
{
    return decoded.remove(QLatin1String("file://"));
}

QString lastComponent(const QString &decoded)
{
    // The name is percent-decoded a second time here, after the whole address already was once in
    // display().
    return QUrl::fromPercentEncoding(localPath(decoded).section(QLatin1Char('/'), -1).toUtf8());
}

void openOffice(const QString &decoded, const QString &name)
{
    if (isLocal(decoded)) {
        KTWorkspace::openUrl(QUrl::fromLocalFile(localPath(decoded)));
        return;
    }
    // Remote documents need a Downloads path; with none, nothing opens and nothing is reported.
    const QString target = KTAttachmentDisplay::officeTargetPath(name);
    if (target.isEmpty())
        return;
    KTOfficeFile::open(QUrl(decoded), target);
}

} // namespace

QString KTAttachmentDisplay::officeTargetPath(const QString &name)
{
    const QString plain = KTFileDownloader::plainFileName(name);
    const QString folder = KTFileDownloader::downloadsFolder();
    // Empty when either the cleaned name or the Downloads folder is empty, so callers never get a
    // bare folder.
    if (plain.isEmpty() || folder.isEmpty())
        return QString();
    return QDir(folder).filePath(plain);
}

void KTAttachmentDisplay::display(const QVariantMap &userInfo, KTBaseNavigationController *navigation)
{
    const QString decoded = QUrl::fromPercentEncoding(userInfo.value(QStringLiteral("url")).toString().toUtf8());
    // A missing or non-numeric "type" reads as 0 and is shown as a picture.
    const qint64 type = userInfo.value(QStringLiteral("type")).toLongLong();
    const QString name = userInfo.value(QStringLiteral("name")).toString();
    switch (type) {
    case 0: {
        if (!navigation)
            return;
        const QUrl url = isLocal(decoded) ? QUrl::fromLocalFile(localPath(decoded)) : QUrl(decoded);
        navigation->pushViewController(KTBaseViewController::create<KTPreviewImageViewController>(url));
        return;
    }
    case 1:
    case 2:
    case 3:
        openOffice(decoded, name);
        return;
    case 4: {
        if (!navigation)
            return;
        const bool local = isLocal(decoded);
        const QUrl url = local ? QUrl::fromLocalFile(localPath(decoded)) : QUrl(decoded);
        navigation->pushViewController(
            KTBaseViewController::create<KTPreviewPDFViewController>(url, local ? lastComponent(decoded) : name));
        return;
    }
    case 5:
    case 6: {
        if (!navigation)
            return;
        auto *viewer = KTBaseViewController::create<KTPreviewVideoViewController>();
        // The video viewer takes the decoded string as it stands, not a QUrl, for local and remote
        // addresses alike.
        viewer->setUrl(decoded);
        viewer->setLessonName(isLocal(decoded) ? lastComponent(decoded) : name);
        navigation->pushViewController(viewer);
        return;
    }
    default:
        return;
    }
}

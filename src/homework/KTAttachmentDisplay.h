#pragma once

#include <QVariantMap>

class KTBaseNavigationController;

// Opens a picture or attachment of a question that the student clicked: pictures, PDF
// documents, audio and video in the viewers pushed onto `navigation`; office documents with
// the desktop's application, local ones where they lie and remote ones from the Downloads
// folder (fetched there first when missing). `userInfo` is that of "kNotification_qDisplay":
// "url" (may hold percent-escapes), "type" (0 picture, 1 presentation, 2 spreadsheet,
// 3 document, 4 PDF, 5 audio, 6 video) and "name".
namespace KTAttachmentDisplay {

void display(const QVariantMap &userInfo, KTBaseNavigationController *navigation);

// Where a remote office attachment named `name` is kept: a plain file name inside the
// Downloads folder, whatever path the name holds. Empty when no usable name is left.
QString officeTargetPath(const QString &name);

} // namespace KTAttachmentDisplay

#pragma once

#include "shell/KTImage.h"

#include <QIcon>
#include <QPixmap>

// A named image drawn once at twice the size it is shown at. Asking a vector icon for its
// natural size renders it huge, which a button with an image does; a drawn one is cheap.
inline QIcon KTPreviewIcon(const QString &name, const QSize &shownSize)
{
    const QIcon icon = KTImage::named(name);
    return icon.isNull() ? icon : QIcon(icon.pixmap(shownSize * 2));
}

#pragma once

#include <QIcon>
#include <QString>

// Images of the application by name: ":/images/NAME.png", else ":/images/NAME.svg".
// An unknown name gives a null icon.
namespace KTImage {

QIcon named(const QString &name);
// The resource path of the named image, or empty when there is none.
QString path(const QString &name);

} // namespace KTImage

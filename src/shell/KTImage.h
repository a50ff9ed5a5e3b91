#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

class QPainter;
class QRect;

// Images of the application by name: ":/images/NAME.png", else ":/images/NAME.svg".
// An unknown name gives a null icon.
namespace KTImage {

// One icon per name for the life of the program, so that a picture drawn at the same size in
// several places is rendered once.
QIcon named(const QString &name);
// The resource path of the named image, or empty when there is none.
QString path(const QString &name);
// The picture's own size (an SVG's default size), read from its file without rendering it;
// empty for an unknown name.
QSize naturalSize(const QString &name);
// The own size of an icon made by named(); otherwise the largest size the icon holds, or
// empty. Asking a vector icon for its actual size renders it at the size asked, so this is
// what to measure with.
QSize naturalSize(const QIcon &icon);
// Draws the named picture into `target` of `painter`. A vector picture is drawn straight from
// its one parsed document, so no image of it is kept for each size a window takes; others go
// through the icon at the target's size.
void draw(QPainter *painter, const QRect &target, const QString &name);

} // namespace KTImage

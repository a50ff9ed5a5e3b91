#include "KTImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <memory>
#include <optional>

#include <algorithm>

namespace KTImage {

namespace {

struct Named {
    QString path;
    // Made on first ask: for a vector picture it parses the whole document, which views that
    // only measure and draw the picture never need.
    std::optional<QIcon> icon;
    QSize naturalSize;
    // Parsed on first draw() of a vector picture.
    std::shared_ptr<QSvgRenderer> renderer;
};

// Filled on first use of each name; the set of names is the application's images. Emptied
// with the application object, while the image plugins that made the icons are still there.
QHash<QString, Named> &namedImages()
{
    static QHash<QString, Named> images;
    static const bool emptiedAtExit = [] {
        qAddPostRoutine([] { namedImages().clear(); });
        return true;
    }();
    Q_UNUSED(emptiedAtExit);
    return images;
}

// A length of the root element in pixels: a plain number, or one in "px".
std::optional<double> pixelLength(QStringView text)
{
    text = text.trimmed();
    if (text.endsWith(u"px"))
        text.chop(2);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

// The size a picture is drawn at by default. A vector picture's is read from the attributes of
// its root element, without parsing the rest of the document; lengths in other units, and
// pictures without both, are left to the image reader.
QSize defaultSize(const QString &path)
{
    if (path.endsWith(QLatin1String(".svg"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QXmlStreamReader xml(&file);
            while (!xml.atEnd() && !xml.isStartElement())
                xml.readNext();
            if (xml.isStartElement() && xml.name() == u"svg") {
                const QXmlStreamAttributes attributes = xml.attributes();
                const auto width = pixelLength(attributes.value(QLatin1String("width")));
                const auto height = pixelLength(attributes.value(QLatin1String("height")));
                if (width && height)
                    return QSizeF(*width, *height).toSize();
            }
        }
    }
    return QImageReader(path).size();
}

Named *lookUp(const QString &name)
{
    QHash<QString, Named> &images = namedImages();
    auto it = images.find(name);
    if (it == images.end()) {
        const QString p = path(name);
        if (p.isEmpty())
            return nullptr;
        it = images.insert(name, Named{p, std::nullopt, defaultSize(p), nullptr});
    }
    return &it.value();
}

QIcon iconOf(Named &image)
{
    if (!image.icon)
        image.icon = QIcon(image.path);
    return *image.icon;
}

} // namespace

QString path(const QString &name)
{
    if (name.isEmpty())
        return {};
    for (const char *ext : {".png", ".svg"}) {
        const QString candidate = QStringLiteral(":/images/") + name + QLatin1String(ext);
        if (QFile::exists(candidate))
            return candidate;
    }
    return {};
}

QIcon named(const QString &name)
{
    Named *image = lookUp(name);
    return image ? iconOf(*image) : QIcon();
}

QSize naturalSize(const QString &name)
{
    const Named *image = lookUp(name);
    return image ? image->naturalSize : QSize();
}

void draw(QPainter *painter, const QRect &target, const QString &name)
{
    Named *image = lookUp(name);
    if (!image)
        return;
    if (image->renderer == nullptr && image->path.endsWith(QLatin1String(".svg")))
        image->renderer = std::make_shared<QSvgRenderer>(image->path);
    if (image->renderer && image->renderer->isValid()) {
        image->renderer->render(painter, target);
        return;
    }
    painter->drawPixmap(target, iconOf(*image).pixmap(target.size(), painter->device()->devicePixelRatioF()));
}

QSize naturalSize(const QIcon &icon)
{
    if (icon.isNull())
        return {};
    for (const Named &image : std::as_const(namedImages())) {
        if (image.icon && image.icon->cacheKey() == icon.cacheKey())
            return image.naturalSize;
    }
    QSize largest;
    for (const QSize &size : icon.availableSizes()) {
        if (size.width() * size.height() > largest.width() * largest.height())
            largest = size;
    }
    return largest;
}

} // namespace KTImage

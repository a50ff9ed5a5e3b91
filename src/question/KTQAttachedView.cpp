/*
 * Shows an attachment as a rounded chip with a file-kind icon and the file name, elided in the
 * middle. The kind comes from the name's extension at construction and selects the icon.
 * displayInfo supplies the address and kind, adding the name only for a known kind. The icon and
 * label ignore the mouse, so clicks reach the chip itself.
 */
#include "KTQAttachedView.h"

#include "shell/KTImage.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kRestBorder(229, 237, 245);
const QColor kBackground(248, 249, 253);
const QColor kText(48, 55, 83);
} // namespace

KTQAttachedView::KTQAttachedView(const QString &name, const QString &url, QWidget *parent)
    : KTQClickableView(parent), m_name(name), m_url(url), m_type(typeForName(name))
{
    setBorder(1, kRestBorder);
    m_icon = new QLabel(this);
    m_icon->setScaledContents(true);
    const QString icon = iconForType(m_type);
    if (!icon.isEmpty())
        m_icon->setPixmap(KTImage::named(icon).pixmap(QSize(15, 15) * 2));
    m_label = new KTLabel(this);
    m_label->setFont(KTViewStyle::systemFont(12));
    KTViewStyle::setTextColor(m_label, kText);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    KTViewStyle::setPlainToolTip(this, name);
}

qint64 KTQAttachedView::typeForName(const QString &name)
{
    // Only the last extension counts, so "report.pdf.zip" is kind 0.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("ppt") || suffix == QLatin1String("pptx"))
        return 1;
    if (suffix == QLatin1String("doc") || suffix == QLatin1String("docx"))
        return 3;
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx"))
        return 2;
    if (suffix == QLatin1String("pdf"))
        return 4;
    if (suffix == QLatin1String("mp3"))
        return 5;
    if (suffix == QLatin1String("mp4"))
        return 6;
    return 0;
}

QString KTQAttachedView::iconForType(qint64 type)
{
    switch (type) {
    case 1:
        return QStringLiteral("Work_PPT");
    case 2:
        return QStringLiteral("Work_Excel");
    case 3:
        return QStringLiteral("Work_Word");
    case 4:
        return QStringLiteral("Work_PDF");
    case 5:
        return QStringLiteral("Work_MP3");
    case 6:
        return QStringLiteral("Work_MP4");
    default:
        return QString();
    }
}

QVariantMap KTQAttachedView::displayInfo() const
{
    QVariantMap info{{QStringLiteral("url"), m_url}, {QStringLiteral("type"), m_type}};
    // An unknown kind sends only the address and 0, with no name.
    if (m_type != 0)
        info.insert(QStringLiteral("name"), m_name);
    return info;
}

void KTQAttachedView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(path, kBackground);
    if (borderWidth() > 0) {
        painter.setPen(QPen(borderColor(), borderWidth()));
        painter.drawPath(path);
    }
}

void KTQAttachedView::resizeEvent(QResizeEvent *event)
{
    KTQClickableView::resizeEvent(event);
    m_icon->setGeometry(12, (height() - 15) / 2, 15, 15);
    // The label starts after the 12 px margin, the 15 px icon and a 12 px gap, and keeps 12 px at
    // the right, so a 200 px chip leaves it 149 px.
    const int left = 12 + 15 + 12;
    const int labelWidth = qMax(0, width() - left - 12);
    m_label->setGeometry(left, 0, labelWidth, height());
    // Re-elided on every resize as the width changes; the tool tip keeps the full name.
    m_label->setText(m_label->fontMetrics().elidedText(m_name, Qt::ElideMiddle, labelWidth));
}

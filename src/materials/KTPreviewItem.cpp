/*
 * Builds a fixed 132×150 tile. A hover background holds the type icon near the top, the name label
 * under it and a hidden badge in the top-right corner. The setters change those parts in place,
 * and a left click becomes the clicked signal.
 */
#include "KTPreviewItem.h"

#include "KTPreviewHoverView.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTViewStyle.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

namespace {
const QColor kBadge(209, 241, 226);
const int kNameSide = 15;
}

KTPreviewItem::KTPreviewItem(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    m_contentView = new KTPreviewHoverView(this);
    m_contentView->setGeometry(rect());

    m_previewImageView = new KTFitImageView(QStringLiteral("Preview_Other"), m_contentView);
    // (132 − 60) / 2 = 36 centres the 60-pixel icon across the tile.
    m_previewImageView->setGeometry(36, 24, 60, 60);

    m_txtName = new QLabel(m_contentView);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    QFont font = m_txtName->font();
    font.setPixelSize(14);
    m_txtName->setFont(font);
    m_txtName->setStyleSheet(QStringLiteral("color: rgb(27, 27, 27); background: transparent;"));
    m_txtName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_txtName->setTextFormat(Qt::PlainText);
    // The name starts 18 below the icon (24 + 60 + 18 = 102), 15 in from each side: x 15, y 102,
    // 102 wide and 48 high.
    m_txtName->setGeometry(kNameSide, 24 + 60 + 18, kWidth - 2 * kNameSide, kHeight - (24 + 60 + 18));

    m_statusView = new QWidget(m_contentView);
    m_statusView->setObjectName(QStringLiteral("statusView"));
    m_statusView->setAttribute(Qt::WA_StyledBackground);
    // Only the top-right and bottom-left corners are rounded.
    m_statusView->setStyleSheet(QStringLiteral("#statusView { background-color: %1; border-top-right-radius: 6px;"
                                               " border-bottom-left-radius: 6px; }")
                                    .arg(kBadge.name()));
    // The 18-pixel badge sits flush in the top-right corner at x 114, with its 10-pixel image
    // inset 4 on every side.
    m_statusView->setGeometry(kWidth - 18, 0, 18, 18);
    m_statusImageView = new KTFitImageView(QStringLiteral("Preview_Previewed"), m_statusView);
    m_statusImageView->setGeometry(4, 4, 10, 10);
    m_statusView->hide();
}

void KTPreviewItem::setIconName(const QString &imageName)
{
    m_previewImageView->setImageName(imageName);
}

QString KTPreviewItem::iconName() const
{
    return m_previewImageView->imageName();
}

void KTPreviewItem::setName(const QString &name)
{
    m_name = name;
    KTViewStyle::setPlainToolTip(m_txtName, name);
    // Two lines at most, wrapped anywhere, the second cut with an ellipsis.
    const QFontMetrics fm(m_txtName->font());
    const int width = m_txtName->width();
    QString first;
    int i = 0;
    // Characters are added while the line still fits the label's width. If 9 fit, they form line
    // one, and the rest, elided when wider than the label, forms line two. An empty name gives
    // empty text.
    while (i < name.size() && fm.horizontalAdvance(first + name.at(i)) <= width)
        first += name.at(i++);
    const QString rest = name.mid(i);
    m_txtName->setText(rest.isEmpty() ? first : first + QLatin1Char('\n') + fm.elidedText(rest, Qt::ElideRight, width));
}

QString KTPreviewItem::name() const
{
    return m_name;
}

void KTPreviewItem::setPreviewed(bool previewed)
{
    m_statusView->setVisible(previewed);
}

bool KTPreviewItem::isPreviewedShown() const
{
    // isHidden follows setPreviewed even while the tile itself is not on screen, which isVisible
    // would not.
    return !m_statusView->isHidden();
}

void KTPreviewItem::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a left-button release inside the tile counts, so pressing and then dragging off cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

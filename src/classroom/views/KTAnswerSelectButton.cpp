/*
 * Implements the quiz key. Press and release swap its picture by name, and the release is sent
 * again later through KTDispatch::async, guarded by a QPointer. Painting either defers to KTButton
 * or stretches the named picture over the whole key and centres the title on top.
 */
#include "KTAnswerSelectButton.h"

#include "platform/KTDispatch.h"
#include "shell/KTImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

KTAnswerSelectButton::KTAnswerSelectButton(const QString &title, QWidget *parent)
    : KTButton(title, parent)
{
    // Starting on the unpressed picture means imageName and paintEvent have a name before the
    // first click.
    showImage(QStringLiteral("Live_ClickerNotpress"));
}

void KTAnswerSelectButton::setTag(qint64 tag)
{
    m_tag = tag;
    m_hasTag = true;
}

void KTAnswerSelectButton::setFillsImage(bool fills)
{
    m_fillsImage = fills;
    update();
}

void KTAnswerSelectButton::showImage(const QString &name)
{
    m_imageName = name;
    setImage(KTImage::named(name));
}

void KTAnswerSelectButton::mousePressEvent(QMouseEvent *event)
{
    // The button's own press tracking is not wanted: the release acts wherever it lands.
    if (event->button() == Qt::LeftButton)
        showImage(QStringLiteral("Live_ClickerPress"));
    // Accepting every press, including those of other buttons, keeps them from reaching the parent
    // widget.
    event->accept();
}

void KTAnswerSelectButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void KTAnswerSelectButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Only a left release restores the picture and emits; other releases are accepted and go no
    // further.
    if (event->button() != Qt::LeftButton)
        return;
    showImage(QStringLiteral("Live_ClickerNotpress"));
    QPointer<KTAnswerSelectButton> self(this);
    // The key can be deleted before the queued call runs; the QPointer then makes the call emit
    // nothing.
    KTDispatch::async(this, [self] {
        if (self)
            emit self->keyReleased(self);
    });
}

void KTAnswerSelectButton::paintEvent(QPaintEvent *event)
{
    // Without filling, the picture set through setImage is drawn by KTButton; m_imageName is used
    // only on the stretched path.
    if (!m_fillsImage) {
        KTButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    KTImage::draw(&p, rect(), m_imageName);
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

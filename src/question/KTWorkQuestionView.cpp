#include "KTWorkQuestionView.h"

#include "homework/KTWorkSerialButton.h"
#include "shell/KTBundle.h"
#include "shell/views/KTViewStyle.h"

#include <QEvent>
#include <QFontMetricsF>

KTWorkQuestionView::KTWorkQuestionView(KTWorkSerialButton *btnSelected, double frameWidth, QWidget *parent)
    : QWidget(parent), m_btnSelected(btnSelected), m_initialWidth(frameWidth)
{
}

KTWorkQuestionView::~KTWorkQuestionView() = default;

QString KTWorkQuestionView::stringWithType(qint64 type)
{
    switch (type) {
    case 0:
        return KTLocalizedString(QStringLiteral("SINGLE-CHOICE"));
    case 1:
        return KTLocalizedString(QStringLiteral("MUTIPLE-CHOICE"));
    case 2:
        return KTLocalizedString(QStringLiteral("TRUE-FALSE"));
    case 3:
        return KTLocalizedString(QStringLiteral("BLANKSFILLING"));
    case 8:
        return KTLocalizedString(QStringLiteral("COMPREHENSIVE"));
    default:
        return QString();
    }
}

QString KTWorkQuestionView::opitionStart(qint64 index)
{
    if (index < 0 || index >= 20)
        return QString();
    return QString(QChar(char16_t(u'A' + index)));
}

double KTWorkQuestionView::heightForTextFieldLayerWidth(double width, const QString &text)
{
    const QFontMetricsF metrics(KTViewStyle::systemFont(12));
    return metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

void KTWorkQuestionView::calculateHeight(double) {}
void KTWorkQuestionView::selectImage() {}
void KTWorkQuestionView::addPickedFiles(const QList<QUrl> &) {}
void KTWorkQuestionView::displayRecordAudioView() {}
void KTWorkQuestionView::saveReord(const QString &) {}
void KTWorkQuestionView::deleteMedium(QWidget *) {}
void KTWorkQuestionView::editComprehensiveAnswer() {}
void KTWorkQuestionView::displayTipsWindow() {}
void KTWorkQuestionView::layoutNow() {}
void KTWorkQuestionView::layoutViews() {}
void KTWorkQuestionView::setNeedsLayout() {}
void KTWorkQuestionView::relayout() {}

bool KTWorkQuestionView::event(QEvent *event)
{
    return QWidget::event(event);
}

void KTWorkQuestionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

/*
 * Lays out the on-stage student's tile: the base video and status panel, a microphone icon, and
 * two boxes, one near the bottom holding the name and one near the top holding the lesson title.
 * Each box's width follows its field's size hint, and each field's font follows its box's height.
 * A font change therefore posts a layout request that refits the boxes. The lesson name is held
 * back until setupData, after the base class has shown the first record.
 */
#include "KTUpPlatformVideoView.h"

#include "platform/KTPlacement.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTViewStyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace {

// A box at the tile's left whose width follows its field: 10 px on either side of the text.
KTPlacement::Rule boxRule(QLabel *field, double centreY)
{
    return [field, centreY](const QSize &c, const QWidget *) {
        const int h = qRound(0.08 * c.height());
        // Worked example: in a 400×300 tile with a field hinting 60 px wide, h = 24, w = 80 and x
        // = 2, and the name box (centreY 0.9425) gets y = round(282.75 − 12) = 271.
        const int w = field->sizeHint().width() + 20;
        return QRect(qRound(0.005 * c.width()), qRound(centreY * c.height() - h / 2.0), w, h);
    };
}

KTPlacement::Rule fieldRule()
{
    return [](const QSize &c, const QWidget *child) {
        const int h = child->sizeHint().height();
        // Fills the box less 10 px on each side, so in a box from boxRule the field gets exactly
        // its hinted width; an 80×24 box with a 16 px high hint gives (10, 4, 60, 16). qMax keeps
        // the width at 0 in a box narrower than 20 px.
        return QRect(10, (c.height() - h) / 2, qMax(0, c.width() - 20), h);
    };
}

} // namespace

KTUpPlatformVideoView::KTUpPlatformVideoView(KTVideoModelPtr model, const QString &lessonName, QWidget *parent)
    : KTVideoView(std::move(model), parent)
    , m_pendingLessonName(lessonName)
{
}

void KTUpPlatformVideoView::setupData()
{
    KTVideoView::setupData();
    // Taken only after the base setupData has run setModel for the first record, so that call
    // finds an empty title; later setModel calls write it.
    m_lessonName = m_pendingLessonName;
    nameTextField()->installEventFilter(this);
    lessonTextField()->installEventFilter(this);
}

KTFitImageView *KTUpPlatformVideoView::microphoneImageView()
{
    if (!m_microphoneImageView)
        m_microphoneImageView = new KTFitImageView(QStringLiteral("icon_microphone_status_normal"), contentView());
    return m_microphoneImageView;
}

QLabel *KTUpPlatformVideoView::nameTextField()
{
    if (!m_nameTextField) {
        m_nameBox = new QWidget(contentView());
        m_nameBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_nameTextField = makeTextField(m_nameBox);
    }
    return m_nameTextField;
}

QLabel *KTUpPlatformVideoView::lessonTextField()
{
    if (!m_lessonTextField) {
        m_lessonBox = new QWidget(contentView());
        m_lessonBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_lessonTextField = makeTextField(m_lessonBox);
    }
    return m_lessonTextField;
}

void KTUpPlatformVideoView::layoutViews()
{
    KTVideoView::layoutViews();

    KTFitImageView *mic = microphoneImageView();
    mic->raise();
    KTPlacement::place(mic, KTRule().heightOf(0.07).widthByOwnHeight(28.0 / 29).left(0.93).top(0.03));
    mic->show();

    QLabel *name = nameTextField();
    QLabel *lesson = lessonTextField();
    m_nameBox->raise();
    m_lessonBox->raise();
    KTPlacement::place(m_nameBox, boxRule(name, 0.9425));
    KTPlacement::place(m_lessonBox, boxRule(lesson, 0.0575));
    KTPlacement::place(name, fieldRule());
    KTPlacement::place(lesson, fieldRule());
    m_nameBox->show();
    m_lessonBox->show();
    name->show();
    lesson->show();
}

void KTUpPlatformVideoView::setModel(KTVideoModelPtr model)
{
    KTVideoView::setModel(model);
    if (!model)
        return;
    microphoneImageView()->setImageName(microphoneImageNameOf(model));
    nameTextField()->setText(remoteNameOf(model));
    if (!m_lessonName.isEmpty())
        lessonTextField()->setText(m_lessonName);
    refitBoxes();
}

void KTUpPlatformVideoView::refitBoxes()
{
    // The boxes take their widths from their texts; posted requests of one turn are merged.
    QCoreApplication::postEvent(contentView(), new QEvent(QEvent::LayoutRequest));
}

bool KTUpPlatformVideoView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_nameTextField || watched == m_lessonTextField)) {
        auto *field = static_cast<QLabel *>(watched);
        const QWidget *box = field->parentWidget();
        if (box && box->height() > 0) {
            const QFont font = KTViewStyle::systemFont(0.68 * box->height());
            // Example: a 24 px box asks for 16.32 px text. Comparing first ends the cycle: the
            // refit resizes the field again, and that pass finds the same font and posts nothing.
            if (font != field->font()) {
                field->setFont(font);
                refitBoxes();
            }
        }
    }
    return KTVideoView::eventFilter(watched, event);
}

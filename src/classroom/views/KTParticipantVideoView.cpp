/*
 * Extends the base video tile with a coloured name bar along its bottom, a marker picture just
 * above the bar's left end, a trophy and cup count at the bar's right, and a microphone icon near
 * the top right. Child widgets are made lazily by their accessors, so any accessor may be called
 * first and returns the same widget afterwards. setupData colours the bar and marker by option
 * (Other green, Own yellow; any other value keeps the yellow defaults). Each resize of a text
 * field rescales its font to the bar height and re-cuts the name from the full text kept in
 * m_name.
 */
#include "KTParticipantVideoView.h"

#include "platform/KTPlacement.h"
#include "shell/KTImage.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QEvent>
#include <QLabel>

KTParticipantVideoView::KTParticipantVideoView(KTVideoModelPtr model, quint64 option, QWidget *parent)
    : KTVideoView(std::move(model), parent)
    , m_option(option)
{
}

void KTParticipantVideoView::setupData()
{
    KTVideoView::setupData();
    // Resize events of both labels reach eventFilter, which refits their fonts.
    nameTextField()->installEventFilter(this);
    numTextField()->installEventFilter(this);
    if (m_option == Other) {
        tipImageView()->setImageName(QStringLiteral("icon_tip_green"));
        containerView()->setBackgroundColor(QColor(26, 141, 91));
    } else if (m_option == Own) {
        tipImageView()->setImageName(QStringLiteral("icon_tip_yellow"));
        containerView()->setBackgroundColor(QColor(255, 162, 0));
    }
}

KTRoundedView *KTParticipantVideoView::containerView()
{
    if (!m_containerView) {
        // The default yellow matches the Own option; setupData recolours it for Other.
        m_containerView = new KTRoundedView(QColor(255, 162, 0), contentView());
        m_containerView->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return m_containerView;
}

KTFitImageView *KTParticipantVideoView::tipImageView()
{
    if (!m_tipImageView)
        m_tipImageView = new KTFitImageView(QStringLiteral("icon_tip_yellow"), contentView());
    return m_tipImageView;
}

QLabel *KTParticipantVideoView::nameTextField()
{
    if (!m_nameTextField) {
        m_nameTextField = makeTextField(containerView());
        m_nameTextField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return m_nameTextField;
}

QLabel *KTParticipantVideoView::numTextField()
{
    if (!m_numTextField)
        m_numTextField = makeTextField(containerView());
    return m_numTextField;
}

KTFitImageView *KTParticipantVideoView::microphoneImageView()
{
    if (!m_microphoneImageView)
        m_microphoneImageView = new KTFitImageView(QStringLiteral("icon_microphone_status_normal"), contentView());
    return m_microphoneImageView;
}

void KTParticipantVideoView::layoutViews()
{
    KTVideoView::layoutViews();

    KTRoundedView *bar = containerView();
    bar->raise();
    KTPlacement::place(bar, KTRule().widthOf(1).heightOf(1.0 / 6).bottom());
    bar->show();

    KTFitImageView *tip = tipImageView();
    tip->raise();
    // The marker's picture keeps its proportions and lies against the left edge.
    KTPlacement::place(tip, KTPlacement::Rule([bar, tip](const QSize &c, const QWidget *) {
                           // The marker is 1/21 of the content height, with its width capped at
                           // 28% of the content width and at the image's aspect. For example,
                           // content 420x630 gives h = 30, and a 100x50 image gives min(118, 60) =
                           // 60. Its top is taken from the bar's current geometry.
                           const int h = qRound(c.height() / 21.0);
                           const QSize natural = KTImage::naturalSize(tip->imageName());
                           int w = qRound(0.28 * c.width());
                           // A zero natural height, as for an image with no known size, leaves
                           // only the 28% cap.
                           if (natural.height() > 0)
                               w = qMin(w, qRound(h * double(natural.width()) / natural.height()));
                           return QRect(0, bar->geometry().top() - h, w, h);
                       }));
    tip->show();

    // The spacers and trophy are made together on the first layout, so checking one of them is
    // enough.
    if (!m_leftSpacer) {
        m_leftSpacer = new QWidget(bar);
        m_rightSpacer = new QWidget(bar);
        m_trophyImageView = new KTFitImageView(QStringLiteral("icon_trophy_normal"), bar);
    }
    // Name from the left spacer's right; cup number against the right spacer, the trophy left
    // of it after a small gap.
    KTPlacement::place(m_leftSpacer, KTRule().widthOf(0.04).heightOf(1));
    KTPlacement::place(m_rightSpacer, KTRule().widthOf(0.04).heightOf(1).right());
    QLabel *name = nameTextField();
    KTPlacement::place(name, KTPlacement::Rule([](const QSize &c, const QWidget *child) {
                           const int h = child->sizeHint().height();
                           // The name starts 4% in from the left, past the left spacer, and may
                           // take 80% of the bar width. It is vertically centred at its own hint
                           // height.
                           return QRect(qRound(0.04 * c.width()), (c.height() - h) / 2, qRound(0.8 * c.width()), h);
                       }));
    QLabel *num = numTextField();
    KTPlacement::place(num, KTPlacement::Rule([](const QSize &c, const QWidget *child) {
                           const QSize hint = child->sizeHint();
                           // The cup number sits at its hint size, right-aligned 4% from the bar's
                           // right edge. A bar 300 wide and a hint 24 wide put it at x = 288 - 24
                           // = 264.
                           const int right = c.width() - qRound(0.04 * c.width());
                           return QRect(right - hint.width(), (c.height() - hint.height()) / 2, hint.width(), hint.height());
                       }));
    KTPlacement::place(m_trophyImageView, KTPlacement::Rule([num](const QSize &c, const QWidget *) {
                           // The trophy is 60% of the bar height, 13/12 of that wide, and ends 3%
                           // of the bar width left of the number's current left edge. A 300x30 bar
                           // gives 18 tall and 20 wide (19.5 rounded), right edge 264 - 9 = 255,
                           // so x = 235.
                           const int h = qRound(0.6 * c.height());
                           const int w = qRound(h * 13.0 / 12);
                           const int right = num->geometry().left() - qRound(0.03 * c.width());
                           return QRect(right - w, (c.height() - h) / 2, w, h);
                       }));
    name->show();
    num->show();
    m_trophyImageView->show();

    KTFitImageView *mic = microphoneImageView();
    mic->raise();
    KTPlacement::place(mic, KTRule().heightOf(3.0 / 28).widthByOwnHeight(28.0 / 29).left(0.89).top(0.06));
    mic->show();
}

void KTParticipantVideoView::setModel(KTVideoModelPtr model)
{
    KTVideoView::setModel(model);
    // With a null model the labels and microphone keep their previous contents.
    if (!model)
        return;
    microphoneImageView()->setImageName(microphoneImageNameOf(model));
    QLabel *name = nameTextField();
    const QString text = remoteNameOf(model);
    // One line, cut at the tail to the field's width.
    m_name = text;
    // Before the first layout the label width is 0, so the text is set uncut; frameDidChange
    // shortens it once the field gets a size.
    name->setText(name->width() > 0 ? name->fontMetrics().elidedText(text, Qt::ElideRight, name->width()) : text);
    numTextField()->setText(QString::number(model->cupNum()));
}

void KTParticipantVideoView::frameDidChange(QObject *object)
{
    auto *field = qobject_cast<QLabel *>(object);
    // Only the two labels are handled here; any other watched object is ignored.
    if (!field || (field != m_nameTextField && field != m_numTextField))
        return;
    const QWidget *bar = field->parentWidget();
    // The font becomes 64% of the bar height, so a 25 px bar gives 16. A bar with no height yet is
    // skipped so the font never drops to zero.
    if (!bar || bar->height() <= 0)
        return;
    field->setFont(KTViewStyle::systemFont(0.64 * bar->height()));
    if (field == m_nameTextField) {
        // Only the name is elided; the cup number keeps its full text.
        field->setText(field->fontMetrics().elidedText(m_name, Qt::ElideRight, field->width()));
    }
}

bool KTParticipantVideoView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        frameDidChange(watched);
    // Nothing is consumed here; the base filter decides what happens to the event.
    return KTVideoView::eventFilter(watched, event);
}

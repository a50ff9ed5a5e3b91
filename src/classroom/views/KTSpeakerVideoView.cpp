/*
 * Draws the teacher's tile on top of the base video view. A translucent bar along the bottom holds
 * the name and the microphone icon, and both are filled from each record given to setModel. Any
 * press on the tile is forwarded to the delegate.
 */
#include "KTSpeakerVideoView.h"

#include "platform/KTPlacement.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedView.h"

#include <QLabel>
#include <QMouseEvent>

KTSpeakerVideoView::KTSpeakerVideoView(QWidget *parent)
    : KTVideoView(parent)
{
}

QLabel *KTSpeakerVideoView::nameTextField()
{
    if (!m_nameTextField)
        m_nameTextField = makeTextField(this);
    return m_nameTextField;
}

KTFitImageView *KTSpeakerVideoView::microphoneImageView()
{
    if (!m_microphoneImageView)
        m_microphoneImageView = new KTFitImageView(QStringLiteral("icon_microphone_status_normal"), this);
    return m_microphoneImageView;
}

void KTSpeakerVideoView::layoutViews()
{
    KTVideoView::layoutViews();
    QWidget *content = contentView();
    if (!m_nameBar) {
        m_nameBar = new KTRoundedView(QColor(39, 39, 39, qRound(0.6 * 255)), content);
        m_nameBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Raised on every layout so the bar stays above the video view, which the base layout places
    // in the same content view.
    m_nameBar->raise();
    KTPlacement::place(m_nameBar, KTRule().widthOf(1).heightOf(4.0 / 23).bottom());
    m_nameBar->show();

    QLabel *name = nameTextField();
    // In Qt, setParent hides a widget, hence show() after placing it. As children of the bar, the
    // name and the icon are placed relative to the bar, not the tile.
    name->setParent(m_nameBar);
    KTPlacement::place(name, KTRule().left(0.04).centreY());
    name->show();

    KTFitImageView *mic = microphoneImageView();
    mic->setParent(m_nameBar);
    KTPlacement::place(mic, KTRule().heightOf(0.5).widthByOwnHeight(28.0 / 29).left(0.91).centreY());
    mic->show();
}

void KTSpeakerVideoView::setModel(KTVideoModelPtr model)
{
    KTVideoView::setModel(model);
    if (!model)
        return;
    microphoneImageView()->setImageName(microphoneImageNameOf(model));
    // A record without a name keeps the name shown before.
    const QString name = remoteNameOf(model);
    if (!name.isEmpty())
        nameTextField()->setText(name);
}

void KTSpeakerVideoView::mousePressEvent(QMouseEvent *event)
{
    if (KTSpeakerVideoViewDelegate *d = m_delegate.get())
        d->clickSpeakVideoView();
    // The press is accepted whether or not a delegate is set, so it never reaches the parent
    // widget.
    event->accept();
}

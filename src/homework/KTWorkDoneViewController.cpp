/*
 * Shows the sheet announcing that a homework is done: a yellow rounded frame holding a lighter
 * panel with a heading, a wrapped message and a confirm button. Each view is made on its first
 * request, without a parent, and the same one is returned after that. layoutViews parents them
 * inside one another, places and shows them, and viewWillLayout titles the button; a click on it
 * calls confirm().
 */
#include "KTWorkDoneViewController.h"

#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>

namespace {
const QColor kTextColor(0x61, 0x3E, 0x17);
}

// Repeated calls return the view made the first time; it gets its parent only in layoutViews.
QWidget *KTWorkDoneViewController::containerView()
{
    if (!m_containerView) {
        auto *view = new KTRoundedView(QColor(0xFA, 0xD7, 0x55));
        view->setCornerRadius(27);
        m_containerView = view;
    }
    return m_containerView;
}

QWidget *KTWorkDoneViewController::insideView()
{
    if (!m_insideView) {
        auto *view = new KTRoundedView(QColor(0xFE, 0xFB, 0xEE));
        view->setCornerRadius(21);
        m_insideView = view;
    }
    return m_insideView;
}

// The heading is centred; the message below wraps and is aligned top left.
QLabel *KTWorkDoneViewController::txtTip()
{
    if (!m_txtTip) {
        m_txtTip = new KTLabel(KTLocalizedString(QStringLiteral("HOMEWORKDONE")), KTViewStyle::systemFont(16, true),
                               kTextColor);
        m_txtTip->setAlignment(Qt::AlignCenter);
    }
    return m_txtTip;
}

QLabel *KTWorkDoneViewController::txtInfo()
{
    if (!m_txtInfo) {
        m_txtInfo = new KTLabel(KTLocalizedString(QStringLiteral("HOMEWORKDONE_INFO")), KTViewStyle::systemFont(14),
                                kTextColor);
        m_txtInfo->setWordWrap(true);
        m_txtInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return m_txtInfo;
}

KTButton *KTWorkDoneViewController::btnConfirm()
{
    if (!m_btnConfirm) {
        m_btnConfirm = new KTButton;
        m_btnConfirm->setFlat(true);
        m_btnConfirm->setImage(KTImage::named(QStringLiteral("image_alert_confirm_normal")));
        connect(m_btnConfirm, &QAbstractButton::clicked, this, &KTWorkDoneViewController::confirm);
    }
    return m_btnConfirm;
}

void KTWorkDoneViewController::layoutViews()
{
    KTWorkSheet::layoutViews();
    containerView()->setParent(contentView());
    // The frame is 408 by 207, centred; the panel inside it is 18 narrower and 17 lower, so the
    // frame shows round it as a border.
    KTPlacement::place(containerView(), KTPlacement::centred(QSize(408, 207)));
    insideView()->setParent(containerView());
    KTPlacement::place(insideView(), KTPlacement::centred(QSize(390, 190)));
    txtTip()->setParent(insideView());
    KTPlacement::place(txtTip(), KTRule().centreX().top(0, 28));
    txtInfo()->setParent(insideView());
    KTPlacement::place(txtInfo(), [this](const QSize &c) {
        const int top = txtTip()->geometry().bottom() + 1 + 32;
        // The message keeps 31 from each side, so in the 390-wide panel it is 328 wide, 32 below
        // the heading, and as tall as its wrapped text needs at that width.
        return QRect(31, top, c.width() - 62, txtInfo()->heightForWidth(c.width() - 62));
    });
    btnConfirm()->setParent(insideView());
    // The button is 114 by 36, centred, 21 above the panel's bottom.
    KTPlacement::place(btnConfirm(), KTRule().width(114).height(36).centreX().bottom(1.0, -21));
    // Shown here because each view was made without a parent and only reparented now.
    for (QWidget *w : {containerView(), insideView(), static_cast<QWidget *>(txtTip()),
                       static_cast<QWidget *>(txtInfo()), static_cast<QWidget *>(btnConfirm())})
        w->show();
    viewWillLayout();
}

void KTWorkDoneViewController::viewWillLayout()
{
    KTWorkSheet::viewWillLayout();
    KTButtonCustom::setTitle(btnConfirm(), KTLocalizedString(QStringLiteral("OK")), KTViewStyle::systemFont(16),
                             Qt::white);
}

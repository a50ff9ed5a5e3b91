// The audience screen's view tree, its fonts, the notice line and full screen.
#include "KTAudienceViewController.h"

#include "platform/KTPlacement.h"
#include "shell/AppMenu.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTButtonCustom.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTPictureView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Panel fill, also used for the message list's viewport and rows. The member list's style sheet
// repeats the same colour.
const QColor kPanelBackground(243, 255, 252);
// Video corner radius; setFullScreen sets it to 0 when entering full screen and restores it on
// leaving.
constexpr qreal kVideoCornerRadius = 6;

QLabel *makeLabel(const QString &name, const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // A transparent background lets the label sit over the coloured notice strip or the video
    // without a box of its own.
    label->setAttribute(Qt::WA_TranslucentBackground);
    KTViewStyle::setTextColor(label, colour);
    return label;
}

// A rectangle of `size` whose centre is at (cx, cy).
QRect centredAt(double cx, double cy, double w, double h)
{
    // Centre (100, 50) with size 30 × 20 gives QRect(85, 40, 30, 20); each value is rounded on its
    // own.
    return QRect(qRound(cx - w / 2), qRound(cy - h / 2), qRound(w), qRound(h));
}

void setBackground(QWidget *widget, const QColor &colour)
{
    // Without autoFillBackground the Window colour is not painted. Base covers widgets that paint
    // with it, such as line edits.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::Base, colour);
    widget->setPalette(pal);
}

} // namespace

void KTAudienceViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    setBackground(content, QColor(198, 238, 248));

    // The tree picture fills the content view, aligned to its bottom edge.
    auto *tree = new KTPictureView(QStringLiteral("image_tree_background"), Qt::AlignBottom, content);
    KTPlacement::place(tree, KTPlacement::fill());

    auto *back = new KTRoundedButton(content);
    back->setObjectName(QStringLiteral("btnBack"));
    back->setImageNamed(QStringLiteral("icon_personal_back_normal"), KTRoundedButton::ImageScaling::Fill);
    back->setCornerRadius(-1);
    KTPlacement::place(back, [](const QSize &c) {
        // A square 5 % of the content's height. On a 1200 × 750 view: side 37.5, centred at
        // (78.75, 73.75).
        const double h = 0.05 * c.height();
        return centredAt(0.13125 * c.width() / 2, 0.196667 * c.height() / 2, h, h);
    });
    // The back button leads to backToListUI.
    connect(back, &QPushButton::clicked, this, &KTAudienceViewController::backToListUI);
    m_btnBack = back;

    layoutVideoArea(content);
    layoutPanel(content);
}

void KTAudienceViewController::layoutVideoArea(QWidget *content)
{
    auto *frame = new KTRoundedView(Qt::black, content);
    frame->setObjectName(QStringLiteral("videoFrame"));
    frame->setCornerRadius(12);
    frame->setBorder(QColor(49, 204, 172), 3);
    KTPlacement::place(frame, [](const QSize &c) {
        // On a 1200 × 750 view the frame is 785 × 440 centred at (467.5, 375), so it spans x 75 to
        // 860.
        return centredAt(0.779167 * c.width() / 2, c.height() / 2.0, 0.654167 * c.width(), 0.586667 * c.height());
    });
    m_videoFrame = frame;

    // The container is the part that goes full screen; the frame's border stays around it. The
    // picture and everything over it are cut to its rounded corners.
    auto *container = new KTRoundedView(Qt::black, frame);
    container->setObjectName(QStringLiteral("viewMainVideoContainer"));
    container->setCornerRadius(kVideoCornerRadius);
    container->setClipsChildren(true);
    // The 3 px inset on each side matches the frame's 3 px border, so the container sits just
    // inside it.
    KTPlacement::place(container, KTPlacement::fill(QMargins(3, 3, 3, 3)));
    m_viewMainVideoContainer = container;
    // Full screen it is a window of its own, which the window manager may close.
    container->installEventFilter(this);

    m_viewVideo = new QWidget(container);
    m_viewVideo->setObjectName(QStringLiteral("viewVideo"));
    KTPlacement::place(m_viewVideo, KTPlacement::fill());

    auto *full = new KTRoundedButton(container);
    full->setObjectName(QStringLiteral("btnFullScreen"));
    full->setImageNamed(QStringLiteral("icon_fullscreen_normal"));
    KTPlacement::place(full, [](const QSize &c) {
        const int side = qRound(0.06 * c.height());
        // Bottom-right, 15 px in from both edges, with a side of 6 % of the container's height:
        // 434 px gives 26 px.
        return QRect(c.width() - 15 - side, c.height() - 15 - side, side, side);
    });
    connect(full, &QPushButton::clicked, this, &KTAudienceViewController::enterFullScreen);
    m_btnFullScreen = full;

    m_viewTitleContainer = new QWidget(container);
    m_viewTitleContainer->setObjectName(QStringLiteral("viewTitleContainer"));
    // The lesson name is read from the model once, when the view is built.
    m_txtLessonName = makeLabel(QStringLiteral("txtLessonName"), m_lessonModel->name(), Qt::white, m_viewTitleContainer);
    KTPlacement::place(m_txtLessonName, KTPlacement::fill());
    // The width is the name's preferred width, capped at the container's width; the height is 6.25
    // % of the container's height.
    KTPlacement::place(m_viewTitleContainer, [this](const QSize &c) {
        const int h = qRound(0.0625 * c.height());
        const int w = m_txtLessonName->sizeHint().width();
        return QRect(qRound(0.0254777 * c.width()), qRound(0.0213068 * c.height()), std::min(w, c.width()), h);
    });

    auto *loading = new KTFitImageView(QStringLiteral("image_video_loading_placeholder"), container);
    loading->setObjectName(QStringLiteral("viewLoading"));
    setBackground(loading, Qt::black);
    KTPlacement::place(loading, [](const QSize &c) {
        const double h = 0.3 * c.height();
        // The loading picture is 30 % of the container's height and 2.30286 times that wide,
        // centred: 434 px tall gives about 299.8 × 130.2.
        return centredAt(c.width() / 2.0, c.height() / 2.0, 2.30286 * h, h);
    });
    m_viewLoading = loading;
}

void KTAudienceViewController::layoutPanel(QWidget *content)
{
    auto *panel = new KTRoundedView(kPanelBackground, content);
    panel->setObjectName(QStringLiteral("viewIM"));
    panel->setCornerRadius(12);
    panel->setBorder(Qt::white, 3);
    KTPlacement::place(panel, [](const QSize &c) {
        // On a 1200 × 750 view the panel is 250 × 440 centred at x 1000, spanning x 875 to 1125.
        // It shares the video frame's height and vertical centre.
        return centredAt(1.66667 * c.width() / 2, c.height() / 2.0, 0.208333 * c.width(), 0.586667 * c.height());
    });
    m_viewIM = panel;

    auto *bar = new KTRoundedView(QColor(49, 204, 172), panel);
    bar->setObjectName(QStringLiteral("tabBar"));
    bar->setCornerRadius(12);
    // Only the top corners are rounded, so the bar's square bottom meets the page below it.
    bar->setRoundedCorners(KTRoundedView::TopLeft | KTRoundedView::TopRight);
    KTPlacement::place(bar, [](const QSize &c) { return QRect(0, 0, c.width(), qRound(0.125 * c.height())); });
    // Makes one tab button in the bar, 30 % of the bar's width and 45 % of its height, centred at
    // centre / 2 of its width. The tag is what switchIMView receives.
    auto tab = [this, bar](const QString &name, int tag, double centre, const QColor &colour) {
        auto *button = new KTRoundedButton(bar);
        button->setObjectName(name);
        button->setCornerRadius(4);
        button->setBackgroundColor(colour);
        KTPlacement::place(button, [centre](const QSize &c) {
            return centredAt(centre * c.width() / 2, c.height() / 2.0, 0.3 * c.width(), 0.454545 * c.height());
        });
        connect(button, &QPushButton::clicked, this, [this, tag] { switchIMView(tag); });
        return button;
    };
    // Centre factors 0.5 and 1.5 put the tabs at a quarter and three quarters of the bar: at 250
    // px, centred at 62.5 and 187.5 and each 75 px wide.
    m_btnChatRoom = tab(QStringLiteral("btnChatRoom"), 1, 0.5, QColor(32, 157, 131));
    m_btnMember = tab(QStringLiteral("btnMember"), 2, 1.5, QColor(95, 218, 193));

    m_viewIMSwitchContainer = new QWidget(panel);
    m_viewIMSwitchContainer->setObjectName(QStringLiteral("viewIMSwitchContainer"));
    // The page area lies below the tab bar (12.5 % of the panel's height), 3 px in from each side,
    // and reaches the panel's bottom.
    KTPlacement::place(m_viewIMSwitchContainer, [](const QSize &c) {
        const int top = qRound(0.125 * c.height());
        return QRect(3, top, c.width() - 6, c.height() - top);
    });
    // Both pages fill the same holder; the member page starts hidden, so the chat page shows
    // first.
    layoutChatPage(m_viewIMSwitchContainer, panel);
    layoutMemberPage(m_viewIMSwitchContainer, panel);
}

void KTAudienceViewController::layoutChatPage(QWidget *holder, QWidget *panel)
{
    m_viewIMChat = new QWidget(holder);
    m_viewIMChat->setObjectName(QStringLiteral("viewIMChat"));
    KTPlacement::place(m_viewIMChat, KTPlacement::fill());
    // Heights and vertical centres are fractions of the panel, whose tab bar lies above the page.
    const auto panelHeight = [panel] { return double(panel->height()); };
    const auto pageTop = [panel] { return 0.125 * panel->height(); };

    auto *strip = new KTRoundedView(QColor(0, 198, 255), m_viewIMChat);
    strip->setObjectName(QStringLiteral("viewNoticeContainer"));
    strip->setCornerRadius(2);
    KTPlacement::place(strip, [panelHeight, pageTop](const QSize &c) {
        const double w = 0.9 * c.width();
        // The centre is given in panel coordinates and shifted up by the tab bar's height into
        // page coordinates. For a 440-high panel: 0.369318 × 440 / 2 = 81.25, minus 55, gives
        // 26.25. A 244-wide page gives a strip of 219.6 × about 19.5.
        return centredAt(c.width() / 2.0, 0.369318 * panelHeight() / 2 - pageTop(), w, 0.0888889 * w);
    });
    m_viewNoticeContainer = strip;
    m_viewBell = new KTFitImageView(QStringLiteral("image_notice_bell"), strip);
    m_viewBell->setObjectName(QStringLiteral("viewBell"));
    KTPlacement::place(m_viewBell, [](const QSize &c) {
        const double side = 0.461538 * c.height();
        // A square bell 0.461538 of the strip's height, 4 px from the left, centred 55 % of the
        // way down.
        return QRect(4, qRound(0.55 * c.height() - side / 2), qRound(side), qRound(side));
    });
    m_txtNotice = makeLabel(QStringLiteral("txtNotice"), KTLocalizedString(QStringLiteral("CHAT_NOTICE_TIP")), Qt::white, strip);
    KTPlacement::place(m_txtNotice, [this](const QSize &c) {
        const QSize hint = m_txtNotice->sizeHint();
        // The tip keeps its preferred size and starts 3 px right of the bell's current right edge,
        // centred vertically in the strip.
        return QRect(m_viewBell->geometry().right() + 1 + 3, (c.height() - hint.height()) / 2, hint.width(), hint.height());
    });

    // Watch-only screens get no input row, so m_txtMsg, m_btnSendMsg and m_txtLimit stay null;
    // later code checks for that.
    if (!m_bOnlyWatch) {
        m_txtMsg = new QLineEdit(m_viewIMChat);
        m_txtMsg->setObjectName(QStringLiteral("txtMsg"));
        m_txtMsg->setFrame(false);
        m_txtMsg->setAttribute(Qt::WA_MacShowFocusRect, false);
        m_txtMsg->setPlaceholderText(KTLocalizedString(QStringLiteral("CHAT_PLACEHOLDER")));
        m_txtMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setBackground(m_txtMsg, Qt::white);
        KTPlacement::place(m_txtMsg, [](const QSize &c) {
            // The input's height is 17.5325 % of the page's, with a 6 px margin at the sides and
            // bottom.
            const int h = qRound(0.175325 * c.height());
            return QRect(6, c.height() - 6 - h, c.width() - 12, h);
        });
        // Return in the field and the send button both call sendIMBroadcastMessage.
        connect(m_txtMsg, &QLineEdit::textChanged, this, &KTAudienceViewController::controlTextDidChange);
        connect(m_txtMsg, &QLineEdit::returnPressed, this, &KTAudienceViewController::sendIMBroadcastMessage);

        auto *send = new KTButton(m_viewIMChat);
        send->setObjectName(QStringLiteral("btnSendMsg"));
        send->setFlat(true);
        send->setAutoFillBackground(false);
        // A plain fill for now; frameDidChange replaces this sheet with a rounded one once the
        // button's height is known.
        send->setStyleSheet(QStringLiteral("#btnSendMsg { background-color: rgb(255, 140, 20); border: none; }"));
        KTPlacement::place(send, [panelHeight, pageTop, send](const QSize &c) {
            const double h = 0.0454545 * panelHeight();
            const int w = send->sizeHint().width();
            const int right = c.width() - qRound(0.04 * c.width());
            // Height 4.54545 % of the panel; right edge 4 % in from the page's right; centre 95 %
            // down the panel, in page coordinates. For a 440-high panel: height 20, centre 418 −
            // 55 = 363, top 353.
            return QRect(right - w, qRound(0.95 * panelHeight() - pageTop() - h / 2), w, qRound(h));
        });
        connect(send, &QPushButton::clicked, this, &KTAudienceViewController::sendIMBroadcastMessage);
        m_btnSendMsg = send;

        // The counter starts with the text for an empty message.
        m_txtLimit = makeLabel(QStringLiteral("txtLimit"), KTChatRules::counterText(QString()), QColor(170, 170, 170),
                               m_viewIMChat);
        KTPlacement::place(m_txtLimit, [this](const QSize &c) {
            const QSize hint = m_txtLimit->sizeHint();
            const QRect send = m_btnSendMsg->geometry();
            // The counter starts 4 % in from the left and shares the send button's vertical
            // centre.
            return QRect(qRound(0.04 * c.width()), send.center().y() - hint.height() / 2, hint.width(), hint.height());
        });
    }

    m_msgTableView = new QScrollArea(m_viewIMChat);
    m_msgTableView->setObjectName(QStringLiteral("msgTableView"));
    m_msgTableView->setFrameShape(QFrame::NoFrame);
    m_msgTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_msgTableView->setWidgetResizable(true);
    setBackground(m_msgTableView->viewport(), kPanelBackground);
    m_msgRows = new QWidget;
    m_msgRows->setObjectName(QStringLiteral("messageRows"));
    setBackground(m_msgRows, kPanelBackground);
    m_msgRowsLayout = new QVBoxLayout(m_msgRows);
    m_msgRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_msgRowsLayout->setSpacing(0);
    // The stretch takes the spare height, so rows keep their own heights instead of spreading over
    // the area.
    m_msgRowsLayout->addStretch(1);
    m_msgTableView->setWidget(m_msgRows);
    // The viewport's events go to this controller's filter; frameDidChange has a branch for the
    // viewport that resizes the rows.
    m_msgTableView->viewport()->installEventFilter(this);
    KTPlacement::place(m_msgTableView, [this, panelHeight](const QSize &c) {
        // m_bOnlyWatch is read each time the rule runs. Watch-only, the list fills the page's
        // lower 74.4318 % of the panel's height; otherwise 59.0909 % ends at the input's top. For
        // a 440-high panel: 327 vs 260 px.
        if (m_bOnlyWatch) {
            const int h = qRound(0.744318 * panelHeight());
            return QRect(0, c.height() - h, c.width(), h);
        }
        const int h = qRound(0.590909 * panelHeight());
        return QRect(0, m_txtMsg->geometry().top() - h, c.width(), h);
    });
    // The input row lies over the lower part of the message field.
    if (m_btnSendMsg) {
        // The list was created after these two, so as the later sibling it would be drawn over
        // them.
        m_btnSendMsg->raise();
        m_txtLimit->raise();
    }
}

void KTAudienceViewController::layoutMemberPage(QWidget *holder, QWidget *panel)
{
    m_viewIMMember = new QWidget(holder);
    m_viewIMMember->setObjectName(QStringLiteral("viewIMMember"));
    KTPlacement::place(m_viewIMMember, KTPlacement::fill());
    m_viewIMMember->hide();

    m_searchField = new QLineEdit(m_viewIMMember);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(KTLocalizedString(QStringLiteral("CHAT_SEARCH")));
    m_searchField->setClearButtonEnabled(true);
    setBackground(m_searchField, Qt::white);
    KTPlacement::place(m_searchField, [panel](const QSize &c) {
        const double w = 0.86 * panel->width();
        // The search field is 0.86 of the panel's width, with a height 0.116279 of that, centred
        // at (0.375 / 2 − 0.125) of the panel's height in page coordinates. For 250 × 440: 215 ×
        // 25, centred at 27.5.
        return centredAt(c.width() / 2.0, (0.375 / 2 - 0.125) * panel->height(), w, 0.116279 * w);
    });
    connect(m_searchField, &QLineEdit::textChanged, this, &KTAudienceViewController::memberSearchFieldIsChanged);

    m_memberTableView = new QListWidget(m_viewIMMember);
    m_memberTableView->setObjectName(QStringLiteral("memberTableView"));
    m_memberTableView->setFrameShape(QFrame::NoFrame);
    m_memberTableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_memberTableView->setFocusPolicy(Qt::NoFocus);
    m_memberTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memberTableView->setStyleSheet(QStringLiteral("QListWidget { background: rgb(243, 255, 252); color: rgb(47, 47, 47); }"
                                                    " QListWidget::item { padding-left: 14px; }"));
    KTPlacement::place(m_memberTableView, [panel](const QSize &c) {
        const double w = panel->width();
        // The height is 1.31 times the panel's width, capped at the page's height. For 250 × 440:
        // the height is 327.5 and the centre 0.50284 × 440 = 221.25, so the list runs from 57.5 to
        // 385, the page's bottom.
        return centredAt(c.width() / 2.0, (1.25568 / 2 - 0.125) * panel->height(), w, std::min(1.31 * w, double(c.height())));
    });
}

// Fonts, titles and the chat's wrap width follow the views' sizes.

void KTAudienceViewController::setTabTitle(KTRoundedButton *button, const QString &title)
{
    // The title font is 40 % of the button's height; a null button is skipped.
    if (button)
        KTButtonCustom::setTitle(button, title, KTViewStyle::systemFont(0.4 * button->height()), Qt::white);
}

void KTAudienceViewController::setMemberTitle()
{
    // Shows the localized member title followed by the online count in parentheses.
    setTabTitle(m_btnMember,
                QStringLiteral("%1(%2)").arg(KTLocalizedString(QStringLiteral("CHAT_MEMBER"))).arg(onlineCount()));
}

void KTAudienceViewController::viewWillLayout()
{
    KTBaseViewController::viewWillLayout();
    if (m_btnBack)
        static_cast<KTRoundedButton *>(m_btnBack.data())->setCornerRadius(-1);
    setTabTitle(m_btnChatRoom, KTLocalizedString(QStringLiteral("CHAT_ROOM")));
    setMemberTitle();
    if (m_txtNotice && m_viewNoticeContainer)
        m_txtNotice->setFont(KTViewStyle::systemFont(0.5 * m_viewNoticeContainer->height()));
    // Only while the chat page shows, so a search being typed keeps its field.
    if (m_txtMsg && m_viewIMChat && !m_viewIMChat->isHidden() && !m_txtMsg->hasFocus())
        m_txtMsg->setFocus();
}

void KTAudienceViewController::frameDidChange(QObject *view)
{
    // Nothing is sized until the chat page has been built.
    if (!m_viewNoticeContainer)
        return;
    const double stripHeight = m_viewNoticeContainer->height();
    if (view == m_txtLessonName) {
        // The lesson name's font is half of its container's height: 27 px gives 13.5.
        m_txtLessonName->setFont(KTViewStyle::systemFont(0.5 * m_viewTitleContainer->height()));
    } else if (view == m_btnChatRoom) {
        setTabTitle(m_btnChatRoom, KTLocalizedString(QStringLiteral("CHAT_ROOM")));
    } else if (view == m_btnMember) {
        setMemberTitle();
    } else if (view == m_btnSendMsg) {
        KTButtonCustom::setTitle(m_btnSendMsg, KTLocalizedString(QStringLiteral("CHAT_SEND")),
                                 KTViewStyle::systemFont(0.4 * m_btnSendMsg->height()), Qt::white);
        // A radius of half the height gives a pill shape: 20 px high gives a 10 px radius.
        m_btnSendMsg->setStyleSheet(
            QStringLiteral("#btnSendMsg { background-color: rgb(255, 140, 20); border: 1px solid rgb(255, 140, 20);"
                           " border-radius: %1px; }")
                .arg(m_btnSendMsg->height() / 2));
    } else if (view == m_viewNoticeContainer) {
        // The strip follows the window: the tip and the running text take its new height, and
        // the run starts anew over its new width. The bell is placed first, as the run ends
        // after it.
        KTPlacement::apply(m_viewNoticeContainer);
        m_txtNotice->setFont(KTViewStyle::systemFont(0.5 * stripHeight));
        if (m_txtNoticeMessage) {
            m_txtNoticeMessage->setFont(KTViewStyle::systemFont(0.5 * stripHeight));
            m_txtNoticeMessage->adjustSize();
        }
        // The run restarts only if startNoticeLine already started one.
        if (m_keyFrame)
            addNoticeAnimation();
    } else if (view == m_txtNoticeMessage) {
        m_txtNoticeMessage->setFont(KTViewStyle::systemFont(0.5 * stripHeight));
        if (m_keyFrame)
            addNoticeAnimation();
    } else if (view == m_txtNotice) {
        m_txtNotice->setFont(KTViewStyle::systemFont(0.5 * stripHeight));
        // The wrap width is recomputed from the message viewport's width.
        m_IMWidthConstraint = KTChatRules::wrapWidth(m_msgTableView->viewport()->width());
    } else if (m_msgTableView && view == m_msgTableView->viewport()) {
        // The chat rows' heights follow the table's width.
        m_IMWidthConstraint = KTChatRules::wrapWidth(m_msgTableView->viewport()->width());
        // Each row's fixed height is recomputed for the viewport's new width.
        for (KTBroadcastTableCellView *row : std::as_const(m_messageList))
            row->setFixedHeight(row->rowHeight(m_msgTableView->viewport()->width()));
    }
}

// The notice line.

void KTAudienceViewController::startNoticeLine()
{
    // Does nothing before layoutViews has built the strip.
    if (!m_viewNoticeContainer)
        return;
    // The running label is made on the first call only; later calls reuse it.
    if (!m_txtNoticeMessage) {
        m_txtNoticeMessage = makeLabel(QStringLiteral("txtNoticeMessage"),
                                       KTLocalizedString(QStringLiteral("CHAT_NOTICE_MESSAGE")), Qt::white,
                                       m_viewNoticeContainer);
        // Its events go to this controller's filter; frameDidChange has a branch for it.
        m_txtNoticeMessage->installEventFilter(this);
        m_txtNoticeMessage->show();
    }
    m_txtNoticeMessage->setFont(KTViewStyle::systemFont(0.5 * m_viewNoticeContainer->height()));
    // adjustSize fits the label to its text in the new font before it is positioned.
    m_txtNoticeMessage->adjustSize();
    addNoticeAnimation();
}

void KTAudienceViewController::addNoticeAnimation()
{
    if (!m_txtNoticeMessage || !m_viewNoticeContainer)
        return;
    // Any running animation is deleted before a new one replaces it; deleting a null pointer does
    // nothing.
    delete m_keyFrame;
    const QWidget *strip = m_viewNoticeContainer;
    const QFontMetricsF tipMetrics(KTViewStyle::systemFont(0.5 * strip->height()));
    // The travel distance comes from noticeDistance, given the strip's width, the bell's width and
    // the tip's width measured in the tip's font.
    const double d = noticeDistance(strip->width(), m_viewBell->width(), tipMetrics.horizontalAdvance(m_txtNotice->text()));
    const int y = (strip->height() - m_txtNoticeMessage->height()) / 2;
    // The label starts just past the strip's right edge.
    m_txtNoticeMessage->move(strip->width(), y);
    m_keyFrame = new QPropertyAnimation(m_txtNoticeMessage, "pos", this);
    m_keyFrame->setStartValue(QPoint(strip->width(), y));
    // The label slides left by d in 7 s and then restarts from the right edge, forever: a 220-wide
    // strip with d = 300 runs from x 220 to −80.
    m_keyFrame->setEndValue(QPoint(qRound(strip->width() - d), y));
    m_keyFrame->setDuration(7000);
    m_keyFrame->setEasingCurve(QEasingCurve::Linear);
    m_keyFrame->setLoopCount(-1);
    m_keyFrame->start();
}

// Full screen.

void KTAudienceViewController::setFullScreen(bool on)
{
    // Asking for the state already in force, or calling before layout, changes nothing.
    if (on == m_fullScreen || !m_viewMainVideoContainer || !m_videoFrame)
        return;
    m_fullScreen = on;
    QWidget *container = m_viewMainVideoContainer;
    // Full screen, the picture reaches the screen's corners.
    if (auto *rounded = qobject_cast<KTRoundedView *>(container)) {
        rounded->setCornerRadius(on ? 0 : kVideoCornerRadius);
        // Full screen drops the rounding and the clipping; leaving restores the 6 px radius and
        // the clipping.
        rounded->setClipsChildren(!on);
    }
    if (on) {
        m_viewTitleContainer->hide();
        // Without a parent and with Qt::Window, the container becomes a top-level window; the
        // title is hidden while it is one.
        container->setParent(nullptr, Qt::Window);
        // The video's window is the active one now: the application's shortcuts work there too.
        AppMenu::attachShortcuts(container);
        container->showFullScreen();
    } else {
        // The container is hidden before it is made a child again.
        container->hide();
        // A window closed while full screen keeps that state: a child again, it must not.
        container->setWindowState(container->windowState() & ~Qt::WindowFullScreen);
        container->setParent(m_videoFrame);
        // The fill rule with 3 px insets is set again now that the container is back inside the
        // frame.
        KTPlacement::place(container, KTPlacement::fill(QMargins(3, 3, 3, 3)));
        container->lower();
        container->show();
        m_viewTitleContainer->show();
        // Recomputes the container's geometry inside the frame.
        KTPlacement::apply(m_videoFrame);
    }
    m_btnFullScreen->setImageNamed(on ? QStringLiteral("icon_unfullscreen_normal") : QStringLiteral("icon_fullscreen_normal"));
}

void KTAudienceViewController::enterFullScreen()
{
    // The same button both enters and leaves full screen.
    setFullScreen(!m_fullScreen);
}

void KTAudienceViewController::keyDown(QKeyEvent *event)
{
    // Escape only ever leaves full screen; it does nothing when not in full screen.
    if (event->key() == Qt::Key_Escape && m_fullScreen)
        setFullScreen(false);
}

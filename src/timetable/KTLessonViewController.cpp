/*
 * Runs the timetable home screen. It has a header with the student's picture, nickname,
 * device-test and language controls, a body with a day strip, a date box and a scrolling list of
 * lesson cards, and a feedback button beside the body. Views are made lazily by accessors and
 * arranged once in layoutViews by KTPlacement rules, most computed from their container or from a
 * sibling held through a QPointer. viewWillLayout then sets the fonts and radii that follow the
 * window. setupData wires the helpers: the loader delivers lessons, day counts and failures; the
 * day choice decides which day is loaded; the card clock refreshes card states; and the router
 * opens screens and reports the lesson being probed. setClock hands one clock to all of them.
 */
#include "KTLessonViewController.h"

#include "platform/KTDispatch.h"
#include "platform/KTImageLoader.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"
#include "shell/KTMainViewController.h"
#include "shell/KTToast.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTClearButton.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTSceneBackdrop.h"
#include "timetable/KTDateModel.h"
#include "timetable/KTDatePickerViewController.h"
#include "timetable/KTDateView.h"
#include "timetable/KTLanguageSwitchView.h"
#include "timetable/KTLessonRouter.h"
#include "timetable/KTLessonSectionView.h"
#include "timetable/KTRefreshButton.h"
#include "timetable/KTTimetableViews.h"
#include "timetable/KTUnsavedAnswersNote.h"

#include <QEvent>
#include <utility>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

using KTTimetableViews::centredAt;
using KTTimetableViews::px;
using KTTimetableViews::systemFont;

namespace {

const QColor kGreen(49, 204, 172);
const QColor kHeadBackground(255, 242, 255);
const QColor kDetectColour(82, 82, 82);
const QColor kDateColour(47, 47, 47);
const QColor kSeparatorColour(230, 218, 207);
const QColor kPlaceholderColour(176, 194, 216);
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Shown until the student's nickname is known.
const QString kSampleNickname = QStringLiteral("Harborvale");

} // namespace

void KTLessonViewController::registerAsMainRoot()
{
    // The registered factory builds a new KTLessonViewController on each call.
    KTMainViewController::setRootFactory([] { return create<KTLessonViewController>(); });
}

uint KTLessonViewController::sectionStyle(int index, int count)
{
    // One card gets the Single segment (no line); otherwise the segment is First, Last or Middle
    // by position. Index 0 is checked before the last index, so count 2 gives First then Last.
    if (count == 1)
        return KTLessonSectionView::Single;
    if (index == 0)
        return KTLessonSectionView::First;
    return index == count - 1 ? KTLessonSectionView::Last : KTLessonSectionView::Middle;
}

void KTLessonViewController::setupData()
{
    KTBaseViewController::setupData();
    m_lessonModelArray.reserve(10);
    // A child QObject. Both probe signals lead to showOpeningLesson, which reads the probed id
    // itself, so neither start nor finish needs arguments.
    m_router = new KTLessonRouter(this, this);
    // The card whose lesson is being opened shows it until the probe has answered.
    connect(m_router, &KTLessonRouter::probeStarted, this, &KTLessonViewController::showOpeningLesson);
    connect(m_router, &KTLessonRouter::probeFinished, this, &KTLessonViewController::showOpeningLesson);
    m_loader = new KTLessonLoader(this);
    // Lessons arrive in two steps: lessonsReceived stores the list, and lessonsReady rebuilds the
    // cards from that stored list.
    connect(m_loader, &KTLessonLoader::lessonsReceived, this,
            [this](const KTLessonList &lessons) { m_lessonModelArray = lessons; });
    connect(m_loader, &KTLessonLoader::lessonsReady, this, [this] { p__setLessons(); });
    connect(m_loader, &KTLessonLoader::loadFailed, this, [this](int, const QString &message, int) {
        // The list stays as it was; the student sees the load has ended, and why.
        refreshButton()->stopTurning();
        KTToast::show(message.isEmpty() ? KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")) : message);
    });
    connect(m_loader, &KTLessonLoader::dayCountsLoaded, this, &KTLessonViewController::applyDayCounts);
    m_cardClock = new KTLessonCardClock(this);
    // The card clock reports which lessons changed state and at what time; only those cards
    // refresh.
    connect(m_cardClock, &KTLessonCardClock::lessonsChanged, this, &KTLessonViewController::refreshCards);
    m_dayChoice = new KTLessonDayChoice(m_loader, this);
    connect(m_dayChoice, &KTLessonDayChoice::dayChosen, this,
            [this](const QDateTime &day) { dateTextField()->setText(day.toString(kDateFormat)); });
}

QDateTime KTLessonViewController::now() const
{
    // An empty clock falls back to the system's current time.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void KTLessonViewController::setClock(std::function<QDateTime()> clock)
{
    m_clock = clock;
    // Dereferences the router, card clock and day choice, so this must run after setupData. One
    // clock reaches all four, so card states and the chosen day agree. Views already made (the
    // strip, the date field) keep the day they were made with.
    m_router->setClock(clock);
    m_cardClock->setClock(clock);
    m_dayChoice->setClock(std::move(clock));
}

// --- Views, each made on first use ---------------------------------------------------------

KTRoundImageView *KTLessonViewController::headImageView()
{
    if (!m_headImageView) {
        m_headImageView = new KTRoundImageView;
        m_headImageView->setObjectName(QStringLiteral("headImageView"));
        m_headImageView->setBackgroundColor(kHeadBackground);
        m_headImageView->setBorder(kGreen, 2);
        const QPixmap placeholder = KTImage::named(QStringLiteral("image_user_head")).pixmap(QSize(128, 128));
        // The avatar address is read when the view is first made.
        KTImageLoader::sharedInstance().setImage(m_headImageView, QUrl(KTUserModel::sharedInstance().avatar()),
                                                 placeholder);
    }
    return m_headImageView;
}

QWidget *KTLessonViewController::userNameContainerView()
{
    if (!m_userNameContainerView) {
        m_userNameContainerView = new KTRoundedView;
        m_userNameContainerView->setObjectName(QStringLiteral("userNameContainerView"));
        m_userNameContainerView->setBackgroundColor(kGreen);
    }
    return m_userNameContainerView;
}

QLabel *KTLessonViewController::userNameTextField()
{
    if (!m_userNameTextField) {
        // Then showNickname overwrites the sample text at once if the nickname is already known.
        m_userNameTextField = new KTLabel(kSampleNickname, systemFont(10, QFont::Bold), Qt::white);
        m_userNameTextField->setObjectName(QStringLiteral("userNameTextField"));
        m_userNameTextField->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
        showNickname();
    }
    return m_userNameTextField;
}

QPushButton *KTLessonViewController::detectButton()
{
    if (!m_detectButton) {
        auto *button = new KTButton;
        button->setObjectName(QStringLiteral("detectButton"));
        button->setFlat(true);
        m_detectButton = button;
        KTButtonCustom::setTitle(button, KTLocalizedString(QStringLiteral("DETECT")), systemFont(10), kDetectColour);
        // Both this button and the icon's click area lead to e__toDetect.
        connect(button, &QPushButton::clicked, this, [this] { e__toDetect(); });
    }
    return m_detectButton;
}

KTLanguageSwitchView *KTLessonViewController::languageSwitchView()
{
    if (!m_languageSwitchView) {
        m_languageSwitchView = KTBaseView::create<KTLanguageSwitchView>();
        m_languageSwitchView->setDelegate(this);
    }
    return m_languageSwitchView;
}

KTDateView *KTLessonViewController::dateView()
{
    if (!m_dateView) {
        // The strip's days start from now(), so an injected clock decides its first day only if
        // setClock ran before the strip was first asked for.
        m_dateView = KTBaseView::create<KTDateView>(KTDateModel::daysFrom(now()));
        m_dateView->setDelegate(this);
    }
    return m_dateView;
}

QPushButton *KTLessonViewController::dateButton()
{
    if (!m_dateButton) {
        m_dateButton = new KTClearButton;
        m_dateButton->setObjectName(QStringLiteral("dateButton"));
        // The button passes itself, so the picker popover is anchored to it.
        connect(m_dateButton, &QPushButton::clicked, this, [this] { e__dateChange(m_dateButton); });
    }
    return m_dateButton;
}

QLabel *KTLessonViewController::dateTextField()
{
    if (!m_dateTextField) {
        // Starts at today by now(); dayChosen later replaces the text.
        m_dateTextField = new KTLabel(now().date().toString(kDateFormat), systemFont(13), kDateColour);
        m_dateTextField->setObjectName(QStringLiteral("dateTextField"));
    }
    return m_dateTextField;
}

QLabel *KTLessonViewController::titleTipTextField()
{
    if (!m_titleTipTextField) {
        m_titleTipTextField = new KTLabel(KTLocalizedString(QStringLiteral("MY_COURSE")), systemFont(12.8, QFont::Light), Qt::black);
        m_titleTipTextField->setObjectName(QStringLiteral("titleTipTextField"));
    }
    return m_titleTipTextField;
}

QScrollArea *KTLessonViewController::lessonScrollView()
{
    if (!m_lessonScrollView) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("lessonScrollView"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Not widget-resizable: resizeLessonDocument sets the document size itself.
        scroll->setWidgetResizable(false);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        // Calling the content accessor here means the document exists whenever the scroll area
        // does.
        scroll->setWidget(lessonScrollContentView());
        // The document follows the visible height: cards are 2/9 of it.
        scroll->viewport()->installEventFilter(this);
        m_lessonScrollView = scroll;
    }
    return m_lessonScrollView;
}

QWidget *KTLessonViewController::lessonScrollContentView()
{
    if (!m_lessonScrollContentView) {
        m_lessonScrollContentView = new QWidget;
        m_lessonScrollContentView->setObjectName(QStringLiteral("lessonScrollContentView"));
        m_lessonScrollContentView->setAutoFillBackground(false);
    }
    return m_lessonScrollContentView;
}

QWidget *KTLessonViewController::lessonScrollPlaceholderView()
{
    if (!m_lessonScrollPlaceholderView) {
        m_lessonScrollPlaceholderView = new QWidget;
        m_lessonScrollPlaceholderView->setObjectName(QStringLiteral("lessonScrollPlaceholderView"));
    }
    return m_lessonScrollPlaceholderView;
}

QLabel *KTLessonViewController::lessonPlaceholderTextField()
{
    if (!m_lessonPlaceholderTextField) {
        m_lessonPlaceholderTextField = new KTLabel(KTLocalizedString(QStringLiteral("NO_LESSON_TIP")), systemFont(9),
                                                   kPlaceholderColour);
        m_lessonPlaceholderTextField->setObjectName(QStringLiteral("lessonPlaceholderTextField"));
    }
    return m_lessonPlaceholderTextField;
}

KTRefreshButton *KTLessonViewController::refreshButton()
{
    if (!m_refreshButton) {
        m_refreshButton = new KTRefreshButton;
        m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
        m_refreshButton->setImage(KTImage::named(QStringLiteral("image_refresh")));
        connect(m_refreshButton, &QPushButton::clicked, this, [this] { refreshLesson(); });
    }
    return m_refreshButton;
}

QPushButton *KTLessonViewController::opitionButton()
{
    if (!m_opitionButton) {
        auto *button = new KTButton;
        button->setObjectName(QStringLiteral("opitionButton"));
        button->setFlat(true);
        button->setImage(KTImage::named(QStringLiteral("image_home_opition")));
        connect(button, &QPushButton::clicked, this, [this] { displayOpition(); });
        m_opitionButton = button;
    }
    return m_opitionButton;
}

QLabel *KTLessonViewController::opitionTextField()
{
    if (!m_opitionTextField) {
        m_opitionTextField = new KTLabel(KTLocalizedString(QStringLiteral("FEEDBACK_OPITION")), systemFont(10), Qt::white);
        m_opitionTextField->setObjectName(QStringLiteral("opitionTextField"));
    }
    return m_opitionTextField;
}

QList<KTLessonSectionView *> KTLessonViewController::lessonSections() const
{
    // Before the document exists there are no cards.
    if (!m_lessonScrollContentView)
        return {};
    QList<KTLessonSectionView *> cards =
        m_lessonScrollContentView->findChildren<KTLessonSectionView *>(QString(), Qt::FindDirectChildrenOnly);
    // Only direct children of the document count, and they are ordered by y, so the result follows
    // the list on screen rather than creation order. Cards at the same y keep findChildren's
    // order.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const KTLessonSectionView *a, const KTLessonSectionView *b) { return a->y() < b->y(); });
    return cards;
}

// --- The view tree ---------------------------------------------------------------------------

void KTLessonViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();

    KTSceneBackdrop::addScenery(content);

    layoutHeader(content);
    // The body is returned so the feedback button and its label can be placed relative to it.
    QWidget *body = layoutBody(content);
    layoutFeedback(content, body);
}

void KTLessonViewController::layoutHeader(QWidget *content)
{
    QWidget *header = KTTimetableViews::plainView(content);
    header->setObjectName(QStringLiteral("header"));
    m_header = header;
    KTPlacement::place(header, KTRule().widthOf(0.94).heightOf(0.08).centreX().top(0, 30));

    // The pill behind the nickname: insets of 1.34 and 0.9 of its height around the text.
    QWidget *pill = userNameContainerView();
    pill->setParent(header);
    QLabel *nickname = userNameTextField();
    nickname->setParent(pill);
    // Rules hold QPointers to the siblings they read, so a destroyed sibling yields a zero width
    // or empty rect instead of a dangling read.
    QPointer<QLabel> nicknameGuard = nickname;
    KTPlacement::place(pill, [nicknameGuard](const QSize &c, const QWidget *) {
        const int h = px(0.48 * c.height());
        const int textWidth = nicknameGuard ? nicknameGuard->sizeHint().width() : 0;
        // The pill is 48 % of the header height. Its width is the text's hint plus 1.34 h on the
        // left and 0.9 h on the right: a 50 px header gives h 24, insets of about 32 and 22, and
        // about 114 for a 60 px nickname.
        const int w = px(1.34 * h) + textWidth + px(0.9 * h);
        return QRect(px(0.028 * c.width()), centredAt(1.0, c.height(), h), w, h);
    });
    KTPlacement::place(nickname, [](const QSize &c, const QWidget *self) {
        const QSize hint = self->sizeHint();
        // The text starts 1.34 pill heights in, matching the pill's left inset.
        return QRect(px(1.34 * c.height()), centredAt(0.88, c.height(), hint.height()), hint.width(), hint.height());
    });
    nickname->show();
    pill->show();

    KTRoundImageView *head = headImageView();
    head->setParent(header);
    KTPlacement::place(head, KTRule().heightOf(0.78).widthByOwnHeight(1.0).left(0.01).centreY());
    head->show();

    m_personalButton = KTTimetableViews::clearButton(header);
    m_personalButton->setObjectName(QStringLiteral("personalButton"));
    QPointer<QWidget> headGuard = head;
    // The personal button covers exactly the head's frame, so a click on the picture opens the
    // personal screen. It collapses to an empty rect if the head is gone.
    KTPlacement::place(m_personalButton, [headGuard](const QSize &) { return headGuard ? headGuard->geometry() : QRect(); });
    connect(m_personalButton, &QPushButton::clicked, this, [this] { e__toPersonal(); });

    QPushButton *detect = detectButton();
    detect->setParent(header);
    KTPlacement::place(detect, [](const QSize &c, const QWidget *self) {
        const int w = self->sizeHint().width();
        // The detect title is right-aligned 2 px from the header's edge and takes the full header
        // height.
        return QRect(c.width() - 2 - w, 0, w, c.height());
    });
    detect->show();

    QWidget *gap = KTTimetableViews::plainView(header);
    QPointer<QWidget> detectGuard = detect;
    KTPlacement::place(gap, [detectGuard](const QSize &c) {
        const int w = px(0.007 * c.width());
        // From here leftwards each piece sits against the one before it: gap, detect icon,
        // language switch, language icon. A missing neighbour falls back to the header's right
        // edge.
        const int right = detectGuard ? detectGuard->x() : c.width();
        return QRect(right - w, 0, w, c.height());
    });

    KTFitImageView *detectIcon = KTTimetableViews::fitImage(QStringLiteral("icon_detect_main_normal"), header);
    QPointer<QWidget> gapGuard = gap;
    KTPlacement::place(detectIcon, [gapGuard](const QSize &c) {
        const int h = px(0.56 * c.height());
        // The icon is 56 % of the header height with a 12:11 width.
        const int w = px(12.0 / 11.0 * h);
        const int right = gapGuard ? gapGuard->x() : c.width();
        return QRect(right - w, centredAt(1.0, c.height(), h), w, h);
    });

    m_detectClickArea = KTTimetableViews::clearButton(header);
    m_detectClickArea->setObjectName(QStringLiteral("detectClickArea"));
    QPointer<QWidget> iconGuard = detectIcon;
    KTPlacement::place(m_detectClickArea, [iconGuard, detectGuard](const QSize &c) {
        if (!iconGuard || !detectGuard)
            return QRect();
        // Spans from the icon's left to the detect title's inclusive right edge, so icon, gap and
        // title all open the device test.
        return QRect(QPoint(iconGuard->x(), 0), QPoint(detectGuard->geometry().right(), c.height() - 1));
    });
    connect(m_detectClickArea, &QPushButton::clicked, this, [this] { e__toDetect(); });

    KTLanguageSwitchView *language = languageSwitchView();
    language->setParent(header);
    KTPlacement::place(language, [iconGuard](const QSize &c) {
        const int h = px(0.4 * c.height());
        const int w = px(0.2 * c.width());
        // The switch ends 2 px before the detect icon and is a fifth of the header wide.
        const int right = (iconGuard ? iconGuard->x() : c.width()) - 2;
        return QRect(right - w, centredAt(1.0, c.height(), h), w, h);
    });
    language->show();

    KTFitImageView *languageIcon = KTTimetableViews::fitImage(QStringLiteral("icon_language_normal"), header);
    QPointer<QWidget> languageGuard = language;
    KTPlacement::place(languageIcon, [languageGuard](const QSize &c) {
        const int h = px(0.56 * c.height());
        const int w = px(13.0 / 11.0 * h);
        const int right = languageGuard ? languageGuard->x() : c.width();
        return QRect(right - w, centredAt(1.0, c.height(), h), w, h);
    });
}

QWidget *KTLessonViewController::layoutBody(QWidget *content)
{
    QWidget *body = KTTimetableViews::plainView(content);
    body->setObjectName(QStringLiteral("body"));
    KTPlacement::place(body, [](const QSize &c) {
        // The body is 22/27 of the height with a 62:41 shape, centred horizontally. An 810 px tall
        // view gives 660 by about 998.
        const int h = px(22.0 / 27.0 * c.height());
        const int w = px(62.0 / 41.0 * h);
        return QRect(px(c.width() / 2.0 - w / 2.0), centredAt(1.1, c.height(), h), w, h);
    });

    KTFitImageView *background = KTTimetableViews::fitImage(QStringLiteral("image_lesson_background_normal"), body);
    KTPlacement::place(background, KTPlacement::fill());

    KTRoundedView *card = KTTimetableViews::panel(body, Qt::transparent, 4);
    card->setObjectName(QStringLiteral("card"));
    KTPlacement::place(card, [](const QSize &c) {
        const int w = px(0.928 * c.width());
        const int h = px(0.944 * c.height());
        // The card is 92.8 % by 94.4 % of the body, with its centre pushed right to 1.03 of half
        // the body's width.
        return QRect(px(1.03 * c.width() / 2.0 - w / 2.0), centredAt(1.016, c.height(), h), w, h);
    });
    // The day panels take the card's top, and the lesson panel its bottom.
    layoutDayPanels(card);
    layoutLessonPanel(card);

    KTFitImageView *footer = KTTimetableViews::fitImage(QStringLiteral("image_page_footer_normal"), body);
    KTPlacement::place(footer, [](const QSize &c) {
        const int side = px(0.05 * c.width());
        return QRect(px(0.94 * c.width()), c.height() - side, side, side);
    });
    return body;
}

void KTLessonViewController::layoutDayPanels(QWidget *card)
{
    KTRoundedView *dayPanel = KTTimetableViews::panel(card, Qt::white);
    dayPanel->setObjectName(QStringLiteral("dayPanel"));
    KTPlacement::place(dayPanel, [](const QSize &c) {
        const int w = px(110.0 / 147.0 * c.width());
        // The day panel is 110/147 of the card width, at the left, with a height of 3/22 of that
        // width.
        return QRect(0, 0, w, px(3.0 / 22.0 * w));
    });
    QWidget *holder = KTTimetableViews::plainView(dayPanel);
    holder->setObjectName(QStringLiteral("stripHolder"));
    KTPlacement::place(holder, KTRule().heightOf(0.6).widthByOwnHeight(199.0 / 18.0).centre());
    // Attaching the strip makes it tell its first day (today), which loads that day.
    KTDateView *strip = dateView();
    strip->setParent(holder);
    KTPlacement::place(strip, KTPlacement::fill());
    strip->show();

    KTRoundedView *datePanel = KTTimetableViews::panel(card, Qt::white);
    datePanel->setObjectName(QStringLiteral("datePanel"));
    KTPlacement::place(datePanel, [](const QSize &c) {
        const int w = px(34.0 / 147.0 * c.width());
        // The date panel takes 34/147 at the right, leaving 3/147 of the width between the two
        // panels.
        return QRect(c.width() - w, 0, w, px(15.0 / 34.0 * w));
    });
    // The box is as wide as its content: the text starts at 0.28 of its width, after the icon.
    QWidget *box = KTTimetableViews::plainView(datePanel);
    m_dateBox = box;
    QLabel *text = dateTextField();
    QPointer<QLabel> textGuard = text;
    KTPlacement::place(box, [textGuard](const QSize &c) {
        const int h = px(0.3 * c.height());
        const int textWidth = textGuard ? textGuard->sizeHint().width() : 0;
        // text/0.72 leaves the text the last 72 % of the box, but the box is never narrower than
        // its own height. A 100 px text gives about 139.
        const int w = std::max(h, px(textWidth / 0.72));
        return QRect(px(c.width() / 2.0 - w / 2.0), centredAt(1.0, c.height(), h), w, h);
    });
    KTFitImageView *icon = KTTimetableViews::fitImage(QStringLiteral("icon_date_normal"), box);
    // The icon is a square of the box's height at its left.
    KTPlacement::place(icon, [](const QSize &c) { return QRect(0, 0, c.height(), c.height()); });
    text->setParent(box);
    KTPlacement::place(text, [](const QSize &c, const QWidget *self) {
        const int h = self->sizeHint().height();
        const int left = px(0.28 * c.width());
        // The text runs from 28 % of the box's width to its right end.
        return QRect(left, centredAt(1.04, c.height(), h), c.width() - left, h);
    });
    text->show();
    QPushButton *button = dateButton();
    button->setParent(box);
    // The date button covers the whole box, so a click anywhere on it opens the picker.
    KTPlacement::place(button, KTPlacement::fill());
    button->show();
}

void KTLessonViewController::layoutLessonPanel(QWidget *card)
{
    KTRoundedView *lessonPanel = KTTimetableViews::panel(card, Qt::white);
    lessonPanel->setObjectName(QStringLiteral("lessonPanel"));
    KTPlacement::place(lessonPanel, [](const QSize &c) {
        const int h = px(82.0 / 99.0 * c.height());
        // The lesson panel is the bottom 82/99 of the card at full width.
        return QRect(0, c.height() - h, c.width(), h);
    });

    QWidget *row = KTTimetableViews::plainView(lessonPanel);
    row->setObjectName(QStringLiteral("titleRow"));
    m_titleRow = row;
    // The title row is 7/82 of the panel's height; the tip and refresh sizes below are fractions
    // of that row.
    KTPlacement::place(row, KTRule().widthOf(137.0 / 147.0).heightOf(7.0 / 82.0).centreX().top(0));
    KTFitImageView *tip = KTTimetableViews::fitImage(QStringLiteral("icon_schedule_tip_normal"), row);
    KTPlacement::place(tip, [](const QSize &c) {
        const int h = px(3.0 / 7.0 * c.height());
        return QRect(0, centredAt(0.95, c.height(), h), px(4.0 / 3.0 * h), h);
    });
    QLabel *title = titleTipTextField();
    title->setParent(row);
    KTPlacement::place(title, [](const QSize &c, const QWidget *self) {
        const QSize hint = self->sizeHint();
        return QRect(px(0.038 * c.width()), centredAt(0.98, c.height(), hint.height()), hint.width(), hint.height());
    });
    title->show();
    KTRefreshButton *refresh = refreshButton();
    refresh->setParent(row);
    QPointer<QLabel> titleGuard = title;
    KTPlacement::place(refresh, [titleGuard](const QSize &c) {
        const int side = px(3.0 / 7.0 * c.height());
        // Refresh sits 8 px right of the title's right edge, so it moves with the translated
        // title's width.
        const int left = (titleGuard ? titleGuard->geometry().right() + 1 : 0) + 8;
        return QRect(left, centredAt(0.98, c.height(), side), side, side);
    });
    refresh->show();
    KTRoundedView *separator = KTTimetableViews::panel(row, kSeparatorColour);
    separator->setObjectName(QStringLiteral("separator"));
    // A 1 px separator along the row's bottom.
    KTPlacement::place(separator, [](const QSize &c) { return QRect(0, c.height() - 1, c.width(), 1); });

    QScrollArea *scroll = lessonScrollView();
    scroll->setParent(lessonPanel);
    QPointer<QWidget> rowGuard = row;
    KTPlacement::place(scroll, [rowGuard](const QSize &c) {
        const int w = px(137.0 / 147.0 * c.width());
        const int top = (rowGuard ? rowGuard->geometry().bottom() + 1 : 0) + 4;
        // The scroll area starts 4 px under the row and leaves 8 px at the bottom, with height
        // never negative.
        return QRect(px(c.width() / 2.0 - w / 2.0), top, w, std::max(0, c.height() - 8 - top));
    });
    scroll->show();

    QWidget *placeholder = lessonScrollPlaceholderView();
    placeholder->setParent(lessonPanel);
    QPointer<QScrollArea> scrollGuard = scroll;
    KTPlacement::place(placeholder, [scrollGuard](const QSize &) {
        if (!scrollGuard)
            return QRect();
        const QRect s = scrollGuard->geometry();
        const int w = px(0.32 * s.width());
        const int h = px(0.6 * w);
        const QPointF centre = QRectF(s).center();
        // The placeholder is 32 % of the scroll area's width with a 0.6 aspect, centred on it
        // horizontally and vertically at 0.9 of its centre's y. Both are in the panel's
        // coordinates, since they are siblings.
        return QRect(px(centre.x() - w / 2.0), px(0.9 * centre.y() - h / 2.0), w, h);
    });
    KTFitImageView *image = KTTimetableViews::fitImage(QStringLiteral("image_lesson_list_placeholder_normal"), placeholder);
    KTPlacement::place(image, [](const QSize &c) { return QRect(0, 0, c.width(), px(0.5 * c.width())); });
    QLabel *placeholderText = lessonPlaceholderTextField();
    placeholderText->setParent(placeholder);
    KTPlacement::place(placeholderText, [](const QSize &c, const QWidget *self) {
        const QSize hint = self->sizeHint();
        return QRect(px(c.width() / 2.0 - hint.width() / 2.0), c.height() - hint.height(), hint.width(), hint.height());
    });
    placeholderText->show();
    // Hidden until p__setLessons finds the list empty.
    placeholder->hide();
}

void KTLessonViewController::layoutFeedback(QWidget *content, QWidget *body)
{
    QPushButton *button = opitionButton();
    button->setParent(content);
    QPointer<QWidget> bodyGuard = body;
    KTPlacement::place(button, [bodyGuard](const QSize &) {
        if (!bodyGuard)
            return QRect();
        const QRect b = bodyGuard->geometry();
        const int side = px(0.045 * b.width());
        const int bottom = px(0.96 * (b.bottom() + 1));
        // A square 4.5 % of the body's width. Its left edge is at 1.04 times the body's right end
        // and its bottom at 0.96 times the body's bottom, in content coordinates.
        return QRect(px(1.04 * (b.right() + 1)), bottom - side, side, side);
    });
    button->show();

    QLabel *label = opitionTextField();
    label->setParent(content);
    QPointer<QPushButton> buttonGuard = button;
    KTPlacement::place(label, [bodyGuard, buttonGuard](const QSize &, const QWidget *self) {
        if (!bodyGuard || !buttonGuard)
            return QRect();
        const QSize hint = self->sizeHint();
        const double centreX = QRectF(buttonGuard->geometry()).center().x();
        // The label is centred on the button's centre x and at 0.98 times the body's bottom.
        const double centreY = 0.98 * (bodyGuard->geometry().bottom() + 1);
        return QRect(px(centreX - hint.width() / 2.0), px(centreY - hint.height() / 2.0), hint.width(), hint.height());
    });
    label->show();
}

// --- Lifecycle -------------------------------------------------------------------------------

void KTLessonViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    showNickname();
}

void KTLessonViewController::viewWillAppear()
{
    KTBaseViewController::viewWillAppear();
    // On the first show the strip's first day has just asked for today; asking again would
    // throw that reply away. Back from any screen: the day in the date field again, not today.
    const bool firstLoadUnderWay =
        !m_shownBefore && m_loader->isLoading() && m_loader->requestedDay() == m_dayChoice->day();
    // Set after the check, so only the first appearance can skip the reload; every later one calls
    // refreshLesson.
    m_shownBefore = true;
    if (firstLoadUnderWay)
        refreshButton()->startTurning();
    else
        refreshLesson();
}

void KTLessonViewController::viewDidAppear()
{
    KTBaseViewController::viewDidAppear();
    showNickname();
    auto *opition = static_cast<KTButton *>(opitionButton());
    opition->setImage(QIcon());
    opition->setImage(KTImage::named(QStringLiteral("image_home_opition")));
    // The card clock runs only while the timetable is shown; viewDidDisappear turns it off.
    m_cardClock->setShown(true, view()->window());
    // Answers a quit of an earlier run left unsaved, told once the student is signed in: the
    // timetable is made anew with each sign-in, and appears again after every screen left.
    if (!std::exchange(m_unsavedAnswersTold, true))
        KTUnsavedAnswersNote::tellSignedInStudent();
}

void KTLessonViewController::viewDidDisappear()
{
    KTBaseViewController::viewDidDisappear();
    m_cardClock->setShown(false);
}

void KTLessonViewController::viewWillLayout()
{
    KTBaseViewController::viewWillLayout();
    // Before layoutViews has made the header, the members read below are null.
    if (!m_header)
        return;
    // Sizes that follow the window, read from geometry that is final for this pass.
    KTPlacement::apply(contentView());
    // Fonts follow the frames just applied; a 30 px date box gives a size of 20.4.
    dateTextField()->setFont(systemFont(0.68 * m_dateBox->height()));
    titleTipTextField()->setFont(systemFont(0.42 * m_titleRow->height(), QFont::Light));
    userNameTextField()->setFont(systemFont(0.52 * m_userNameContainerView->height(), QFont::Bold));
    lessonPlaceholderTextField()->setFont(systemFont(0.08 * lessonScrollPlaceholderView()->height()));
    setDetectTitle();
    // Half the height as radius makes the pill and the head round at any size.
    m_userNameContainerView->setCornerRadius(m_userNameContainerView->height() / 2.0);
    headImageView()->setCornerRadius(headImageView()->height() / 2.0);
    opitionTextField()->setFont(systemFont(0.3 * opitionButton()->height()));
}

void KTLessonViewController::showNickname()
{
    const QString nickname = KTUserModel::sharedInstance().nickname();
    // An empty nickname leaves the current text, and before the label exists there is nothing to
    // set.
    if (!nickname.isEmpty() && m_userNameTextField)
        m_userNameTextField->setText(nickname);
}

void KTLessonViewController::setDetectTitle()
{
    // 10 before the header exists, otherwise 22 % of its height.
    const double size = m_header ? 0.22 * m_header->height() : 10;
    KTButtonCustom::setTitle(detectButton(), KTLocalizedString(QStringLiteral("DETECT")), systemFont(size),
                             kDetectColour);
}

bool KTLessonViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Each viewport resize resizes the document, keeping cards at 2/9 of the visible height.
    if (event->type() == QEvent::Resize && m_lessonScrollView && watched == m_lessonScrollView->viewport())
        resizeLessonDocument();
    return KTBaseViewController::eventFilter(watched, event);
}

void KTLessonViewController::refreshCards(const KTLessonList &lessons, const QDateTime &now)
{
    for (KTLessonSectionView *card : lessonSections()) {
        // contains compares shared_ptr identity, so only a card holding the very lesson object the
        // clock reported refreshes.
        if (lessons.contains(card->model()))
            card->refreshState(now);
    }
}

// --- Loading and the card list ---------------------------------------------------------------

void KTLessonViewController::refreshLesson()
{
    // The button spins until p__setLessons or a load failure stops it; the day choice reloads its
    // day.
    refreshButton()->startTurning();
    m_dayChoice->reload();
}

void KTLessonViewController::p__requestLessons(const QDateTime &date)
{
    // Results come back through the loader signals wired in setupData.
    m_loader->requestLessons(date);
}

void KTLessonViewController::p__setLessons()
{
    QWidget *document = lessonScrollContentView();
    for (KTLessonSectionView *card : lessonSections()) {
        // Old cards lose the delegate first, so a click handled before deleteLater runs reaches no
        // one. They are unparented at once, so lessonSections no longer finds them.
        card->setDelegate(nullptr);
        card->hide();
        card->setParent(nullptr);
        card->deleteLater();
    }
    refreshButton()->stopTurning();
    // The placeholder shows exactly when the new list is empty.
    lessonScrollPlaceholderView()->setVisible(m_lessonModelArray.isEmpty());

    const int count = int(m_lessonModelArray.size());
    QPointer<QScrollArea> scroll = lessonScrollView();
    const QDateTime shownAt = now();
    for (int i = 0; i < count; ++i) {
        // Each card is styled by position (three lessons give First, Middle, Last). All share
        // shownAt, the same start time the card clock gets.
        auto *card = KTBaseView::create<KTLessonSectionView>(m_lessonModelArray.at(i), sectionStyle(i, count));
        card->refreshState(shownAt);
        card->setDelegate(this);
        card->setParent(document);
        KTPlacement::place(card, [scroll, i](const QSize &c) {
            // Card height is 2/9 of the viewport, read when the rule is applied, and the i-th card
            // starts at i heights. A 450 px viewport gives 100 px cards at 0, 100, 200.
            const int h = scroll ? px(2.0 / 9.0 * scroll->viewport()->height()) : 0;
            return QRect(0, i * h, c.width(), h);
        });
        card->show();
    }
    m_cardClock->setLessons(m_lessonModelArray, shownAt);
    // The document is sized before its rules are applied, so the cards take its final width.
    resizeLessonDocument();
    KTPlacement::apply(document);
    // Re-marks the card being opened, since every rebuilt card starts without a spinner.
    showOpeningLesson();
}

void KTLessonViewController::showOpeningLesson()
{
    const qint64 opening = m_router->probedLessonId();
    for (KTLessonSectionView *card : lessonSections())
        card->setOpening(opening != 0 && card->model() && card->model()->id() == opening);
}

void KTLessonViewController::resizeLessonDocument()
{
    if (!m_lessonScrollView || !m_lessonScrollContentView)
        return;
    // Four and a half cards fit; from five on the list scrolls.
    const QSize visible = m_lessonScrollView->viewport()->size();
    // Document height is count × 2/9 of the viewport, but at least the viewport. Three cards give
    // 6/9, raised to 1.0. Six cards give 4/3, so a 450 px viewport yields 600 px.
    const double factor = std::max(1.0, m_lessonModelArray.size() * 2.0 / 9.0);
    m_lessonScrollContentView->resize(visible.width(), px(factor * visible.height()));
}

void KTLessonViewController::p__setDateViewData()
{
    // The counts come back through dayCountsLoaded into applyDayCounts.
    m_dayChoice->requestCounts();
}

void KTLessonViewController::applyDayCounts(const QList<KTDayCount> &counts)
{
    QList<std::shared_ptr<KTDateModel>> models;
    for (const KTDayCount &count : counts)
        models << std::make_shared<KTDateModel>(count.date, count.lessonCount);
    // The chosen day stays as it is.
    dateView()->setModels(models);
}

void KTLessonViewController::dateChanged(std::shared_ptr<KTDateModel> model)
{
    // A null model is ignored.
    if (!model)
        return;
    // A strip tap moves the day choice and keeps the shared picker on the same date.
    m_dayChoice->chooseStripDay(model->date());
    KTDatePickerViewController::sharedInstance()->setSelectedDate(model->date());
}

void KTLessonViewController::dateSelectChanged(const QDateTime &date)
{
    // The picker's date becomes the chosen day, and the strip then marks it if it is among its
    // days.
    m_dayChoice->chooseDay(date);
    QList<QDateTime> days;
    for (const auto &model : dateView()->models())
        days << (model ? model->date() : QDateTime());
    // Past the strip (-1): no day marked.
    dateView()->setCurrentIndex(KTLessonDayChoice::indexOfDay(days, date));
}

void KTLessonViewController::e__dateChange(QPushButton *sender)
{
    KTDatePickerViewController *picker = KTDatePickerViewController::sharedInstance();
    // The picker is shared and reports to whichever controller last set itself as delegate.
    picker->setDelegate(this);
    picker->presentAsPopover(sender);
}

// --- Language, routing, course over ----------------------------------------------------------

void KTLessonViewController::languageChanged(quint64)
{
    // The strip gets its current models again and the cards are rebuilt from the stored list. This
    // reapplies both under the new language, along with the translated texts set here.
    dateView()->setModels(dateView()->models());
    titleTipTextField()->setText(KTLocalizedString(QStringLiteral("MY_COURSE")));
    lessonPlaceholderTextField()->setText(KTLocalizedString(QStringLiteral("NO_LESSON_TIP")));
    opitionTextField()->setText(KTLocalizedString(QStringLiteral("FEEDBACK_OPITION")));
    setDetectTitle();
    p__setLessons();
}

void KTLessonViewController::sectionBtnType(int tag, std::shared_ptr<KTLessonModel> model)
{
    // Routing actions go to the router; this controller only forwards them.
    m_router->sectionBtnType(tag, model);
}

void KTLessonViewController::displayAudienceView(const std::shared_ptr<KTLessonModel> &lesson)
{
    m_router->displayAudienceView(lesson);
}

void KTLessonViewController::e__toPersonal()
{
    m_router->e__toPersonal();
}

void KTLessonViewController::e__toDetect()
{
    m_router->e__toDetect();
}

void KTLessonViewController::displayOpition()
{
    m_router->displayOpition();
}

void KTLessonViewController::toastShowCourseOver()
{
    KTToast::show(KTLocalizedString(QStringLiteral("COURSE_OVER")));
}

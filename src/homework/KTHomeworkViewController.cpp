/*
 * Builds the answering screen of one homework and ties it to the homework's answer queue. The
 * constructor subscribes to three named notifications and joins the queue of the shared outbox for
 * the homework's work id; it leaves that queue from the back button or from the destructor.
 * layoutViews builds the backdrop, the hanging tab and the card, then the side panel, header and
 * question area in that order, because the question area finds the header's box by name and checks
 * whether the side panel made any number buttons. Once the views exist it fills their texts, loads
 * the first question after a short delay and asks the queue for a finished status that could not
 * be sent earlier.
 */
#include "KTHomeworkViewController.h"

#include "KTAnswerOutbox.h"
#include "KTHomeworkAnswer.h"
#include "KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTPlacement.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTSceneBackdrop.h"
#include "shell/views/KTViewStyle.h"
#include "timetable/KTLessonScreenFactory.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

const QColor kGreen(0x31, 0xCC, 0xAC);
const QColor kDark(0x30, 0x37, 0x53);
const QColor kGrey(0x76, 0x7E, 0x91);
const QColor kPanel(0xF8, 0xF9, 0xFD);
constexpr int kSerialWidth = 120;
constexpr int kSerialHeight = 30;
constexpr int kSerialPitch = 42;
constexpr int kSidePanelWidth = 150;
constexpr int kLegendLeftDotX = 18;
constexpr int kLegendRightDotX = 80;
// From a legend dot's left edge to its caption's: the dot and a gap of 5.
constexpr int kLegendTextLeft = 6 + 5;

// Every text of the screen is made here: a KTLabel in the system font of `pixels`, bold only when
// asked.
QLabel *makeLabel(QWidget *parent, const QString &text, int pixels, const QColor &color, bool bold = false)
{
    return new KTLabel(text, KTViewStyle::systemFont(pixels, bold), color, parent);
}

// Right of `left` by `gap`, vertically centred on `row`, at its natural size.
void placeAfter(QWidget *view, const QWidget *left, int gap, const QWidget *row)
{
    // QRect::right() is x + width - 1, hence the +1: a `left` at x 8 and 17 wide ends at 24, so
    // with a gap of 5 the view starts at x 30. The top is half the view's own height above the
    // centre of `row`, plus 1.
    KTPlacement::place(view, [=](const QSize &, const QWidget *self) {
        const QSize size = self->sizeHint();
        return QRect(left->geometry().right() + 1 + gap, row->geometry().center().y() - size.height() / 2 + 1,
                     size.width(), size.height());
    });
}

// The border has the fill's colour, so the dot reads as one solid circle.
KTRoundedView *dot(QWidget *parent, const QColor &color)
{
    auto *view = new KTRoundedView(color, parent);
    view->setBorder(color, 1);
    view->setCircular(true);
    return view;
}

// Made hidden; layoutViews' show loop leaves out Submit, Previous and Next, so they stay hidden
// there.
KTRoundedButton *actionButton(QWidget *parent, const QColor &fill, const QColor &border)
{
    auto *button = new KTRoundedButton(parent);
    button->setBackgroundColor(fill);
    button->setBorder(border, 1);
    button->setCornerRadius(3);
    button->setCursor(Qt::PointingHandCursor);
    button->hide();
    return button;
}

} // namespace

// The constructor is protected, so screens are made through KTBaseViewController::create, which is
// a friend.
KTBaseViewController *KTHomeworkViewController::makeScreen(const std::shared_ptr<KTHomeworkModel> &homework)
{
    return KTBaseViewController::create<KTHomeworkViewController>(homework);
}

void KTHomeworkViewController::registerWithTimetable()
{
    // The factory takes the homework for this screen from the `homework` member of its request.
    KTLessonScreenFactory::registerScreenOf<KTHomeworkViewController>(KTLessonScreenFactory::Screen::Homework,
                                                                      &KTLessonScreenFactory::Request::homework);
}

KTHomeworkViewController::KTHomeworkViewController(std::shared_ptr<KTHomeworkModel> homework)
    : m_model(homework ? std::move(homework) : std::make_shared<KTHomeworkModel>())
{
    KTNotificationCenter &center = KTNotificationCenter::defaultCenter();
    // Each observer is registered with `this` as the observer, so backToListUI removes all three
    // with one call.
    center.addObserver(this, QStringLiteral("kNotification_qDisplay"),
                       [this](const KTNotification &n) { displayQDisplayView(n); });
    center.addObserver(this, QStringLiteral("knotification_answertxtchanged"),
                       [this](const KTNotification &) { refreshSubmitBtnStatus(); });
    center.addObserver(this, QStringLiteral("knotification_refreshstatus"),
                       [this](const KTNotification &) { refreshComprehensvieSubmitStaus(); });
    // Joins the answers of this homework that are on their way, also those sent from a visit
    // before this one.
    m_queue = KTAnswerOutbox::sharedInstance().queueFor(m_model->workId());
    m_queue->attach(this);
    // Connected after attach, so the queue's signals reach a screen it already knows.
    connectQueue();
}

KTHomeworkViewController::~KTHomeworkViewController()
{
    // Gone without the back button (its window was replaced): the queue goes on alone.
    leaveQueue(false);
}

void KTHomeworkViewController::viewDidAppear()
{
    // Opened again while the files of an answer sent before are still uploading: covered as the
    // screen that sent them was.
    if (m_queue && m_queue->flow()->isUploading() && !m_workIndicatorVC)
        displayWorkIndicatorWindow();
}

void KTHomeworkViewController::backToListUI()
{
    // The observers go first, so a notification posted while the screen is being popped does not
    // reach it.
    KTNotificationCenter::defaultCenter().removeObserver(this);
    // What the student submitted is still saved once the screen is gone.
    leaveQueue(true);
    if (KTBaseNavigationController *nav = navigationController())
        nav->popViewController();
}

void KTHomeworkViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    KTSceneBackdrop::addScenery(content);
    m_btnBack = KTSceneBackdrop::addBackButton(content, QStringLiteral("btnBack"));
    m_btnBack->setCornerRadius(-1);
    m_btnBack->setCursor(Qt::PointingHandCursor);
    connect(m_btnBack, &QAbstractButton::clicked, this, &KTHomeworkViewController::backToListUI);

    // The tab hangs from the top edge: only its lower corners are round.
    auto *tipHalo = new KTRoundedView(QColor(255, 255, 255, 102), content);
    tipHalo->setCornerRadius(12);
    tipHalo->setRoundedCorners(KTRoundedView::BottomLeft | KTRoundedView::BottomRight);
    // The halo is 120 by 45 and the white tab 108 by 38, both centred and at the top edge, so the
    // halo shows 6 pixels on each side and 7 below the tab.
    KTPlacement::place(tipHalo, KTRule().width(120).height(45).centreX().top(0));
    auto *tip = new KTRoundedView(Qt::white, content);
    tip->setCornerRadius(9);
    tip->setRoundedCorners(KTRoundedView::BottomLeft | KTRoundedView::BottomRight);
    KTPlacement::place(tip, KTRule().width(108).height(38).centreX().top(0));
    QLabel *tipText = makeLabel(tip, KTLocalizedString(QStringLiteral("MYHOMEWORK")), 14, kGreen, true);
    KTPlacement::place(tipText, KTRule().centre());

    auto *card = new KTRoundedView(Qt::white, content);
    card->setObjectName(QStringLiteral("card"));
    card->setCornerRadius(8);
    // Width is 89/120 of the content and height 55/89 of that width: in content 1200 wide the card
    // is 890 by 550, centred.
    KTPlacement::place(card, KTRule().widthOf(89.0 / 120).heightByOwnWidth(55.0 / 89).centre());

    // The order is required: buildQuestionArea looks up "titleBox" from buildHeader and reads
    // m_arrSerailList, which buildSidePanel fills through buildQuestionList.
    buildSidePanel(card);
    buildHeader(card);
    buildQuestionArea(card);
    // Views made with a parent after it was shown stay hidden until shown, so every child is shown
    // here except the three action buttons and separate windows.
    for (QWidget *w : content->findChildren<QWidget *>())
        if (w != m_btnSubmit && w != m_btnPrev && w != m_btnNext && !w->isWindow())
            w->show();
    // Called now because viewWillLayout writes no texts while m_txtTitle is still null.
    viewWillLayout();
    QTimer::singleShot(kFirstQuestionDelayMs, this, &KTHomeworkViewController::loadFirstQuestion);
    // A homework answered in full whose finished status could not be sent then gets it now.
    m_queue->sendMissingStatus(m_model);
}

void KTHomeworkViewController::buildSidePanel(QWidget *card)
{
    auto *panel = new KTRoundedView(kPanel, card);
    panel->setObjectName(QStringLiteral("sidePanel"));
    panel->setCornerRadius(4);
    KTPlacement::place(panel, [](const QSize &c) {
        const int height = qRound(c.height() * 52.0 / 55);
        // The panel sits 12 in from the card's right edge and 12 from its top, 150 wide; a card
        // 550 tall gives it a height of 520.
        return QRect(c.width() - 12 - kSidePanelWidth, 12, kSidePanelWidth, height);
    });
    auto *strip = new QWidget(panel);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(0xEF, 0xF1, 0xF9));
    strip->setPalette(pal);
    KTPlacement::place(strip, [](const QSize &c) { return QRect(0, 0, c.width(), 30); });
    QLabel *qLabel = makeLabel(strip, KTLocalizedString(QStringLiteral("QUESTION")), 14, kDark, true);
    KTPlacement::place(qLabel, KTRule().left(0, 8).centreY());
    m_txtQCount = makeLabel(strip, QString(), 14, kGrey);
    KTPlacement::place(m_txtQCount, KTRule().right(1.0, -8).centreY());
    // Starts from the answers the model already holds.
    m_txtQFinishCount = makeLabel(strip, QString::number(KTHomeworkAnswer::answeredCount(*m_model)), 14, kGreen);
    KTPlacement::place(m_txtQFinishCount, [this](const QSize &, const QWidget *self) {
        const QSize size = self->sizeHint();
        // The finished count ends where the total count ("/10") begins, so they read as one text,
        // e.g. "3/10"; y 15 is the middle of the 30-high strip.
        return QRect(m_txtQCount->x() - size.width(), 15 - size.height() / 2, size.width(), size.height());
    });

    // The legend: two rows of two, dots with their captions.
    KTRoundedView *correct = dot(panel, QColor(0x00, 0xC1, 0x5D));
    KTPlacement::place(correct, [](const QSize &) { return QRect(kLegendLeftDotX, 30 + 12, 6, 6); });
    KTRoundedView *notChecked = dot(panel, QColor(0xFF, 0xAB, 0x2C));
    KTPlacement::place(notChecked, [](const QSize &) { return QRect(kLegendRightDotX, 30 + 12, 6, 6); });
    KTRoundedView *wrong = dot(panel, QColor(0xFF, 0x60, 0x60));
    // Rows of 6-pixel dots: the first at y 42 (strip 30, then 12), the second at 58 (a further dot
    // of 6 and gap of 10).
    KTPlacement::place(wrong, [](const QSize &) { return QRect(kLegendLeftDotX, 30 + 12 + 6 + 10, 6, 6); });
    KTRoundedView *notCompleted = dot(panel, QColor(0xDC, 0xDE, 0xE6));
    KTPlacement::place(notCompleted, [](const QSize &) { return QRect(kLegendRightDotX, 30 + 12 + 6 + 10, 6, 6); });
    // The captions share one size: 10, or smaller when a language's caption would not fit its
    // column (the left one ends a little before the right column's dots, the right one at the
    // panel's edge).
    const struct {
        const char *key;
        KTRoundedView *dot;
        int room;
    } captions[] = {
        {"CORRECT", correct, kLegendRightDotX - 4 - (kLegendLeftDotX + kLegendTextLeft)},
        {"NOTCHECKED", notChecked, kSidePanelWidth - (kLegendRightDotX + kLegendTextLeft)},
        {"ERROR", wrong, kLegendRightDotX - 4 - (kLegendLeftDotX + kLegendTextLeft)},
        {"NOTCOMPLETED", notCompleted, kSidePanelWidth - (kLegendRightDotX + kLegendTextLeft)},
    };
    // Starts at 10 and only shrinks: the smallest size any caption needs is used for all four.
    int pixels = 10;
    for (const auto &c : captions)
        pixels = std::min(pixels, KTViewStyle::fittingPixelSize(KTViewStyle::systemFont(10),
                                                                 KTLocalizedString(QLatin1String(c.key)), c.room, 6));
    QLabel *wrongText = nullptr;
    for (const auto &c : captions) {
        QLabel *label = makeLabel(panel, KTLocalizedString(QLatin1String(c.key)), pixels, QColor(0x52, 0x52, 0x52));
        // Named after its key in lower case, e.g. "correctCaption".
        label->setObjectName(QLatin1String(c.key).toString().toLower() + QStringLiteral("Caption"));
        placeAfter(label, c.dot, 5, c.dot);
        if (c.dot == wrong)
            wrongText = label;
    }

    m_qListScrollView = new QScrollArea(panel);
    m_qListScrollView->setObjectName(QStringLiteral("qListScrollView"));
    m_qListScrollView->setFrameShape(QFrame::NoFrame);
    m_qListScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_qListScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_qListScrollView->viewport()->setAutoFillBackground(true);
    QPalette listPal = m_qListScrollView->viewport()->palette();
    listPal.setColor(QPalette::Window, kPanel);
    m_qListScrollView->viewport()->setPalette(listPal);
    KTPlacement::place(m_qListScrollView, [wrongText](const QSize &c) {
        const int top = wrongText->geometry().bottom() + 1 + 20;
        // Starts 20 below the lower legend row and takes the rest of the panel, never a negative
        // height.
        return QRect(0, top, c.width(), std::max(0, c.height() - top));
    });
    buildQuestionList(panel);
}

void KTHomeworkViewController::buildQuestionList(QWidget *)
{
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    m_viewQList = new QWidget;
    m_viewQList->setObjectName(QStringLiteral("viewQList"));
    m_viewQList->setAutoFillBackground(true);
    QPalette pal = m_viewQList->palette();
    pal.setColor(QPalette::Window, kPanel);
    m_viewQList->setPalette(pal);
    // A number button shows element number - 1 of the question list, so a count larger than
    // the list makes buttons only for the questions there are.
    const qint64 count = std::min<qint64>(m_model->questionCount(), m_model->qmsQuestionList().size());
    for (qint64 n = 1; n <= count; ++n) {
        // Buttons are numbered from 1; the button of question n sits at y (n - 1) * 42, so the
        // third is at 84, and a height of 30 leaves 12 between buttons.
        auto *button = new KTWorkSerialButton(m_model, n, m_viewQList);
        button->setGeometry(0, int((n - 1) * kSerialPitch), kSerialWidth, kSerialHeight);
        connect(button, &KTWorkSerialButton::actionTriggered, this, &KTHomeworkViewController::loadSerialQuestionView);
        m_arrSerailList.append(button);
    }
    // With no questions the list is 0 high.
    const int height = int(std::max<qint64>(count, 0) * kSerialPitch);
    m_viewQList->setFixedHeight(height);
    m_qListScrollView->setWidget(m_viewQList);
    // Not resizable, so the list keeps its fixed height and the scroll area scrolls once the
    // buttons outgrow the viewport.
    m_qListScrollView->setWidgetResizable(false);
    // The list is as wide as the scroll view; the buttons stay centred in it.
    KTPlacement::place(m_viewQList, [this, height](const QSize &) {
        const int width = m_qListScrollView->viewport()->width();
        for (KTWorkSerialButton *b : std::as_const(m_arrSerailList))
            b->move((width - kSerialWidth) / 2, b->y());
        return QRect(0, 0, width, height);
    });
}

void KTHomeworkViewController::buildHeader(QWidget *card)
{
    auto *box = new KTRoundedView(QColor(0xE5, 0xEF, 0xFF), card);
    box->setObjectName(QStringLiteral("titleBox"));
    box->setCornerRadius(4);
    KTPlacement::place(box, [](const QSize &c) {
        // The box fills the card left of the side panel: 12 margin, 150 panel, its 12 margin and a
        // gap of 24 are taken off, so a card 890 wide gives 692; it is 60 high.
        return QRect(12, 15, std::max(0, c.width() - 12 - kSidePanelWidth - 12 - 24), 60);
    });
    auto *ribbon = new KTFitImageView(QStringLiteral("Work_TitleBG"), card);
    KTPlacement::place(ribbon, [box](const QSize &) {
        const QRect b = box->geometry();
        // The 160 by 85 ribbon ends at the box's right edge and is centred on it vertically, so
        // being taller than the 60-high box it overhangs above and below.
        return QRect(b.right() + 1 - 160, b.center().y() - 85 / 2, 160, 85);
    });
    m_txtTitle = makeLabel(box, QString(), 14, kDark, true);
    m_txtTitle->setObjectName(QStringLiteral("txtTitle"));
    KTPlacement::place(m_txtTitle, KTRule().left(0, 8).top(0, 8));
    auto *clock = new KTFitImageView(QStringLiteral("Work_EndTime"), box);
    // The clock is 17 by 16, 8 in from the box's left and bottom edges: in the 60-high box its top
    // is 60 - 8 - 16 = 36.
    KTPlacement::place(clock, [](const QSize &c) { return QRect(8, c.height() - 8 - 16, 17, 16); });
    QLabel *endLabel = makeLabel(box, KTLocalizedString(QStringLiteral("DEADLINE")), 12, kGrey);
    // Deadline caption, deadline, status icon, status caption and status follow each other, each
    // placed after the one before and centred on the clock's row.
    placeAfter(endLabel, clock, 5, clock);
    m_txtEndTime = makeLabel(box, QString(), 12, QColor(0x62, 0x81, 0xF4));
    placeAfter(m_txtEndTime, endLabel, 5, clock);
    auto *statusIcon = new KTFitImageView(QStringLiteral("Work_FinishStatus"), box);
    KTPlacement::place(statusIcon, [this, clock](const QSize &) {
        // Placed 24 right of the deadline text, so the status part moves with the deadline's
        // length.
        return QRect(m_txtEndTime->geometry().right() + 1 + 24, clock->geometry().center().y() - 8, 19, 17);
    });
    QLabel *statusLabel = makeLabel(box, KTLocalizedString(QStringLiteral("STATE")), 12, kGrey);
    placeAfter(statusLabel, statusIcon, 5, clock);
    m_txtFinishStatus = makeLabel(box, QString(), 12, QColor(0xFF, 0xAB, 0x2C));
    placeAfter(m_txtFinishStatus, statusLabel, 5, clock);
    ribbon->raise();
}

void KTHomeworkViewController::buildQuestionArea(QWidget *card)
{
    // Needs buildHeader to have run: without "titleBox" this is null and the placement below would
    // use it.
    QWidget *box = card->findChild<QWidget *>(QStringLiteral("titleBox"));
    m_questionContainerView = new QWidget(card);
    m_questionContainerView->setObjectName(QStringLiteral("questionContainerView"));
    KTPlacement::place(m_questionContainerView, [box](const QSize &c) {
        const QRect b = box->geometry();
        const int top = b.bottom() + 1 + 18;
        // The page area starts 18 below the header box, keeps its x and width, and takes the rest
        // of the card's height.
        return QRect(b.x(), top, b.width(), std::max(0, c.height() - top));
    });
    m_btnSubmit = actionButton(m_questionContainerView, kGreen, kGreen);
    m_btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
    KTPlacement::place(m_btnSubmit, KTRule().width(72).height(30).left(0).bottom(1.0, -18));
    connect(m_btnSubmit, &QAbstractButton::clicked, this, &KTHomeworkViewController::submitAnswer);
    m_btnPrev = actionButton(m_questionContainerView, Qt::white, QColor(0xE4, 0xE6, 0xEE));
    m_btnPrev->setObjectName(QStringLiteral("btnPrev"));
    // Previous has the same rectangle as Submit (72 by 30 at the left, 18 above the bottom); Next
    // is 72 + 24 = 96 to the right of it.
    KTPlacement::place(m_btnPrev, KTRule().width(72).height(30).left(0).bottom(1.0, -18));
    connect(m_btnPrev, &QAbstractButton::clicked, this, &KTHomeworkViewController::loadPrevQuestionView);
    m_btnNext = actionButton(m_questionContainerView, kGreen, kGreen);
    m_btnNext->setObjectName(QStringLiteral("btnNext"));
    KTPlacement::place(m_btnNext, KTRule().width(72).height(30).left(0, 72 + 24).bottom(1.0, -18));
    connect(m_btnNext, &QAbstractButton::clicked, this, &KTHomeworkViewController::loadNextQuestionView);
    // No number buttons means the homework has no question shown, so the empty label is centred in
    // the page area.
    if (m_arrSerailList.isEmpty()) {
        m_emptyLabel = makeLabel(m_questionContainerView, KTLocalizedString(QStringLiteral("HOMEWORK_NO_QUESTION")), 14, kGrey);
        m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
        KTPlacement::place(m_emptyLabel, KTRule().centre());
    }
}

void KTHomeworkViewController::viewWillLayout()
{
    KTBaseViewController::viewWillLayout();
    // Called by the base class before layoutViews has made the labels; after that it rewrites
    // every text from the model on each call.
    if (!m_txtTitle)
        return;
    m_txtTitle->setText(m_model->title());
    m_txtEndTime->setText(KTHomeworkDeadlineText(m_model->endTime()));
    m_txtFinishStatus->setText(KTHomeworkStatusText(m_model->finishStatus()));
    // Written as "/" and the total, read together with the finished count placed to its left.
    m_txtQCount->setText(QStringLiteral("/%1").arg(m_model->questionCount()));
    KTButtonCustom::setTitle(m_btnSubmit, KTLocalizedString(QStringLiteral("ANSWER_SUBMIT")), KTViewStyle::systemFont(12),
                             Qt::white);
    KTButtonCustom::setTitle(m_btnPrev, KTLocalizedString(QStringLiteral("PREV")), KTViewStyle::systemFont(12), kDark);
    KTButtonCustom::setTitle(m_btnNext, KTLocalizedString(QStringLiteral("NEXT")), KTViewStyle::systemFont(12), Qt::white);
}

void KTHomeworkViewController::loadFirstQuestion()
{
    // A homework without questions stays calm: no page, no buttons, just its header.
    if (m_arrSerailList.isEmpty())
        return;
    KTWorkSerialButton *first = m_arrSerailList.first();
    // Goes to the first question whose button is not yet submitted: with 1 and 2 submitted and 3
    // not, question 3; when all are submitted it stays on question 1.
    for (KTWorkSerialButton *button : std::as_const(m_arrSerailList)) {
        if (!button->bSubmited()) {
            first = button;
            break;
        }
    }
    loadSerialQuestionView(first);
    // A homework with finish status 2 also opens the rank window over its first question.
    if (m_model->finishStatus() == 2)
        displayWorkRankWindow();
}

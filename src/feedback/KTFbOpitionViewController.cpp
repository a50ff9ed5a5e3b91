/*
 * The feedback screen: a card with a growing text field inside a scroll box, a row of up to
 * kMaxImages picture thumbnails with delete buttons, and Cancel and Submit buttons. layoutViews
 * builds the views once and places each one by a rule on its parent's size. viewWillLayout then
 * sizes fonts from the placed heights and refits the text field and the thumbnails. The screen
 * listens for the display notification and answers it by pushing the image viewer. Submitting
 * sends the text and the picture paths; on success the screen pops itself, or does so later in
 * viewDidAppear when the viewer still covers it. m_arrImage and m_arrBtnDelete are kept in step,
 * index for index.
 */
#include "KTFbOpitionViewController.h"

#include "materials/KTPreviewImageViewController.h"
#include "platform/KTDispatch.h"
#include "platform/KTPlacement.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTOpenPanel.h"
#include "shell/KTToast.h"
#include "shell/views/KTSceneBackdrop.h"
#include "shell/views/KTViewStyle.h"
#include "timetable/KTLessonScreenFactory.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {

const QColor kBackground(198, 238, 248);
const QColor kCard(255, 243, 194);
const QColor kCardBorder(252, 225, 111);
const QColor kBox(254, 251, 238);
const QColor kTips(97, 62, 23);
const QColor kOpinion(48, 55, 83);
const QColor kCounter(111, 82, 51);
const QString kDisplayNotification = QStringLiteral("kNotification_qDisplay");
constexpr int kGap = 12;

// Empty by default; once setFilePickerForTesting sets it, selectImage calls it instead of opening
// the file panel.
KTFbOpitionViewController::FilePicker &pickerOverride()
{
    static KTFbOpitionViewController::FilePicker picker;
    return picker;
}

// Rounds to nearest, with halves away from zero: r(2.5) is 3 and r(85.5) is 86.
int r(double v)
{
    return int(std::lround(v));
}

// A rect of `size` whose centre is (cx, cy); each corner is rounded on its own.
QRect centredAt(double cx, double cy, QSize size)
{
    return QRect(r(cx - size.width() / 2.0), r(cy - size.height() / 2.0), size.width(), size.height());
}

// The card's grid, all of it fractions of the card's size.
QRect textBoxRect(const QSize &card)
{
    // A card 334 high gives h = r(139.99) = 140, w = r(535.99) = 536 and a top of r(54.0) = 54,
    // centred across the card.
    const int h = r(0.4191617 * card.height());
    const int w = r(3.828571 * h);
    return QRect(r((card.width() - w) / 2.0), r(0.1616766 * card.height()), w, h);
}
int pictureSide(const QSize &card)
{
    // A card 334 high gives a side of r(48.0) = 48.
    return r(0.1437126 * card.height());
}
// The "+" button is place 0 of the picture row, the thumbnails follow.
QRect pictureRect(const QSize &card, int place)
{
    const QRect box = textBoxRect(card);
    const int side = pictureSide(card);
    // Places are one side plus kGap apart, and kGap below the box (bottom() + 1 is the first row
    // under it). With side 48 and box left L, place 2 starts at L + 2 × 60 = L + 120.
    return QRect(box.left() + place * (side + kGap), box.bottom() + 1 + kGap, side, side);
}
QRect deleteButtonRect(const QRect &picture)
{
    // A 12 by 12 square centred on the picture's top-right corner, half of it outside the picture.
    return QRect(picture.right() + 1 - 6, picture.top() - 6, 12, 12);
}

// The thumbnail of a picked picture: the question page's, so both show pictures alike, with
// its corners rounded.
KTQImageView *makeFeedbackThumbnail(const QUrl &url, QWidget *parent)
{
    auto *thumbnail = new KTQImageView(url, parent);
    thumbnail->setCornerRadius(6);
    return thumbnail;
}

bool isAllowedPicture(const QString &path)
{
    // The suffix is compared in lower case, so "PHOTO.PNG" passes; files are judged by their name
    // only, not by their content.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg") || suffix == QLatin1String("png");
}

QLabel *makeCounter(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(KTViewStyle::systemFont(12));
    KTViewStyle::setTextColor(label, kCounter);
    return label;
}

} // namespace

void KTFbOpitionViewController::registerWithTimetable()
{
    // Registers this class for the Feedback screen of the lesson screen factory.
    KTLessonScreenFactory::registerScreenOf<KTFbOpitionViewController>(KTLessonScreenFactory::Screen::Feedback);
}

void KTFbOpitionViewController::setFilePickerForTesting(FilePicker picker)
{
    pickerOverride() = std::move(picker);
}

KTFbOpitionViewController::KTFbOpitionViewController()
{
    // The observer is removed in popSelf and just before the delayed pop in viewDidAppear.
    KTNotificationCenter::defaultCenter().addObserver(this, kDisplayNotification,
                                                      [this](const KTNotification &n) { displayImage(n); });
}

void KTFbOpitionViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    KTSceneBackdrop::addScenery(content, kBackground);
    m_btnBack = KTSceneBackdrop::addBackButton(content, QStringLiteral("btnBack"));
    connect(m_btnBack, &QPushButton::clicked, this, [this] { backToPre(); });

    m_containerView = new KTRoundedView(kCard, content);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    m_containerView->setBorder(kCardBorder, 8);
    m_containerView->setCornerRadius(18);
    // The card is 0.5566667 of the content's height, 1.760479 times as wide as it is high, and
    // centred.
    KTPlacement::place(m_containerView.data(), KTRule().heightOf(0.5566667).widthByOwnHeight(1.760479).centre());
    m_containerView->show();
    QWidget *card = m_containerView;

    const auto ribbon = KTSceneBackdrop::addRibbon(content, card, KTLocalizedString(QStringLiteral("FEEDBACK_OPITION")));
    m_ribbonImageView = ribbon.image;
    m_txtRibbon = ribbon.title;

    auto *tipBand = new QWidget(card);
    // The tip band spans the card's width down to the top of the text box; 0.1616766 is the same
    // fraction that textBoxRect uses for the box's top.
    KTPlacement::place(tipBand, [](const QSize &c) { return QRect(0, 0, c.width(), r(0.1616766 * c.height())); });
    tipBand->show();
    m_txtInfo = new QLabel(KTLocalizedString(QStringLiteral("FEEDBACK_TIPS")), tipBand);
    KTViewStyle::setTextColor(m_txtInfo, kTips);
    KTPlacement::place(m_txtInfo.data(), [](const QSize &c, const QWidget *self) {
        // The label's centre sits at 1.259259 times half the band's height, a little below the
        // band's middle.
        return centredAt(c.width() / 2.0, 1.259259 * c.height() / 2.0, self->sizeHint());
    });
    m_txtInfo->show();

    buildTextBox(card);

    m_btnAddImg = new KTDottedLineButton(card);
    m_btnAddImg->setObjectName(QStringLiteral("btnAddImg"));
    KTPlacement::place(m_btnAddImg.data(), [](const QSize &c) { return pictureRect(c, 0); });
    connect(m_btnAddImg, &QPushButton::clicked, this, [this] { selectImage(); });
    m_btnAddImg->show();

    // The picture counter sits on the content view, not on the card, so it can hang below the "+"
    // button. Its rule moves the "+" rect into content coordinates by the card's position.
    m_txtImageTip = makeCounter(content);
    m_txtImageTip->setAlignment(Qt::AlignCenter);
    // The rule reads the card whenever it is placed; the guard makes it give an empty rect once
    // the card is gone.
    QPointer<QWidget> cardGuard(card);
    KTPlacement::place(m_txtImageTip.data(), [cardGuard](const QSize &, const QWidget *self) {
        if (!cardGuard)
            return QRect();
        const QRect plus = pictureRect(cardGuard->size(), 0).translated(cardGuard->pos());
        const int w = self->sizeHint().width();
        // With the "+" centre at x 100 and a width of 30, the left edge is r(85.5) = 86; the label
        // is 15 high and starts 5 px below the button.
        return QRect(r(plus.center().x() + 0.5 - w / 2.0), plus.bottom() + 1 + 5, w, 15);
    });
    m_txtImageTip->show();

    // Left edges as fractions of the card's width; both buttons share the same top and size rules.
    const std::pair<QPointer<KTRoundedButton> *, double> buttons[] = {{&m_btnCancel, 0.3367347},
                                                                       {&m_btnSubmit, 0.5340136}};
    for (const auto &[button, left] : buttons) {
        *button = new KTRoundedButton(card);
        const double x = left;
        KTPlacement::place(button->data(), [x](const QSize &c) {
            const int h = r(0.07185629 * c.height());
            // The height is 0.07185629 of the card's and the width 3.166667 times that, so a card
            // 334 high gives buttons of 76 by 24.
            return QRect(r(x * c.width()), r(0.8682635 * c.height()), r(3.166667 * h), h);
        });
        (*button)->show();
    }
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setImageNamed(QStringLiteral("image_alert_cancel_normal"));
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { backToPre(); });
    m_btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
    m_btnSubmit->setImageNamed(QStringLiteral("image_alert_confirm_normal"));
    connect(m_btnSubmit, &QPushButton::clicked, this, [this] { submitOpition(); });
    // The counters show zero text and zero pictures before anything is entered.
    updateCounters();
}

void KTFbOpitionViewController::buildTextBox(QWidget *card)
{
    m_opitionContainerView = new KTRoundedView(kBox, card);
    m_opitionContainerView->setCornerRadius(8);
    KTPlacement::place(m_opitionContainerView.data(), [](const QSize &c) { return textBoxRect(c); });
    m_opitionContainerView->show();

    m_scrollView = new QScrollArea(m_opitionContainerView);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The field never scrolls itself. It grows inside this area, which scrolls with an
    // always-visible vertical bar, and fitTextField sets the field's size by hand.
    m_scrollView->setWidgetResizable(false);
    QPalette pal = m_scrollView->palette();
    pal.setColor(QPalette::Window, kBox);
    pal.setColor(QPalette::Base, kBox);
    m_scrollView->setPalette(pal);
    m_scrollView->viewport()->setAutoFillBackground(true);
    KTPlacement::place(m_scrollView.data(), [](const QSize &c) {
        // Inset 5 px at the sides and 10 px at the top, leaving 15 px at the bottom for the
        // character counter.
        return QRect(5, 10, c.width() - 10, c.height() - 10 - 15);
    });
    m_scrollView->show();

    m_txtOpition = new KTGrowupTextField;
    m_txtOpition->setObjectName(QStringLiteral("txtOpition"));
    m_txtOpition->setFrameShape(QFrame::NoFrame);
    m_txtOpition->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtOpition->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtOpition->setFont(KTViewStyle::systemFont(12));
    // Transparent, so the box's fill shows through the field.
    m_txtOpition->viewport()->setAutoFillBackground(false);
    m_txtOpition->setAutoFillBackground(false);
    KTViewStyle::setTextColor(m_txtOpition, kOpinion);
    m_txtOpition->setGrowDelegate(this);
    m_scrollView->setWidget(m_txtOpition);
    // The scroll view follows the caret when a new line runs past its bottom.
    connect(m_txtOpition, &QTextEdit::cursorPositionChanged, this, [this] {
        // cursorRect is in the field's coordinates, which are the scroll area's widget coordinates
        // that ensureVisible expects.
        const QRect caret = m_txtOpition->cursorRect();
        m_scrollView->ensureVisible(caret.center().x(), caret.center().y(), 0, caret.height());
    });

    m_txtOpitionTip = makeCounter(m_opitionContainerView);
    KTPlacement::place(m_txtOpitionTip.data(), [](const QSize &c, const QWidget *self) {
        const int w = self->sizeHint().width();
        // Right-aligned 5 px from the box's right edge, in the 15 px strip under the scroll area.
        return QRect(c.width() - 5 - w, c.height() - 15, w, 15);
    });
    m_txtOpitionTip->show();
}

void KTFbOpitionViewController::viewWillLayout()
{
    KTBaseViewController::viewWillLayout();
    // m_btnSubmit is the last view that layoutViews creates, so while it is missing the views are
    // not built yet.
    if (!m_btnSubmit)
        return;
    // Fonts follow the placed sizes: 0.36 and 0.31 of the ribbon's height, 0.4 of each button's
    // height and 0.5 of the "+" button's.
    const int ribbonHeight = m_ribbonImageView->height();
    m_txtRibbon->setFont(KTViewStyle::systemFont(0.36 * ribbonHeight));
    m_txtInfo->setFont(KTViewStyle::systemFont(0.31 * ribbonHeight));
    KTButtonCustom::setTitle(m_btnCancel, KTLocalizedString(QStringLiteral("CANCEL")),
                             KTViewStyle::systemFont(0.4 * m_btnCancel->height(), true), Qt::white);
    KTButtonCustom::setTitle(m_btnSubmit, KTLocalizedString(QStringLiteral("SUBMIT_PASSWORDS")),
                             KTViewStyle::systemFont(0.4 * m_btnSubmit->height(), true), Qt::white);
    KTButtonCustom::setTitle(m_btnAddImg, QStringLiteral("+"), KTViewStyle::systemFont(0.5 * m_btnAddImg->height()),
                             kCounter);
    // Refit after placement, since the viewport's size may have changed.
    fitTextField();
    placeThumbnails();
}

void KTFbOpitionViewController::viewDidAppear()
{
    KTBaseViewController::viewDidAppear();
    // Sent while the image viewer covered the screen: it leaves now that it shows again.
    if (m_sent) {
        // Shown as the screen above starts to slide away: once that slide runs, it is finished
        // first and then this screen leaves.
        KTDispatch::async(this, [this] {
            KTBaseNavigationController *nav = navigationController();
            if (!nav)
                return;
            const QList<KTBaseViewController *> screens = nav->viewControllers();
            const bool below = screens.size() >= 2 && screens.at(screens.size() - 2) == this && nav->isAnimating();
            if (isTopScreen() || below) {
                // The observer goes first, so no display notification can push another viewer over
                // a screen that is leaving.
                KTNotificationCenter::defaultCenter().removeObserver(this);
                nav->popViewController();
            }
        });
        // A screen about to leave does not take focus or refresh its counters.
        return;
    }
    if (m_txtOpition)
        m_txtOpition->setFocus(Qt::OtherFocusReason);
    // The counters are refreshed on each appearance.
    updateCounters();
}

void KTFbOpitionViewController::reHeight()
{
    // Until the first reHeight, the field keeps exactly the viewport's height.
    m_measured = true;
    fitTextField();
    updateCounters();
}

void KTFbOpitionViewController::fitTextField()
{
    if (!m_scrollView || !m_txtOpition)
        return;
    const int width = m_scrollView->viewport()->width();
    const int viewHeight = m_scrollView->viewport()->height();
    // Never lower than the box, so that a click anywhere in it reaches the text.
    const int height = m_measured
        ? qMax(viewHeight, int(std::ceil(m_txtOpition->heightForTextFieldLayerWidth(width, m_txtOpition->stringValue()))))
        : viewHeight;
    // With a viewport 200 high, text that measures 312.4 gives 313 and text of 80 gives 200. It
    // resizes only on a change, so a repeated layout pass leaves the field alone.
    if (m_txtOpition->size() != QSize(width, height))
        m_txtOpition->resize(width, height);
}

void KTFbOpitionViewController::updateCounters()
{
    // Characters typed against KTGrowupTextField::kMaxLength, such as "12/" followed by that
    // maximum; pictures against kMaxImages below.
    if (m_txtOpitionTip)
        m_txtOpitionTip->setText(
            QStringLiteral("%1/%2").arg(m_txtOpition->stringValue().size()).arg(KTGrowupTextField::kMaxLength));
    if (m_txtImageTip)
        m_txtImageTip->setText(QStringLiteral("%1/%2").arg(m_arrImage.size()).arg(kMaxImages));
}

void KTFbOpitionViewController::selectImage()
{
    if (pickerOverride()) {
        addPickedImages(pickerOverride()(view()));
        return;
    }
    KTOpenPanel::Options options;
    // The filter lists both cases of each suffix; addPickedImages still checks every file, since
    // the panel or a test picker may return others.
    options.nameFilter = QStringLiteral("Pictures (*.jpeg *.jpg *.png *.JPEG *.JPG *.PNG)");
    KTOpenPanel::open(view(), options, this, [this](const QList<QUrl> &urls) {
        QStringList chosen;
        for (const QUrl &url : urls)
            chosen << url.toLocalFile();
        addPickedImages(chosen);
    });
}

void KTFbOpitionViewController::addPickedImages(const QStringList &chosen)
{
    // Nothing was picked, or the row is already full: nothing changes and no layout is done.
    if (chosen.isEmpty() || m_arrImage.size() >= kMaxImages)
        return;
    // A snapshot of the keys of the thumbnails already shown.
    QList<QByteArray> shown;
    for (KTQImageView *thumbnail : std::as_const(m_arrImage))
        shown << thumbnail->data();
    for (const QString &path : chosen) {
        // Stops at kMaxImages even in the middle of a pick; the remaining chosen files are
        // dropped.
        if (m_arrImage.size() >= kMaxImages)
            break;
        if (!isAllowedPicture(path))
            continue;
        KTQImageView *thumbnail = makeFeedbackThumbnail(QUrl::fromLocalFile(path), m_containerView);
        // Only pictures shown before this pick count as already there.
        if (!thumbnail->data().isEmpty() && shown.contains(thumbnail->data())) {
            // A duplicate is built only to read its key and is deleted at once, never shown. An
            // unreadable file has an empty key and is kept.
            delete thumbnail;
            continue;
        }
        thumbnail->show();
        m_arrImage.append(thumbnail);
        // Each thumbnail gets its own delete button, appended at the same index in m_arrBtnDelete.
        auto *button = new KTRoundedButton(m_containerView);
        button->setObjectName(QStringLiteral("btnDelete"));
        button->setCornerRadius(3);
        button->setImageNamed(QStringLiteral("HomeWork_Delete"));
        // When clicked, the button finds its thumbnail by its own index in m_arrBtnDelete.
        connect(button, &QPushButton::clicked, this, [this, button] { deleteImage(button); });
        button->show();
        thumbnail->setBtnDelete(button);
        m_arrBtnDelete.append(button);
    }
    placeThumbnails();
    updateCounters();
}

void KTFbOpitionViewController::deleteImage(QPushButton *sender)
{
    // The button's index is its thumbnail's index; an unknown sender does nothing.
    const qsizetype index = m_arrBtnDelete.indexOf(sender);
    if (index < 0)
        return;
    KTQImageView *thumbnail = m_arrImage.takeAt(index);
    m_arrBtnDelete.removeAt(index);
    // Placement rules are removed before the widgets go away, and deleteLater is used because the
    // sender is still inside its own clicked signal.
    KTPlacement::remove(thumbnail);
    KTPlacement::remove(sender);
    thumbnail->hide();
    sender->hide();
    thumbnail->deleteLater();
    sender->deleteLater();
    // The remaining pictures shift left: after place 1 is deleted, the old place 2 becomes place
    // 1.
    placeThumbnails();
    updateCounters();
}

void KTFbOpitionViewController::placeThumbnails()
{
    for (int i = 0; i < m_arrImage.size(); ++i) {
        KTQImageView *thumbnail = m_arrImage.at(i);
        // Place i + 1, because place 0 is the "+" button. The rules are replaced on every call,
        // which renumbers the row after a delete.
        KTPlacement::place(thumbnail, [i](const QSize &c) { return pictureRect(c, i + 1); });
        QPushButton *button = m_arrBtnDelete.at(i);
        thumbnail->setBtnDelete(button);
        KTPlacement::place(button, [i](const QSize &c) { return deleteButtonRect(pictureRect(c, i + 1)); });
        // Raised so that the delete button, half outside its picture, draws over neighbouring
        // views.
        button->raise();
    }
}

void KTFbOpitionViewController::displayImage(const KTNotification &notification)
{
    // Only the screen the student looks at opens a picture, and only one viewer at a time.
    KTBaseNavigationController *nav = navigationController();
    if (!isTopScreen() || nav->isAnimating())
        return;
    // The url arrives percent-encoded and is decoded here; a missing "url" key gives an empty
    // string, and nothing opens.
    const QString text = QUrl::fromPercentEncoding(notification.userInfo.value(QStringLiteral("url")).toString().toUtf8());
    if (text.isEmpty())
        return;
    QUrl url;
    if (text.contains(QLatin1String("file://"))) {
        QString path = text;
        url = QUrl::fromLocalFile(path.remove(QLatin1String("file://")));
    } else {
        url = QUrl(text);
    }
    nav->pushViewController(KTBaseViewController::create<KTPreviewImageViewController>(url));
}

void KTFbOpitionViewController::submitOpition()
{
    // Submit stays disabled while a submission is under way, so a second click sends nothing.
    if (!m_btnSubmit || !m_btnSubmit->isEnabled())
        return;
    const QString content = m_txtOpition->stringValue();
    // Either some text or at least one picture is needed.
    if (content.isEmpty() && m_arrImage.isEmpty()) {
        KTToast::show(KTLocalizedString(QStringLiteral("CONTENT_NOT_EMPTY")));
        return;
    }
    m_btnSubmit->setEnabled(false);
    QStringList pictures;
    for (KTQImageView *thumbnail : std::as_const(m_arrImage))
        pictures << thumbnail->url().toLocalFile();
    // What is sent is what the student had now, whatever is edited while it goes.
    KTFeedbackSubmission *submission = KTFeedbackSubmission::start(content, pictures);
    // Connected with this screen as the context, so a result never reaches a destroyed screen.
    connect(submission, &KTFeedbackSubmission::finished, this,
            [this](KTFeedbackSubmission::Outcome outcome) { submissionFinished(outcome); });
}

void KTFbOpitionViewController::submissionFinished(KTFeedbackSubmission::Outcome outcome)
{
    // Any outcome other than Sent enables Submit again for another try; the text and pictures stay
    // as they were.
    if (outcome != KTFeedbackSubmission::Outcome::Sent) {
        m_btnSubmit->setEnabled(true);
        return;
    }
    // Only this screen leaves; while the image viewer covers it, it leaves when shown again.
    if (isTopScreen())
        popSelf();
    else
        m_sent = true;
}

bool KTFbOpitionViewController::isTopScreen() const
{
    KTBaseNavigationController *nav = navigationController();
    // False when there is no navigation controller.
    return nav && nav->topViewController() == this;
}

void KTFbOpitionViewController::popSelf()
{
    KTNotificationCenter::defaultCenter().removeObserver(this);
    // Pops only when this screen is on top, so a screen covered by the viewer is never popped by
    // this call.
    if (isTopScreen())
        navigationController()->popViewController();
}

void KTFbOpitionViewController::backToPre()
{
    // Back and Cancel both lead here; nothing entered is kept.
    popSelf();
}

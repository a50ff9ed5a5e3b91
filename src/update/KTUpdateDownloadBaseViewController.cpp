/*
 * Drives the update-download card. It builds the card's views lazily, lays them out in
 * layoutViews(), starts a KTUpdateDownload after kStartDelayMs and shows its progress, failure or
 * success. m_state orders the handlers: the timer and reDownload() lead to Downloading, and
 * progress and results count only in that state. Success moves to Opening while the package is
 * handed to the workspace, and cancelUpdate() moves any state except Finished to Cancelled. A
 * handed-over package ends the process; a failed hand-over leaves the card showing the package's
 * path.
 */
#include "KTUpdateDownloadBaseViewController.h"

#include "KTUpdateCardPlacement.h"
#include "KTUpdateProgressIndicator.h"
#include "platform/KTPlacement.h"
#include "platform/KTTerminate.h"
#include "platform/KTUnplacedViews.h"
#include "platform/KTWorkspace.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QDir>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {

const QColor kBandColor(254, 194, 44);
const QColor kLineColor(254, 218, 128, 26);  // at 10 % opacity
const QColor kTrackColor(255, 255, 255, 102); // white at 40 % opacity
constexpr int kTopHeight = 150;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 36;
constexpr int kButtonBottom = 24;
constexpr int kButtonInset = 60;
constexpr int kBarWidth = 306;
constexpr int kBarHeight = 9;
constexpr int kBarTop = 44;
constexpr int kLogoSize = 80;

// Plain-text format means a path or localised text is never read as markup.
QLabel *makeText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(KTViewStyle::systemFont(12));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    KTViewStyle::setTextColor(label, Qt::white);
    return label;
}

// A path has no spaces to wrap at: it may break after each folder.
QString breakablePath(const QString &path)
{
    QString text = QDir::toNativeSeparators(path);
    // Example: each separator in "/a/b/x.deb" is followed by a zero-width space, so a
    // word-wrapping label may break the line after "/a/" or "/a/b/".
    text.replace(QDir::separator(), QString(QDir::separator()) + QChar(0x200B));
    return text;
}

KTRule bottomButtonRule()
{
    // The button is 96 by 36, with its bottom edge 24 px above the parent's; the caller adds the
    // horizontal rule.
    return KTRule().width(kButtonWidth).height(kButtonHeight).bottom(1.0, -kButtonBottom);
}

} // namespace

KTUpdateDownloadBaseViewController::KTUpdateDownloadBaseViewController(const QUrl &url, int type)
    : m_url(url), m_type(type)
{
    // One-shot: layoutViews() starts it, and downloadVersion() or cancelUpdate() stop it.
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(kStartDelayMs);
    connect(&m_startTimer, &QTimer::timeout, this, &KTUpdateDownloadBaseViewController::downloadVersion);
}

KTUpdateDownloadBaseViewController::~KTUpdateDownloadBaseViewController()
{
    KTDeleteUnplacedViews(m_containerView, m_topView, m_bottomView, m_lineLongView, m_lineShortView, m_logoView,
                          m_btnCancel, m_indicatorView, m_progressIndicator, m_txtValue, m_txtErr, m_btnReDownload,
                          m_clickCatcher);
}

QString KTUpdateDownloadBaseViewController::progressText(double percent)
{
    // "%.0f" rounds the percent to a whole number, so 42.6 gives 43, placed in full-width
    // parentheses after the localised word.
    return QStringLiteral("%1（%2%）")
        .arg(KTLocalizedString(QStringLiteral("DOWNLOADING")), QString::asprintf("%.0f", percent));
}

QWidget *KTUpdateDownloadBaseViewController::containerView()
{
    // Each view is built on its first request, so the layout and the state handlers can ask for it
    // in any order.
    if (!m_containerView) {
        m_containerView = new KTRoundedView(Qt::white);
        m_containerView->setObjectName(QStringLiteral("containerView"));
        m_containerView->setCornerRadius(8);
    }
    return m_containerView;
}

QWidget *KTUpdateDownloadBaseViewController::topView()
{
    if (!m_topView) {
        m_topView = new KTRoundedView(Qt::white);
        m_topView->setObjectName(QStringLiteral("topView"));
        // The bands keep the card's rounded outline.
        m_topView->setCornerRadius(8);
        m_topView->setRoundedCorners(KTRoundedView::TopLeft | KTRoundedView::TopRight);
    }
    return m_topView;
}

QWidget *KTUpdateDownloadBaseViewController::bottomView()
{
    if (!m_bottomView) {
        m_bottomView = new KTRoundedView(kBandColor);
        m_bottomView->setObjectName(QStringLiteral("bottomView"));
        m_bottomView->setCornerRadius(8);
        m_bottomView->setRoundedCorners(KTRoundedView::BottomLeft | KTRoundedView::BottomRight);
    }
    return m_bottomView;
}

QWidget *KTUpdateDownloadBaseViewController::lineLongView()
{
    if (!m_lineLongView) {
        m_lineLongView = new KTRoundedView(kLineColor);
        m_lineLongView->setObjectName(QStringLiteral("lineLongView"));
    }
    return m_lineLongView;
}

QWidget *KTUpdateDownloadBaseViewController::lineShortView()
{
    if (!m_lineShortView) {
        m_lineShortView = new KTRoundedView(kLineColor);
        m_lineShortView->setObjectName(QStringLiteral("lineShortView"));
    }
    return m_lineShortView;
}

QLabel *KTUpdateDownloadBaseViewController::logoView()
{
    if (!m_logoView) {
        m_logoView = new QLabel;
        m_logoView->setObjectName(QStringLiteral("logoView"));
        m_logoView->setAlignment(Qt::AlignCenter);
        m_logoView->setPixmap(KTImage::named(QStringLiteral("AppIcon")).pixmap(QSize(kLogoSize, kLogoSize)));
    }
    return m_logoView;
}

KTRoundedButton *KTUpdateDownloadBaseViewController::btnCancel()
{
    if (!m_btnCancel) {
        m_btnCancel = new KTRoundedButton;
        m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
        m_btnCancel->setBackgroundColor(Qt::white);
        connect(m_btnCancel, &QAbstractButton::clicked, this, &KTUpdateDownloadBaseViewController::cancelUpdate);
    }
    return m_btnCancel;
}

QWidget *KTUpdateDownloadBaseViewController::indicatorView()
{
    if (!m_indicatorView) {
        m_indicatorView = new KTRoundedView(kTrackColor);
        m_indicatorView->setObjectName(QStringLiteral("indicatorView"));
    }
    return m_indicatorView;
}

KTUpdateProgressIndicator *KTUpdateDownloadBaseViewController::progressIndicator()
{
    if (!m_progressIndicator) {
        m_progressIndicator = new KTUpdateProgressIndicator;
        m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
        m_progressIndicator->setMinValue(0);
        // The range 0 to 100 matches what KTUpdateDownload::progressed reports.
        m_progressIndicator->setMaxValue(100);
    }
    return m_progressIndicator;
}

QLabel *KTUpdateDownloadBaseViewController::txtValue()
{
    if (!m_txtValue) {
        m_txtValue = makeText(KTLocalizedString(QStringLiteral("DOWNLOADING")));
        m_txtValue->setObjectName(QStringLiteral("txtValue"));
    }
    return m_txtValue;
}

QLabel *KTUpdateDownloadBaseViewController::txtErr()
{
    if (!m_txtErr) {
        m_txtErr = makeText(KTLocalizedString(QStringLiteral("DOWNLOAD_ERROR")));
        m_txtErr->setObjectName(QStringLiteral("txtErr"));
        m_txtErr->setWordWrap(true);
        // Hidden until a failure or a failed hand-over shows it.
        m_txtErr->hide();
    }
    return m_txtErr;
}

KTRoundedButton *KTUpdateDownloadBaseViewController::btnReDownload()
{
    if (!m_btnReDownload) {
        m_btnReDownload = new KTRoundedButton;
        m_btnReDownload->setObjectName(QStringLiteral("btnReDownload"));
        m_btnReDownload->setBorder(Qt::white, 1);
        // Half the 36 px button height, which gives a pill outline.
        m_btnReDownload->setCornerRadius(18);
        connect(m_btnReDownload, &QAbstractButton::clicked, this, &KTUpdateDownloadBaseViewController::reDownload);
    }
    return m_btnReDownload;
}

void KTUpdateDownloadBaseViewController::placeCancel(bool centred)
{
    KTRule rule = bottomButtonRule();
    // Centred while downloading. On failure the button moves 60 px from the left, making room for
    // the retry button 60 px from the right.
    if (centred)
        rule.centreX();
    else
        rule.left(0, kButtonInset);
    KTPlacement::place(btnCancel(), rule);
}

void KTUpdateDownloadBaseViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    QWidget *card = containerView();
    // Sheet mode returns the catcher; window mode returns nullptr.
    m_clickCatcher = KTPlaceUpdateCard(this, card, isSheet(), QSize(kCardWidth, kCardHeight));

    QWidget *top = topView();
    top->setParent(card);
    // The top band is 150 px high and the bottom band takes the rest of the card.
    KTPlacement::place(top, [](const QSize &c) { return QRect(0, 0, c.width(), kTopHeight); });
    QWidget *bottom = bottomView();
    bottom->setParent(card);
    KTPlacement::place(bottom, [](const QSize &c) { return QRect(0, kTopHeight, c.width(), c.height() - kTopHeight); });

    logoView()->setParent(top);
    KTPlacement::place(logoView(), KTPlacement::centred(QSize(kLogoSize, kLogoSize)));
    lineLongView()->setParent(top);
    // The long line is 53 by 6, 17 px from the left, with its bottom edge 40 px above the top
    // band's bottom edge.
    KTPlacement::place(lineLongView(), KTRule().width(53).height(6).left(0, 17).bottom(1.0, -40));
    lineShortView()->setParent(top);
    QPointer<QWidget> longLine = lineLongView();
    // The short line is centred under the long one's geometry at the time the rule runs. With the
    // long line at x 17 to 70, its centre is 43.5, so the short line starts at lround(25.5) = 26.
    // In the 150 px band the short line sits at y 115, which puts its bottom edge 29 px above the
    // band's.
    KTPlacement::place(lineShortView(), [longLine](const QSize &c) {
        const QRect l = longLine ? longLine->geometry() : QRect();
        const double centre = l.left() + l.width() / 2.0;
        return QRect(int(std::lround(centre - 36 / 2.0)), c.height() - 29 - 6, 36, 6);
    });

    btnCancel()->setParent(bottom);
    placeCancel(true);
    indicatorView()->setParent(bottom);
    KTPlacement::place(indicatorView(), KTRule().width(kBarWidth).height(kBarHeight).centreX().top(0, kBarTop));
    progressIndicator()->setParent(bottom);
    // Track and bar share one rect. Because the bar is parented after the track, it is stacked
    // above it.
    KTPlacement::place(progressIndicator(), KTRule().width(kBarWidth).height(kBarHeight).centreX().top(0, kBarTop));
    txtValue()->setParent(bottom);
    QPointer<QWidget> bar = progressIndicator();
    KTPlacement::place(txtValue(), [bar](const QSize &, const QWidget *w) {
        const QRect b = bar ? bar->geometry() : QRect();
        // QRect::bottom() is the bar's last row, so +1 gives the first row below it. With the bar
        // at y 44 and 9 px high, the text starts at 44 + 9 + 11 = 64, left-aligned with the bar
        // and at its size hint.
        return QRect(QPoint(b.left(), b.bottom() + 1 + 11), w->sizeHint());
    });
    txtErr()->setParent(bottom);
    KTPlacement::place(txtErr(), [](const QSize &c, const QWidget *w) {
        // A text wider than the bar wraps, and takes the height of its lines at that width.
        QSize hint = w->sizeHint().boundedTo(QSize(kBarWidth, c.height()));
        if (w->hasHeightForWidth())
            hint.setHeight(std::min(w->heightForWidth(hint.width()), c.height()));
        // The error text is centred at 0.65 of half the band height, above the buttons: a 200 px
        // band puts its centre at y 65.
        const double centreY = 0.65 * (c.height() / 2.0);
        return QRect((c.width() - hint.width()) / 2, int(std::lround(centreY - hint.height() / 2.0)), hint.width(),
                     hint.height());
    });

    // The error text and the retry button are left out; they appear only on failure.
    const QList<QWidget *> shown = {top, bottom, logoView(), lineLongView(), lineShortView(), btnCancel(),
                                    indicatorView(), progressIndicator(), txtValue()};
    for (QWidget *w : shown)
        w->show();
    KTPlacement::apply(content);

    // The first attempt, a moment after the card is built.
    m_state = State::Waiting;
    m_startTimer.start();
}

void KTUpdateDownloadBaseViewController::viewDidAppear()
{
    KTBaseViewController::viewDidAppear();
    KTRoundedButton *cancel = btnCancel();
    // Sized from the button's actual height: a 36 px button gets a 14 px font (36 × 0.4 = 14.4,
    // truncated) and a radius of 18.
    KTButtonCustom::setTitle(cancel, KTLocalizedString(QStringLiteral("DOWNLOAD_CANCEL")),
                             KTViewStyle::systemFont(int(cancel->height() * 0.4)), kBandColor);
    cancel->setCornerRadius(cancel->height() / 2.0);
    // Each bar and line gets a radius of half its height, for example 4.5 for the 9 px bar.
    m_indicatorView->setCornerRadius(indicatorView()->height() / 2.0);
    progressIndicator()->setCornerRadius(progressIndicator()->height() / 2.0);
    m_lineLongView->setCornerRadius(lineLongView()->height() / 2.0);
    m_lineShortView->setCornerRadius(lineShortView()->height() / 2.0);
    KTButtonCustom::setTitle(btnReDownload(), KTLocalizedString(QStringLiteral("DOWNLOAD_AGAIN")),
                             KTViewStyle::systemFont(int(kButtonHeight * 0.4)), Qt::white);
}

void KTUpdateDownloadBaseViewController::downloadVersion()
{
    // Reached from the start timer and from reDownload(). Nothing starts once the user has
    // cancelled or the package has been handed over.
    if (m_state == State::Cancelled || m_state == State::Finished)
        return;
    m_startTimer.stop();
    // Any earlier task is cancelled first, so none of its signals reach the handlers below, and it
    // is freed later.
    if (m_downloadTask) {
        m_downloadTask->cancel();
        m_downloadTask->deleteLater();
    }
    m_state = State::Downloading;
    auto *task = new KTUpdateDownload(m_url, this);
    m_downloadTask = task;
    connect(task, &KTUpdateDownload::progressed, this, &KTUpdateDownloadBaseViewController::applyProgress);
    connect(task, &KTUpdateDownload::succeeded, this, &KTUpdateDownloadBaseViewController::finishWithPackage);
    connect(task, &KTUpdateDownload::failed, this, &KTUpdateDownloadBaseViewController::showFailedState);
    task->start();
}

void KTUpdateDownloadBaseViewController::applyProgress(double percent)
{
    // Progress from a task is ignored after a failure, a cancel or a finish.
    if (m_state != State::Downloading)
        return;
    progressIndicator()->setDoubleValue(percent);
    txtValue()->setText(progressText(percent));
}

void KTUpdateDownloadBaseViewController::finishWithPackage(const QString &path)
{
    if (m_state != State::Downloading)
        return;
    m_state = State::Opening;
    // The callback carries the path so the error text can name it if the hand-over fails.
    KTWorkspace::handOverFile(path, this, [this, path](bool handedOver) { packageHandedOver(path, handedOver); });
}

void KTUpdateDownloadBaseViewController::packageHandedOver(const QString &path, bool handedOver)
{
    if (m_state != State::Opening)
        return; // cancelled meanwhile
    // A successful hand-over ends the process through KTTerminate.
    if (handedOver) {
        m_state = State::Finished;
        KTTerminate::terminate();
        return;
    }
    // Quitting now would leave the student with nothing to install, and a mandatory update
    // would offer, download and quit again at every start: the card says where the package
    // is, so that it can be installed by hand, and Cancel goes on as it always does.
    m_state = State::NotOpened;
    txtErr()->setText(KTLocalizedString(QStringLiteral("UPDATE_OPEN_FAILED")).arg(breakablePath(path)));
    txtErr()->show();
    indicatorView()->hide();
    progressIndicator()->hide();
    txtValue()->hide();
    KTPlacement::apply(bottomView());
}

void KTUpdateDownloadBaseViewController::showFailedState(KTUpdateDownload::Failure failure)
{
    if (m_state != State::Downloading)
        return;
    m_state = State::Failed;
    // Only a verification failure gets its own message; Transfer and Replace share the generic
    // download error.
    txtErr()->setText(KTLocalizedString(failure == KTUpdateDownload::Failure::Verification
                                            ? QStringLiteral("UPDATE_SIGNATURE_INVALID")
                                            : QStringLiteral("DOWNLOAD_ERROR")));
    txtErr()->show();
    indicatorView()->hide();
    // Reset so a retry starts from an empty bar.
    progressIndicator()->setDoubleValue(0);
    progressIndicator()->hide();
    txtValue()->hide();
    placeCancel(false);
    KTRoundedButton *retry = btnReDownload();
    retry->setParent(bottomView());
    KTPlacement::place(retry, bottomButtonRule().right(1.0, -kButtonInset));
    retry->setEnabled(true);
    retry->show();
    KTPlacement::apply(bottomView());
}

void KTUpdateDownloadBaseViewController::reDownload()
{
    // Only the failed state offers a retry; a click that arrives in any other state does nothing.
    if (m_state != State::Failed)
        return;
    if (m_btnReDownload) {
        // The retry button's rule is dropped and the button hidden; showFailedState() places it
        // again on the next failure.
        KTPlacement::remove(m_btnReDownload);
        m_btnReDownload->hide();
    }
    txtErr()->hide();
    indicatorView()->show();
    progressIndicator()->show();
    txtValue()->setText(KTLocalizedString(QStringLiteral("DOWNLOADING")));
    txtValue()->show();
    placeCancel(true);
    KTPlacement::apply(bottomView());
    downloadVersion();
}

void KTUpdateDownloadBaseViewController::cancelUpdate()
{
    if (m_state == State::Finished)
        return;
    // A start still pending is withdrawn with the attempt: nothing may open afterwards.
    m_startTimer.stop();
    if (m_downloadTask) {
        m_downloadTask->cancel();
        m_downloadTask->deleteLater();
        m_downloadTask = nullptr;
    }
    // A first cancel always reaches didCancel(). A repeated cancel does so only when the type is
    // 1, the value KTUpdateCheckResult::type() gives for a mandatory update.
    const bool again = m_state == State::Cancelled;
    m_state = State::Cancelled;
    if (m_btnReDownload)
        m_btnReDownload->setEnabled(false);
    if (!again || m_type == 1)
        didCancel();
}

/*
 * Builds the device-test screen: a card with a panel of four rows and OK and retest buttons. Each
 * row has an icon, a title, a spinner or pass/fail mark, and a hint or repair button shown on
 * failure. Everything is placed by rules that take fractions of the panel's size. A KTDetectRun
 * owned by the screen drives the rows: rowStarted spins a row's spinner, rowFinished swaps it for
 * a mark and colours the icon, and runFinished re-enables retest. Back and OK leave only when this
 * screen is on top, and they cancel the run first.
 */
#include "KTDetectViewController.h"

#include "platform/KTDispatch.h"
#include "platform/KTPlacement.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTCaptureSettings.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTSceneBackdrop.h"
#include "shell/views/KTSpinnerView.h"
#include "shell/views/KTViewStyle.h"
#include "timetable/KTLessonScreenFactory.h"

#include <QLabel>
#include <cmath>

using Row = KTDetectRun::Row;

namespace {

const QColor kCard(255, 243, 194);
const QColor kCardBorder(252, 225, 111);
const QColor kPanel(254, 251, 238);
const QColor kTitle(47, 47, 47);
const QColor kHint(255, 100, 100);
const QColor kOkBorder(167, 171, 185);
const QColor kOkTitle(82, 82, 82);
const QColor kRetest(49, 204, 172);

struct RowLook {
    const char *name;     // the coloured icon; "<name>_Gray" while waiting
    const char *titleKey;
    double centreY;       // of the row, in halves of the panel's height
};
// Example for a 720×380 panel: rowCentreY multiplies these by 190, so the rows centre at y 64,
// 128, 186.7 and 250.7.
const RowLook kRowLooks[KTDetectRun::kRowCount] = {
    {"Network", "DETECT_NETWORK_QUALITY", 0.3368421},
    {"Microphone", "DETECT_MICROPHONE", 0.6736842},
    {"Speaker", "DETECT_SPEAKER", 0.9824561},
    {"Camera", "DETECT_CAMERA", 1.319298},
};
// Separator centres in the same halves of the panel's height: 96.7, 157.3 and 220 px on a 380 px
// panel, each between two neighbouring rows.
const double kSeparatorCentreY[] = {0.508772, 0.8280702, 1.157895};

int r(double v)
{
    // lround rounds halves away from zero, so 2.5 becomes 3 and −2.5 becomes −3.
    return int(std::lround(v));
}

QRect centredAt(double cx, double cy, QSize size)
{
    // Example: centredAt(100, 50, 32×32) gives (84, 34, 32, 32). Halves round up here, so an odd
    // size leans right or down; a width of 5 at cx 10 starts at 8.
    return QRect(r(cx - size.width() / 2.0), r(cy - size.height() / 2.0), size.width(), size.height());
}

// Geometry of the panel's grid, all of it fractions of the panel's size.
double iconSide(const QSize &panel)
{
    return 0.08421053 * panel.height();
}
double iconCentreX(const QSize &panel)
{
    return 0.7407407 * panel.width() / 2.0;
}
double rowCentreY(const QSize &panel, int row)
{
    return kRowLooks[row].centreY * panel.height() / 2.0;
}
double buttonHeight(const QSize &panel)
{
    return 0.08421053 * panel.height();
}
double retestCentreX(const QSize &panel)
{
    return 1.214815 * panel.width() / 2.0;
}
double markSide(const QSize &panel)
{
    return 0.5 * iconSide(panel);
}
double markCentreX(const QSize &panel)
{
    return 1.06 * retestCentreX(panel);
}
// Where the row titles start: a spacer's width right of the icons.
double titleLeft(const QSize &panel)
{
    // Example at 720×380: the icon side is 32 and the icon centre x is 266.7, so titles start at
    // 266.7 + 16 + 30.3 ≈ 313.
    return iconCentreX(panel) + iconSide(panel) / 2.0 + 0.04210526 * panel.width();
}
// Where the hints and repair buttons start: a narrower spacer right of the marks.
double hintLeft(const QSize &panel)
{
    // Example at 720×380: the retest centre is 437.3, the mark centre 463.6 and the mark side 16,
    // so hints start at 463.6 + 8 + 15.2 ≈ 486.7.
    return markCentreX(panel) + markSide(panel) / 2.0 + 0.02105263 * panel.width();
}

QLabel *makeText(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    KTViewStyle::setTextColor(label, color);
    return label;
}

KTRoundedButton *makeButton(const QString &objectName, QWidget *parent)
{
    auto *button = new KTRoundedButton(parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace

void KTDetectViewController::registerWithTimetable()
{
    KTLessonScreenFactory::registerScreenOf<KTDetectViewController>(KTLessonScreenFactory::Screen::DeviceTest);
}

KTDetectViewController::KTDetectViewController() : m_run(new KTDetectRun(this))
{
    connect(m_run, &KTDetectRun::rowStarted, this, &KTDetectViewController::rowStarted);
    connect(m_run, &KTDetectRun::rowFinished, this, &KTDetectViewController::rowFinished);
    // Only the end of a run lets the user retest; while a run goes on, the button stays disabled
    // as resetRows left it.
    connect(m_run, &KTDetectRun::runFinished, this, [this] {
        if (m_retestBtn)
            m_retestBtn->setEnabled(true);
    });
}

QWidget *KTDetectViewController::containerView() const
{
    return m_containerView;
}
QWidget *KTDetectViewController::subContainerView() const
{
    return m_subContainerView;
}
QPushButton *KTDetectViewController::backButton() const
{
    return m_backButton;
}
QPushButton *KTDetectViewController::confirmBtn() const
{
    return m_confirmBtn;
}
QPushButton *KTDetectViewController::retestBtn() const
{
    return m_retestBtn;
}
QPushButton *KTDetectViewController::repairMicrophoneBtn() const
{
    return m_repairMicrophoneBtn;
}
QPushButton *KTDetectViewController::repairCameraBtn() const
{
    return m_repairCameraBtn;
}

void KTDetectViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();

    KTSceneBackdrop::addScenery(content);
    // A square whose side is 0.0555556 of the content's height; in 1920×1080 content that is a 60
    // px square at (96, 69).
    m_backButton = KTSceneBackdrop::addBackButton(content, QStringLiteral("backButton"), [](const QSize &c, const QWidget *) {
        const int h = r(0.0555556 * c.height());
        return QRect(r(0.05 * c.width()), r(0.064 * c.height()), h, h);
    });
    connect(m_backButton, &QPushButton::clicked, this, [this] { e__back(); });

    m_containerView = new KTRoundedView(kCard, content);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    m_containerView->setBorder(kCardBorder, 6);
    m_containerView->setCornerRadius(18);
    KTPlacement::place(m_containerView.data(), KTRule().heightOf(0.6185185).widthByOwnHeight(1.760479).centre());
    m_containerView->show();

    const auto ribbon = KTSceneBackdrop::addRibbon(content, m_containerView,
                                                   KTLocalizedString(QStringLiteral("DEVICE_TESTING")));
    m_ribbonImageView = ribbon.image;
    m_txtRibbon = ribbon.title;

    m_subContainerView = new KTRoundedView(kPanel, m_containerView);
    m_subContainerView->setObjectName(QStringLiteral("subContainerView"));
    m_subContainerView->setCornerRadius(8);
    KTPlacement::place(m_subContainerView.data(), [](const QSize &c) {
        const int h = r(0.8532934 * c.height());
        // The panel is 0.8532934 of the card's height and 1.894737 of that wide. It is centred
        // across the card, with its centre at 1.045 of half the card's height, slightly below the
        // middle. A 445 px card gives a 720×380 panel at y 43.
        return centredAt(c.width() / 2.0, 1.045 * c.height() / 2.0, QSize(r(1.894737 * h), h));
    });
    m_subContainerView->show();

    // Widgets added later lie above earlier siblings, so the order in buildRows also sets the
    // stacking.
    buildRows(m_subContainerView);

    // The first run, unless the screen is gone by then.
    KTDispatch::afterOnClock(kFirstRunDelayMs, this, [this] { retestDetect(); });
}

void KTDetectViewController::buildRows(QWidget *panel)
{
    for (int i = 0; i < KTDetectRun::kRowCount; ++i) {
        RowViews &row = m_rows[i];
        const QString name = QString::fromLatin1(kRowLooks[i].name);
        // Every row starts with its grey icon; rowFinished switches to the coloured one, and
        // resetRows switches back.
        row.icon = new KTFitImageView(name + QStringLiteral("_Gray"), panel);
        row.icon->setObjectName(name.toLower() + QStringLiteral("ImageView"));
        KTPlacement::place(row.icon.data(), [i](const QSize &c) {
            const int side = r(iconSide(c));
            return centredAt(iconCentreX(c), rowCentreY(c, i), QSize(side, side));
        });
        row.icon->show();
    }
    for (double y : kSeparatorCentreY) {
        auto *separator = new KTFitImageView(QStringLiteral("Separator"), panel);
        KTPlacement::place(separator, [y](const QSize &c) {
            const int h = r(0.05614035 * c.height());
            // On a 380 px panel a separator is r(21.3) = 21 px high and r(2.6) = 3 px wide;
            // std::max keeps it at least 1 px wide on tiny panels.
            return centredAt(iconCentreX(c), y * c.height() / 2.0, QSize(std::max(1, r(0.125 * h)), h));
        });
        separator->show();
    }
    for (int i = 0; i < KTDetectRun::kRowCount; ++i) {
        RowViews &row = m_rows[i];
        row.title = makeText(KTLocalizedString(QString::fromLatin1(kRowLooks[i].titleKey)), kTitle, panel);
        KTPlacement::place(row.title.data(), [i](const QSize &c, const QWidget *self) {
            const QSize hint = self->sizeHint();
            // Titles keep their hinted size, with the left edge at titleLeft and the title centred
            // on the row, so a longer translation grows to the right.
            return QRect(r(titleLeft(c)), r(rowCentreY(c, i) - hint.height() / 2.0), hint.width(), hint.height());
        });
        row.title->show();
    }

    m_confirmBtn = makeButton(QStringLiteral("confirmBtn"), panel);
    m_confirmBtn->setBorder(kOkBorder, 1);
    m_confirmBtn->setCornerRadius(-1);
    m_retestBtn = makeButton(QStringLiteral("retestBtn"), panel);
    m_retestBtn->setBackgroundColor(kRetest);
    m_retestBtn->setCornerRadius(-1);
    // Stays disabled until a run finishes; the first run comes from the timer set at the end of
    // layoutViews.
    m_retestBtn->setEnabled(false);
    const std::pair<KTRoundedButton *, double> buttons[] = {{m_confirmBtn, 0.8148148}, {m_retestBtn, 1.214815}};
    for (const auto &[button, centreX] : buttons) {
        const double x = centreX;
        KTPlacement::place(button, [x](const QSize &c) {
            const int h = r(buttonHeight(c));
            // At 720×380 both buttons are 32 px high and 80 px wide, centred at x 293.3 (OK) and
            // 437.3 (retest), y 314.7.
            return centredAt(x * c.width() / 2.0, 1.65614 * c.height() / 2.0, QSize(r(2.5 * h), h));
        });
        button->show();
    }
    connect(m_confirmBtn, &QPushButton::clicked, this, [this] { e__back(); });
    connect(m_retestBtn, &QPushButton::clicked, this, [this] { retestDetect(); });

    for (int i = 0; i < KTDetectRun::kRowCount; ++i) {
        RowViews &row = m_rows[i];
        row.spinner = new KTSpinnerView(panel);
        KTPlacement::place(row.spinner.data(), [i](const QSize &c) {
            const int side = r(markSide(c));
            return centredAt(markCentreX(c), rowCentreY(c, i), QSize(side, side));
        });
        row.spinner->show();
    }
    for (int i = 0; i < KTDetectRun::kRowCount; ++i) {
        RowViews &row = m_rows[i];
        // Created after the spinners on the same rects, so a shown mark covers its spinner;
        // rowFinished also hides the spinner.
        row.mark = new KTFitImageView(QStringLiteral("Work_SerialRight"), panel);
        row.mark->setObjectName(QString::fromLatin1(kRowLooks[i].name).toLower() + QStringLiteral("StatusImageView"));
        KTPlacement::place(row.mark.data(), [i](const QSize &c) {
            const int side = r(markSide(c));
            return centredAt(markCentreX(c), rowCentreY(c, i), QSize(side, side));
        });
        row.mark->hide();
    }

    m_txtNetworkInfo = makeText(KTLocalizedString(QStringLiteral("PLEASE_CHECK_NETWORK")), kHint, panel);
    m_txtSpeakerInfo = makeText(KTLocalizedString(QStringLiteral("TURN_ON_VOLUME")), kHint, panel);
    m_repairMicrophoneBtn = makeButton(QStringLiteral("repairMicrophoneBtn"), panel);
    m_repairCameraBtn = makeButton(QStringLiteral("repairCameraBtn"), panel);
    // failure maps each row to what shows when it fails: a hint for network and speaker, and a
    // repair button for microphone and camera.
    m_rows[int(Row::Network)].failure = m_txtNetworkInfo.data();
    m_rows[int(Row::Microphone)].failure = m_repairMicrophoneBtn.data();
    m_rows[int(Row::Speaker)].failure = m_txtSpeakerInfo.data();
    m_rows[int(Row::Camera)].failure = m_repairCameraBtn.data();
    for (int i = 0; i < KTDetectRun::kRowCount; ++i) {
        const bool isButton = i == int(Row::Microphone) || i == int(Row::Camera);
        KTPlacement::place(m_rows[i].failure.data(), [i, isButton](const QSize &c, const QWidget *self) {
            const QSize hint = self->sizeHint();
            // The repair buttons are as high as the marks; the hints as their text.
            const int h = isButton ? r(markSide(c)) : hint.height();
            return QRect(r(hintLeft(c)), r(rowCentreY(c, i) - h / 2.0), hint.width(), h);
        });
        m_rows[i].failure->hide();
    }
    connect(m_repairMicrophoneBtn, &QPushButton::clicked, this, [this] { openMicrophonePermissionsSetting(); });
    connect(m_repairCameraBtn, &QPushButton::clicked, this, [this] { openCameraPermissionsSetting(); });
}

void KTDetectViewController::viewWillLayout()
{
    KTBaseViewController::viewWillLayout();
    // Before layoutViews has made the panel there is nothing to size. Fonts follow the current
    // heights; for example, a 32 px icon gives 16 px titles.
    if (!m_subContainerView)
        return;
    m_txtRibbon->setFont(KTViewStyle::systemFont(0.36 * m_ribbonImageView->height()));
    const double iconHeight = m_rows[0].icon->height();
    for (const RowViews &row : m_rows)
        row.title->setFont(KTViewStyle::systemFont(0.5 * iconHeight, true));
    KTButtonCustom::setTitle(m_confirmBtn, KTLocalizedString(QStringLiteral("OK")),
                             KTViewStyle::systemFont(0.4 * m_confirmBtn->height()), kOkTitle);
    KTButtonCustom::setTitle(m_retestBtn, KTLocalizedString(QStringLiteral("DETECT_TESTING")),
                             KTViewStyle::systemFont(0.4 * m_retestBtn->height()), Qt::white);
    for (KTRoundedButton *repair : {m_repairMicrophoneBtn.data(), m_repairCameraBtn.data()})
        KTButtonCustom::setUnderLineTitle(repair, KTLocalizedString(QStringLiteral("TO_OPEN")),
                                          KTViewStyle::systemFont(0.75 * repair->height()), kHint);
    // The hints share the repair titles' size, 0.75 of a repair button's height (12 px at a 16 px
    // button), so all failure texts match.
    const QFont hintFont = KTViewStyle::systemFont(0.75 * m_repairCameraBtn->height());
    m_txtSpeakerInfo->setFont(hintFont);
    m_txtNetworkInfo->setFont(hintFont);
}

void KTDetectViewController::retestDetect()
{
    // m_retestBtn is null until layoutViews has run, so an earlier call does nothing. During a run
    // the call is ignored, which keeps the rows the run has already shown.
    if (!m_retestBtn || m_run->isRunning())
        return;
    resetRows();
    m_run->start();
}

void KTDetectViewController::resetRows()
{
    m_retestBtn->setEnabled(false);
    for (int i = 0; i < KTDetectRun::kRowCount; ++i) {
        RowViews &row = m_rows[i];
        // Spinners are shown standing still; each starts turning only when rowStarted reaches its
        // row.
        row.spinner->stopAnimation();
        row.spinner->show();
        row.mark->hide();
        row.failure->hide();
        row.icon->setImageName(QString::fromLatin1(kRowLooks[i].name) + QStringLiteral("_Gray"));
    }
}

void KTDetectViewController::rowStarted(Row row)
{
    if (m_rows[int(row)].spinner)
        m_rows[int(row)].spinner->startAnimation();
}

void KTDetectViewController::rowFinished(Row row, bool passed)
{
    RowViews &views = m_rows[int(row)];
    if (!views.mark)
        return;
    // A failed row shows the cross mark and its hint or repair button; a passed row hides that
    // view again.
    views.mark->setImageName(passed ? QStringLiteral("Work_SerialRight") : QStringLiteral("Work_SerialWrong"));
    views.failure->setVisible(!passed);
    views.mark->show();
    views.spinner->hide();
    views.spinner->stopAnimation();
    views.icon->setImageName(QString::fromLatin1(kRowLooks[int(row)].name));
}

void KTDetectViewController::openMicrophonePermissionsSetting()
{
    KTCaptureSettings::open(KTCaptureAccess::Pane::Microphone);
}

void KTDetectViewController::openCameraPermissionsSetting()
{
    KTCaptureSettings::open(KTCaptureAccess::Pane::Camera);
}

void KTDetectViewController::e__back()
{
    KTBaseNavigationController *nav = navigationController();
    // When this screen is not on top of the navigation stack, back and OK do nothing, which keeps
    // them from popping another screen.
    if (!nav || nav->topViewController() != this)
        return;
    // Nothing of a run still going on reaches the screen once it is leaving.
    m_run->cancel();
    nav->popViewController();
}

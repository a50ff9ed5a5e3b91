/*
 * Gives the viewers a shared frame and back behaviour. layoutFrame paints the content dark and
 * builds a title bar holding the back button and the material name. viewDidAppear warns whenever
 * the network is unreachable. e__back pops the viewer and then calls tellDelegateAfterBack.
 * tearDownScreen sets m_leaving, and after that e__back does nothing.
 */
#include "KTPreviewViewerController.h"
#include "KTPreviewIcon.h"

#include "platform/KTPlacement.h"
#include "platform/KTReachability.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTImage.h"
#include "shell/KTToast.h"

#include <QLabel>
#include <QTcpSocket>
#include <algorithm>

namespace {
const QColor kViewerBackground(91, 90, 98);
}

void KTPreviewViewerController::layoutFrame(const QString &name, int barHeight, const QColor &barColor, int backTop,
                                            bool placeBar)
{
    QWidget *content = contentView();
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, kViewerBackground);
    content->setPalette(pal);

    m_titleContainerView = new QWidget(content);
    m_titleContainerView->setObjectName(QStringLiteral("titleContainerView"));
    // WA_StyledBackground lets the style sheet's background paint on a plain QWidget. HexArgb
    // keeps the bar colour's transparency.
    m_titleContainerView->setAttribute(Qt::WA_StyledBackground);
    m_titleContainerView->setStyleSheet(QStringLiteral("#titleContainerView { background-color: %1; }")
                                            .arg(barColor.name(QColor::HexArgb)));
    // When placeBar is false the bar stays unplaced, for the caller to position.
    if (placeBar)
        KTPlacement::place(m_titleContainerView, KTRule().left(0).top(0).widthOf(1.0).height(barHeight));

    m_backButton = new KTButton(m_titleContainerView);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setFlat(true);
    m_backButton->setImage(KTPreviewIcon(QStringLiteral("icon_back_white"), QSize(10, 20)));
    m_backButton->setCursor(Qt::PointingHandCursor);
    KTPlacement::place(m_backButton, KTRule().left(0, 28).top(0, backTop).width(10).height(20));
    connect(m_backButton, &QPushButton::clicked, this, &KTPreviewViewerController::e__back);

    m_nameTextField = new QLabel(name, m_titleContainerView);
    m_nameTextField->setObjectName(QStringLiteral("nameTextField"));
    QFont font = m_nameTextField->font();
    font.setPixelSize(15);
    m_nameTextField->setFont(font);
    m_nameTextField->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_nameTextField->setTextFormat(Qt::PlainText);
    // The label's rule holds a guarded pointer, so if the back button is gone it falls back to
    // fixed values.
    QPointer<KTButton> back = m_backButton;
    KTPlacement::place(m_nameTextField, [back](const QSize &bar, const QWidget *label) {
        const QSize hint = label->sizeHint();
        // Example: a button at x 28 and 10 wide ends at 37, so the name starts at 52, the same as
        // the fallback. The width is the size hint cut to leave 8 pixels at the bar's right, and
        // never less than zero.
        const int left = back ? back->geometry().right() + 1 + 14 : 52;
        const int centreY = back ? back->geometry().center().y() : bar.height() / 2;
        return QRect(left, centreY - hint.height() / 2, std::max(0, std::min(hint.width(), bar.width() - left - 8)),
                     hint.height());
    });
}

void KTPreviewViewerController::viewDidAppear()
{
    KTBaseViewController::viewDidAppear();
    // Checked on every appearance, so coming back to a viewer warns again.
    if (!KTReachability::sharedInstance().isReachable())
        KTToast::show(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
}

void KTPreviewViewerController::e__back()
{
    KTBaseNavigationController *nav = navigationController();
    // A press while leaving, or on a viewer with no navigation controller, does nothing.
    if (m_leaving || !nav)
        return;
    // The delegate is told only after the pop has been asked for.
    nav->popViewController();
    tellDelegateAfterBack();
}

void KTPreviewViewerController::tearDownScreen()
{
    // Marks the viewer as leaving, which e__back checks.
    m_leaving = true;
}

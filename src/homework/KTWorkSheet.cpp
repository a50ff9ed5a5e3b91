/*
 * Shows a sheet through the current window's root screen and paints its dimmed backdrop, with a
 * full-size button beneath the card each subclass adds.
 */
#include "KTWorkSheet.h"

#include "platform/KTPlacement.h"
#include "shell/KTCurrentWindow.h"
#include "shell/views/KTClearButton.h"

void KTWorkSheet::show()
{
    KTBaseViewController *presenter = KTCurrentWindow::contentViewController();
    if (!presenter) {
        // With no screen to present on, the sheet removes itself rather than lingering unshown.
        deleteLater();
        return;
    }
    presenter->presentViewController(this);
}

void KTWorkSheet::dismiss()
{
    if (KTBaseViewController *presenter = presentingViewController())
        presenter->dismissViewController(this);
}

void KTWorkSheet::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    // Black at alpha 102; autoFillBackground makes the palette's Window colour paint.
    pal.setColor(QPalette::Window, QColor(0, 0, 0, int(0.4 * 255)));
    content->setPalette(pal);
    m_backdropButton = new KTClearButton(content);
    m_backdropButton->setObjectName(QStringLiteral("KTWorkSheetBackdrop"));
    KTPlacement::place(m_backdropButton, KTPlacement::fill());
    m_backdropButton->show();
}

/*
 * Builds the web page screen: the base frame, then a title bar showing the name, then a container
 * and a web view that both fill the area below the 60-pixel title. The page starts loading at
 * once, or a toast appears when no web view could be made. Going back asks a delegate, if one is
 * set, to refresh.
 */
#include "KTPreviewH5ViewController.h"

#include "platform/KTPlacement.h"

#include "shell/views/KTWebView.h"
#include "shell/KTBundle.h"
#include "shell/KTToast.h"

KTPreviewH5ViewController::KTPreviewH5ViewController(const QUrl &url, const QString &name)
    : m_url(url), m_name(name)
{
}

void KTPreviewH5ViewController::layoutViews()
{
    KTPreviewViewerController::layoutViews();
    layoutFrame(m_name, 60, QColor(51, 54, 63), 28);
    QWidget *content = contentView();
    m_h5ContainerView = new QWidget(content);
    m_h5ContainerView->setObjectName(QStringLiteral("h5ContainerView"));
    // Full width below the title: content of 800×600 gives (0, 60, 800, 540).
    auto area = [](const QSize &c) { return QRect(0, 60, c.width(), c.height() - 60); };
    KTPlacement::place(m_h5ContainerView, area);

    // The first web view made loads the web engine.
    m_webView = KTWebView::create(content);
    if (!m_webView) {
        KTToast::show(KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED")));
        return;
    }
    m_webView->setObjectName(QStringLiteral("webView"));
    KTPlacement::place(m_webView, area);
    KTWebView::load(m_webView, m_url);
}

void KTPreviewH5ViewController::tellDelegateAfterBack()
{
    if (auto *d = m_delegate.get())
        d->H5ViewBackRefresh();
}

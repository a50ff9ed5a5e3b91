/*
 * Builds the overlay's content once, on its first layout: a white background, then either a web
 * view loading the address or a centred failure message, then a circular red badge holding a flat
 * close button. Clicking the button only posts the close notification; nothing here removes the
 * view. The notification name is a function-local static, so every caller gets the same string.
 */
#include "KTHTMLView.h"

#include "platform/KTNotificationCenter.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"
#include "shell/views/KTWebView.h"

#include <QLabel>
#include <QPushButton>

const QString &KTHTMLView::closeNotification()
{
    static const QString name = QStringLiteral("kNotification_closeHTML");
    return name;
}

bool KTHTMLView::isLoadableAddress(const QUrl &url)
{
    // An address without a host, such as a relative path, is refused before its scheme is looked
    // at. The scheme comparison ignores case, so "HTTPS" passes.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

KTHTMLView::KTHTMLView(const QUrl &url)
    : m_url(url)
{
}

QWidget *KTHTMLView::badge() const
{
    return m_badge;
}

void KTHTMLView::layoutViews()
{
    // The base layout runs on every call. The children below are made only once because m_built is
    // set before them, so later layouts reuse them and their placements.
    KTBaseView::layoutViews();
    if (m_built)
        return;
    m_built = true;
    QWidget *content = contentView();
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);

    if (isLoadableAddress(m_url))
        m_webView = KTWebView::create(content);
    if (m_webView) {
        m_webView->setObjectName(QStringLiteral("webView"));
        KTPlacement::place(m_webView, KTPlacement::fill());
        KTWebView::load(m_webView, m_url);
        m_webView->show();
    } else {
        m_messageLabel = new QLabel(KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED")), content);
        m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
        m_messageLabel->setAlignment(Qt::AlignCenter);
        m_messageLabel->setFont(KTViewStyle::systemFont(16));
        KTViewStyle::setTextColor(m_messageLabel, QColor(51, 51, 51));
        KTPlacement::place(m_messageLabel, KTPlacement::fill());
        m_messageLabel->show();
    }

    m_badge = new KTRoundedView(QColor(255, 59, 48), content);
    m_badge->setObjectName(QStringLiteral("closeBadge"));
    m_badge->setCircular(true);
    // The badge is 20 by 20, 20 px from the top and 20 px in from the right edge. For a content
    // width of 800 its rectangle is (760, 20, 20, 20).
    KTPlacement::place(m_badge, [](const QSize &c) { return QRect(c.width() - 20 - 20, 20, 20, 20); });
    m_closeButton = new QPushButton(QStringLiteral("X"), m_badge);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setFlat(true);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: white; }"));
    KTPlacement::place(m_closeButton, KTPlacement::fill());
    connect(m_closeButton, &QPushButton::clicked, this, &KTHTMLView::closeHTMLView);
    m_closeButton->show();
    m_badge->show();
    // The page is a native surface of the web engine: the badge must stay its upper sibling.
    m_badge->raise();
}

void KTHTMLView::closeHTMLView()
{
    // The notification is posted with its name alone, so listeners cannot tell which overlay sent
    // it.
    KTNotificationCenter::defaultCenter().post(closeNotification());
}

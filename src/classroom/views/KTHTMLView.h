#pragma once

#include "shell/KTBaseView.h"

#include <QPointer>
#include <QUrl>

class QLabel;
class QPushButton;
class KTRoundedView;

// A web page laid over the whole class screen, with a small red close badge ("X") in its top
// right corner that posts "kNotification_closeHTML"; the classroom removes the overlay. The
// address comes from the signalling server, so only http and https pages are loaded; any
// other address shows a short message instead. The web engine is loaded with the first page.
// Make it with KTBaseView::create<KTHTMLView>(url).
class KTHTMLView : public KTBaseView {
    Q_OBJECT
public:
    static const QString &closeNotification();
    // Whether the overlay loads this address.
    static bool isLoadableAddress(const QUrl &url);

    // initWithUrl:
    explicit KTHTMLView(const QUrl &url);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }

    // The web view (a QWebEngineView), null for a refused address or without a web engine.
    QWidget *webView() const { return m_webView; }
    QPushButton *closeButton() const { return m_closeButton; }
    QWidget *badge() const;

    void closeHTMLView();

protected:
    void layoutViews() override;

private:
    QUrl m_url;
    bool m_built = false;
    QPointer<QWidget> m_webView;
    QPointer<QLabel> m_messageLabel;
    QPointer<KTRoundedView> m_badge;
    QPointer<QPushButton> m_closeButton;
};

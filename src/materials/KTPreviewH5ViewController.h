#pragma once

#include "KTPreviewViewerController.h"
#include "platform/KTWeakDelegate.h"

#include <QUrl>


class KTPreviewH5ViewControllerDelegate : public KTDelegate {
public:
    virtual void H5ViewBackRefresh() = 0;
};

// Shows one web page below the title bar. The web engine starts with the first page shown,
// not with the client.
class KTPreviewH5ViewController : public KTPreviewViewerController {
    Q_OBJECT
public:
    QUrl url() const { return m_url; }
    QString name() const { return m_name; }
    void setDelegate(KTPreviewH5ViewControllerDelegate *delegate) { m_delegate = delegate; }

    QWidget *h5ContainerView() const { return m_h5ContainerView; }
    // The web view (a QWebEngineView), null until the screen is first shown or when the web
    // engine cannot be loaded.
    QWidget *webView() const { return m_webView; }

protected:
    friend class KTBaseViewController;
    KTPreviewH5ViewController(const QUrl &url, const QString &name);
    void layoutViews() override;
    void tellDelegateAfterBack() override;

private:
    QUrl m_url;
    QString m_name;
    KTWeakDelegate<KTPreviewH5ViewControllerDelegate> m_delegate;
    QPointer<QWidget> m_h5ContainerView;
    QPointer<QWidget> m_webView;
};

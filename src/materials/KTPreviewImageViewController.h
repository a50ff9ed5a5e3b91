#pragma once

#include "KTPreviewViewerController.h"
#include "platform/KTWeakDelegate.h"

#include <QImage>
#include <QUrl>
#include <memory>

class QTemporaryDir;

class KTPreviewImageViewControllerDelegate : public KTDelegate {
public:
    virtual void IMGViewBackRefresh() = 0;
};

// Shows one picture, a local file or a remote one (fetched first), centred and scaled down to
// fit when it is larger than the area. Set `delegate` and `name` before the push.
class KTPreviewImageViewController : public KTPreviewViewerController {
    Q_OBJECT
public:
    QUrl url() const { return m_url; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    void setDelegate(KTPreviewImageViewControllerDelegate *delegate) { m_delegate = delegate; }

    QWidget *imageContainerView() const { return m_imageContainerView; }
    // The picture as read, null until it is there or when it could not be read.
    QImage image() const { return m_image; }
    // Where the picture is drawn inside imageContainerView.
    QRect imageRect() const;

signals:
    void imageLoaded(bool ok);

protected:
    friend class KTBaseViewController;
    explicit KTPreviewImageViewController(const QUrl &url);
    ~KTPreviewImageViewController() override;
    void layoutViews() override;
    void tellDelegateAfterBack() override;

private:
    void show(const QString &localPath);

    QUrl m_url;
    QString m_name;
    KTWeakDelegate<KTPreviewImageViewControllerDelegate> m_delegate;
    QPointer<QWidget> m_imageContainerView;
    QImage m_image;
    std::unique_ptr<QTemporaryDir> m_fetched;
};

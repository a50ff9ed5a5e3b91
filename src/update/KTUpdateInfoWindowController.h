#pragma once

#include "shell/KTBaseWindowController.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class KTUpdateInfoWindow;
class KTUpdateInfoViewController;

// The launch's update offer window: a KTUpdateInfoWindow holding the offer screen, both
// made at once from the offer's version name, notes, update type and package address.
class KTUpdateInfoWindowController : public KTBaseWindowController {
    Q_OBJECT
public:
    KTUpdateInfoWindowController(const QString &version, const QString &des, int type, const QUrl &url,
                                 QObject *parent = nullptr);
    ~KTUpdateInfoWindowController() override;

    // Makes the application delegate open this offer and KTUpdateWindowController's download.
    static void registerAsUpdateWindows();

    KTUpdateInfoWindow *updateInfoWindow() const { return m_updateInfoWindow; }
    KTUpdateInfoViewController *updateinfoVC() const;

    QString version() const { return m_version; }
    QString des() const { return m_des; }
    int type() const { return m_type; }
    QUrl url() const { return m_url; }

    KTBaseWindow *window() const override;
    KTBaseViewController *contentViewController() const override;

private:
    QString m_version;
    QString m_des;
    int m_type;
    QUrl m_url;
    QPointer<KTUpdateInfoViewController> m_updateinfoVC;
    KTUpdateInfoWindow *m_updateInfoWindow = nullptr;
};

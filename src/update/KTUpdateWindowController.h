#pragma once

#include "shell/KTBaseWindowController.h"

#include <QPointer>
#include <QUrl>

class KTUpdateInfoWindow;
class KTUpdateViewController;

// The launch's update download window: a KTUpdateInfoWindow holding the download screen,
// both made at once from the package address and the update type. Making it builds the
// card, and the first attempt starts 0.5 s later.
class KTUpdateWindowController : public KTBaseWindowController {
    Q_OBJECT
public:
    KTUpdateWindowController(const QUrl &url, int type, QObject *parent = nullptr);
    ~KTUpdateWindowController() override;

    QUrl url() const { return m_url; }
    int type() const { return m_type; }
    KTUpdateInfoWindow *updateWindow() const { return m_updateWindow; }
    KTUpdateViewController *updateVC() const;

    KTBaseWindow *window() const override;
    KTBaseViewController *contentViewController() const override;

private:
    QUrl m_url;
    int m_type;
    QPointer<KTUpdateViewController> m_updateVC;
    KTUpdateInfoWindow *m_updateWindow = nullptr;
};

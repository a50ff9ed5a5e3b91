#pragma once

#include "KTBaseWindowController.h"

#include <QPointer>

class KTEntranceWindow;
class KTEntranceViewController;

// Makes and owns the entrance window and its screen stack. The close button hides the
// window; it can be shown again.
class KTEntranceWindowController : public KTBaseWindowController {
    Q_OBJECT
public:
    explicit KTEntranceWindowController(QObject *parent = nullptr);
    ~KTEntranceWindowController() override;

    KTEntranceWindow *entranceWindow() const { return m_entranceWindow; }
    KTEntranceViewController *entranceViewController() const;

    KTBaseWindow *window() const override;
    KTBaseViewController *contentViewController() const override;

private:
    KTEntranceWindow *m_entranceWindow = nullptr;
    QPointer<KTEntranceViewController> m_entranceViewController;
};

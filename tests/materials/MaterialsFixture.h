#pragma once

#include "FakeSchool.h"
#include "HvTest.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

// The user's Downloads folder of a test program: a folder of its own, named in the
// user-dirs.dirs of the isolated config folder, where the desktop looks it up.
inline QString useTestDownloadsFolder()
{
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/../Downloads");
    QDir().mkpath(folder);
    const QString clean = QDir(folder).canonicalPath();
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly | QIODevice::Truncate))
        dirs.write("XDG_DOWNLOAD_DIR=\"" + clean.toUtf8() + "\"\n");
    return clean;
}

// Names of the entries of a folder, hidden ones included.
inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Answers every connection with a 200 that announces more bytes than it sends, then closes.
class CutOffServer : public QTcpServer {
public:
    CutOffServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 5000\r\n\r\n"
                                  "%PDF-1.4 only the start");
                    socket->flush();
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
};

#include "shell/KTCurrentWindow.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"

#include <QLabel>

// A shown main window whose stack the tests push screens onto.
struct MainWindowHost {
    std::unique_ptr<KTMainWindowController> window;

    bool start()
    {
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<KTBaseViewController>(); });
        window = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(window.get());
        window->showWindow();
        window->mainWindow()->resize(1200, 800);
        return QTest::qWaitForWindowExposed(window->mainWindow());
    }

    void stop()
    {
        KTCurrentWindow::setCurrentWindowController(nullptr);
        window.reset();
        KTMainViewController::setRootFactory({});
    }

    KTBaseNavigationController *stack() const { return window->mainViewController(); }
    KTBaseViewController *top() const { return stack()->topViewController(); }
    int depth() const { return int(stack()->viewControllers().size()); }

    void push(KTBaseViewController *screen)
    {
        stack()->pushViewController(screen);
        QTRY_VERIFY(!stack()->isAnimating());
    }

    void popToRoot()
    {
        while (stack()->viewControllers().size() > 1) {
            stack()->popViewController();
            QTRY_VERIFY(!stack()->isAnimating());
        }
    }

    // Texts of the toasts on screen now.
    QStringList toasts() const
    {
        QStringList texts;
        for (QWidget *t : window->mainWindow()->findChildren<QWidget *>(QStringLiteral("KTToast"))) {
            if (auto *label = t->findChild<QLabel *>())
                texts << label->text();
        }
        return texts;
    }

    // The same, and they are removed.
    QStringList takeToasts() const
    {
        const QStringList texts = toasts();
        qDeleteAll(window->mainWindow()->findChildren<QWidget *>(QStringLiteral("KTToast")));
        return texts;
    }
};

/*
 * Drives the update download card end to end. KTUpdateDownload names the target file,
 * KTUpdateDownloadBaseViewController in its window and sheet hosts moves through Waiting,
 * Downloading and the end states, and signature checking decides what may be opened. A fake HTTP
 * server serves package bytes per file name from m_served. Testing hooks replace the desktop
 * opener and the terminator, so opening and quitting are only recorded, in m_opened and m_quits.
 * initTestCase builds the packages once; init gives every test a fresh download folder, server,
 * settings and SDK script, and cleanup undoes the global changes.
 */
#include "HttpServer.h"
#include "HvTest.h"
#include "SignedPackage.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTSettings.h"
#include "platform/KTTerminate.h"
#include "platform/KTWorkspace.h"
#include "shell/AppDelegate.h"
#include "shell/AppMenu.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindowController.h"
#include "shell/views/KTRoundedButton.h"
#include "update/KTPresentUpdateViewController.h"
#include "update/KTUpdateDownload.h"
#include "update/KTUpdateInfoWindow.h"
#include "update/KTUpdateProgressIndicator.h"
#include "update/KTUpdateViewController.h"
#include "update/KTUpdateWindowController.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <XYLinkSDK/XYLinkSDKScript.h>
#include <memory>

using fake::HttpRequest;
using fake::HttpResponse;
using State = KTUpdateDownloadBaseViewController::State;

namespace {

// What the download server answers for one file name.
struct Served {
    // Body sent for the name, with its status; delayMs holds the answer back, and hangUp is passed
    // to the server's response, which the "connection dropped" row uses.
    QByteArray bytes;
    int status = 200;
    int delayMs = 0;
    bool hangUp = false;
};

} // namespace

// The update download: its file name, its card, and every state of an attempt, against a
// real HTTP server, real packages signed with a throw-away key and the real debsig-verify.
class TestUpdateDownload : public QObject {
    Q_OBJECT
    fake::SignedPackage m_signer;
    // A second key whose policies and keyrings are never configured, so packages it signs must be
    // refused.
    fake::SignedPackage m_stranger;
    // m_good is signed by m_signer, m_unsigned comes from the same signer without a signature,
    // m_foreign is signed by m_stranger, and m_altered is m_good with one byte changed.
    QByteArray m_good;
    QByteArray m_unsigned;
    QByteArray m_foreign;
    QByteArray m_altered;

    // Rebuilt in init, so each test starts with an empty download folder.
    std::unique_ptr<QTemporaryDir> m_downloads;
    std::unique_ptr<fake::HttpServer> m_server;
    // Keyed by the file name captured from the request path; init clears it.
    QHash<QString, Served> m_served;
    // Every URL the opener hook was asked to open, in order.
    QList<QUrl> m_opened;
    bool m_openerTakesIt = true; // false: no program on this desktop opens the package
    // Times the terminator hook ran in place of quitting.
    int m_quits = 0;
    std::unique_ptr<AppMenu> m_menu;

    QUrl packageUrl(const QString &name) const
    {
        return QUrl(m_server->baseUrl().toString() + QStringLiteral("/packages/") + name);
    }
    QString downloaded(const QString &name) const { return m_downloads->filePath(name); }
    // Counts every request under /packages/, whether or not the name was served.
    int packageRequests() const { return int(m_server->requestsTo(QStringLiteral("/packages/.*")).size()); }
    // Lists *.part files in the download folder, hidden ones included; every test that checks them
    // expects none.
    QStringList leftovers() const
    {
        return QDir(m_downloads->path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    }
    // A missing or unreadable file reads as empty, so the comparison fails instead of the helper.
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed QVERIFY here returns only from this helper; the failure is recorded, but the
    // calling test goes on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A download window of `type` for `name`, shown.
    std::unique_ptr<KTUpdateWindowController> window(const QString &name, int type = 2)
    {
        // The type reaches the controller unchanged; the cancel tests show 1 quitting (mandatory)
        // and 2 starting the no-update flow (optional).
        auto controller = std::make_unique<KTUpdateWindowController>(packageUrl(name), type);
        controller->showWindow();
        return controller;
    }

    // The card in one of its two hosts: its own window (of update `type`), or a sheet over the
    // main window.
    struct Host {
        // The sheet flag sets one of main and win. vc is a QPointer, so a sheet card that
        // dismisses itself reads as null.
        std::unique_ptr<KTMainWindowController> main;
        std::unique_ptr<KTUpdateWindowController> win;
        QPointer<KTUpdateDownloadBaseViewController> vc;
    };
    Host host(bool sheet, const QString &name, int type = 2)
    {
        Host h;
        if (sheet) {
            h.main = std::make_unique<KTMainWindowController>();
            // The sheet attaches to the current window controller, so that is set before the
            // present controller is created; cleanup clears it.
            KTCurrentWindow::setCurrentWindowController(h.main.get());
            h.main->showWindow();
            // This path takes no type; rows for the sheet pass 0.
            auto *present = KTBaseViewController::create<KTPresentUpdateViewController>(packageUrl(name));
            present->show();
            h.vc = present;
        } else {
            h.win = window(name, type);
            h.vc = h.win->updateVC();
        }
        return h;
    }

private slots:
    void initTestCase()
    {
        // Recording SDK calls lets cancelWhileDownloading count initWithSettings.
        XYLinkSDKScript::setRecording(true);
        QString error;
        QVERIFY2(m_signer.create(&error), qPrintable(error));
        QVERIFY2(m_stranger.create(&error), qPrintable(error));
        // The same version each time; the flag is true for the signed packages and false for
        // m_unsigned.
        m_good = m_signer.package(QStringLiteral("1.1.0"), true, &error);
        QVERIFY2(!m_good.isEmpty(), qPrintable(error));
        m_unsigned = m_signer.package(QStringLiteral("1.1.0"), false, &error);
        QVERIFY2(!m_unsigned.isEmpty(), qPrintable(error));
        m_foreign = m_stranger.package(QStringLiteral("1.1.0"), true, &error);
        QVERIFY2(!m_foreign.isEmpty(), qPrintable(error));
        // One byte inside the data member changed after signing.
        m_altered = m_good;
        // XOR with a non-zero value always changes the byte, so the content no longer matches its
        // signature.
        m_altered[m_altered.size() / 2] = char(m_altered[m_altered.size() / 2] ^ 0x5a);

        // From here on no real program opens anything. The hook records the URL and answers with
        // m_openerTakesIt; openerDecidesTheHandOver removes it for one test and puts it back.
        KTWorkspace::setOpenerForTesting([this](const QUrl &url) {
            m_opened << url;
            return m_openerTakesIt;
        });
        // A quit only counts, so the test process survives a finished update.
        KTTerminate::setTerminatorForTesting([this] { ++m_quits; });
        // Its shortcuts reach every window shown from now on.
        m_menu = std::make_unique<AppMenu>();
    }

    void cleanupTestCase()
    {
        // The menu goes first, then the hooks are cleared.
        m_menu.reset();
        KTWorkspace::setOpenerForTesting({});
        KTTerminate::setTerminatorForTesting({});
    }

    void init()
    {
        // Downloads land in a folder of this test's own (the desktop's user-dirs file).
        m_downloads = std::make_unique<QTemporaryDir>();
        // KTUpdateDownload takes the download folder from this file under XDG_CONFIG_HOME.
        // Truncate replaces what an earlier test wrote, and the comparison below confirms the new
        // folder was picked up.
        QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + m_downloads->path().toUtf8() + "\"\n");
        dirs.close();
        QCOMPARE(KTUpdateDownload::downloadsFolder(), m_downloads->path());

        m_served.clear();
        m_server = std::make_unique<fake::HttpServer>();
        QVERIFY(m_server->listen());
        m_server->route("GET", QStringLiteral("/packages/(.+)"), [this](const HttpRequest &req) {
            // The captured group is the name after /packages/; names not in m_served get a
            // plain-text 404.
            const QString name = req.match.captured(1);
            if (!m_served.contains(name))
                return HttpResponse::bytes("not found\n", "text/plain", 404);
            // Read at request time, so a test can change the entry between attempts, as
            // failedTransferThenRetry does.
            const Served s = m_served.value(name);
            HttpResponse r = HttpResponse::bytes(s.bytes, "application/vnd.debian.binary-package", s.status);
            r.delayMs = s.delayMs;
            r.hangUp = s.hangUp;
            return r;
        });

        KTSettings &settings = KTSettings::sharedInstance();
        settings.resetToDefaults();
        settings.restBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        // Only m_signer's policies and keyrings are configured, which is why m_stranger's packages
        // fail verification.
        settings.debsigPoliciesDir = m_signer.policiesDir();
        settings.debsigKeyringsDir = m_signer.keyringsDir();
        // 0 leaves the built-in stall time-out in force; brokenTransfers shortens it for itself.
        KTUpdateDownload::setStallTimeoutForTesting(0);
        m_opened.clear();
        m_openerTakesIt = true;
        m_quits = 0;
        // A start-up continued by Cancel stays at the SDK's start: these tests are about the card.
        XYLinkSDKScript::reset();
        XYLinkSDKScript::setStartOutcome(XYLinkSDKScript::Outcome::NeverReport);
    }

    void cleanup()
    {
        // goodPackageIsOpenedAndQuits lowers the gateway's reply limit; restoring it here keeps an
        // early exit there from affecting later tests.
        KTNetworkGateway::sharedInstance().setReplyLimit(KTNetworkGateway::defaultReplyLimit);
        KTCurrentWindow::setCurrentWindowController(nullptr);
        m_server.reset();
        KTUpdateDownload::setStallTimeoutForTesting(0);
    }

    void targetFileName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "http://h.example/p/harborvale_1.1.0_amd64.deb" << "harborvale_1.1.0_amd64.deb";
        QTest::newRow("query dropped") << "http://h.example/p/a.deb?token=1/2&x=y" << "a.deb";
        QTest::newRow("trailing slash") << "http://h.example/p/a.deb/" << "a.deb";
        QTest::newRow("encoded space") << "http://h.example/p/Harbor%20Vale.deb" << "Harbor Vale.deb";
        QTest::newRow("decoded space") << "http://h.example/p/Harbor Vale.deb" << "Harbor Vale.deb";
        // Decoded separators and leading dots are removed, so "../../.bashrc" comes down to
        // "bashrc", a plain name in the download folder.
        QTest::newRow("encoded slashes") << "http://h.example/p/..%2F..%2F.bashrc" << "bashrc";
        QTest::newRow("backslashes") << "http://h.example/p/..%5C..%5Cevil.deb" << "evil.deb";
        // When nothing usable remains (only dots, no path, only a query, or no URL at all), the
        // fallback name is used.
        QTest::newRow("dot dot") << "http://h.example/p/.." << KTUpdateDownload::fallbackFileName();
        QTest::newRow("hidden") << "http://h.example/p/.profile" << "profile";
        // Leading dashes are dropped, so the name cannot start like a command-line option.
        QTest::newRow("option-like") << "http://h.example/p/--help.deb" << "help.deb";
        // Control characters, NUL included, are dropped from the name.
        QTest::newRow("control characters") << "http://h.example/p/a%0Ab%00c.deb" << "abc.deb";
        QTest::newRow("no path") << "http://h.example" << KTUpdateDownload::fallbackFileName();
        QTest::newRow("root") << "http://h.example/?file=x.deb" << KTUpdateDownload::fallbackFileName();
        QTest::newRow("empty") << "" << KTUpdateDownload::fallbackFileName();
        // 196 "a" plus ".deb" is exactly 200 bytes: the cut shortens the stem and keeps the
        // extension.
        QTest::newRow("long") << "http://h.example/" + QString(300, QLatin1Char('a')) + ".deb"
                              << QString(196, QLatin1Char('a')) + ".deb";
        // Names are cut to 200 bytes of UTF-8 between whole characters, keeping the extension.
        const QString ke(QChar(0x8BFE)); // three bytes
        const QString cap = QString::fromUtf8("\xF0\x9F\x8E\x93"); // four bytes, two UTF-16 units
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(ke.repeated(100) + QStringLiteral(".deb")));
        // 65 three-byte characters are 195 bytes, and with ".deb" 199; a 66th would make 202, over
        // 200.
        QTest::newRow("long Chinese") << "http://h.example/p/" + encoded << ke.repeated(65) + ".deb";
        QTest::newRow("long Chinese, decoded") << "http://h.example/p/" + ke.repeated(100) + ".deb"
                                               << ke.repeated(65) + ".deb";
        // Without an extension, 66 characters make 198 bytes; a 67th would make 201.
        QTest::newRow("long Chinese, no extension") << "http://h.example/p/" + ke.repeated(100) << ke.repeated(66);
        // "a", 64 characters and ".deb" make 197 bytes; a four-byte emoji would bring it to 201,
        // so none is kept, and no half of its surrogate pair is left.
        QTest::newRow("emoji at the cut") << "http://h.example/p/a" + ke.repeated(64) + cap.repeated(3) + ".deb"
                                          << "a" + ke.repeated(64) + ".deb";
        // 189 + 2 + 4 bytes leave room for one four-byte emoji (199 bytes), but not a second
        // (203).
        QTest::newRow("emoji that fit") << "http://h.example/p/" + ke.repeated(63) + "ab" + cap.repeated(3) + ".deb"
                                        << ke.repeated(63) + "ab" + cap + ".deb";
    }

    void targetFileName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        const QString got = KTUpdateDownload::targetFileName(QUrl(url));
        QCOMPARE(got, name);
        // Whole characters only: a name with half an emoji does not come back from UTF-8.
        QCOMPARE(QString::fromUtf8(got.toUtf8()), got);
    }

    void progressTextAndBar()
    {
        // The percentage is rounded to a whole number: 0.4 shows 0% and 99.6 shows 100%, inside
        // full-width parentheses.
        QCOMPARE(KTUpdateDownloadBaseViewController::progressText(0.4),
                 KTLocalizedString(QStringLiteral("DOWNLOADING")) + QStringLiteral("（0%）"));
        QCOMPARE(KTUpdateDownloadBaseViewController::progressText(99.6),
                 KTLocalizedString(QStringLiteral("DOWNLOADING")) + QStringLiteral("（100%）"));
        KTUpdateProgressIndicator bar;
        bar.resize(306, 9);
        // The fill is value/100 of the 306-pixel bar, rounded down: 50 gives 153, and 99.9 gives
        // 305.69, so 305; only 100 fills all 306.
        const QList<QPair<double, int>> fills = {{0, 0}, {50, 153}, {99.9, 305}, {100, 306}};
        for (const auto &[value, width] : fills) {
            bar.setDoubleValue(value);
            QCOMPARE(bar.fillWidth(), width);
        }
    }

    void cardLayout()
    {
        m_served.insert(QStringLiteral("a.deb"), {m_good, 200, 0, false});
        // The package comes only when let go: the card is looked at as it waits or downloads.
        m_server->holdRequestsTo(QStringLiteral("/packages/a\\.deb"));
        auto letGo = qScopeGuard([this] { m_server->releaseHeld(); });
        auto controller = window(QStringLiteral("a.deb"));
        KTUpdateViewController *vc = controller->updateVC();
        KTUpdateInfoWindow *w = controller->updateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->size(), QSize(360, 306));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(vc->containerView()->geometry(), QRect(0, 0, 360, 306));
        QCOMPARE(vc->topView()->geometry(), QRect(0, 0, 360, 150));
        QCOMPARE(vc->bottomView()->geometry(), QRect(0, 150, 360, 156));
        QCOMPARE(vc->logoView()->geometry(), QRect(140, 35, 80, 80));
        QCOMPARE(vc->lineLongView()->geometry(), QRect(17, 104, 53, 6));
        QCOMPARE(vc->lineShortView()->geometry(), QRect(26, 115, 36, 6));
        // While the download runs, Cancel is centred alone: 132 + 96/2 = 180, half of 360.
        QCOMPARE(vc->btnCancel()->geometry(), QRect(132, 96, 96, 36));
        QCOMPARE(vc->indicatorView()->geometry(), QRect(27, 44, 306, 9));
        QCOMPARE(vc->progressIndicator()->geometry(), QRect(27, 44, 306, 9));
        QCOMPARE(vc->txtValue()->geometry().topLeft(), QPoint(27, 64));
        QCOMPARE(vc->txtValue()->text(), KTLocalizedString(QStringLiteral("DOWNLOADING")));
        QVERIFY(vc->txtErr()->isHidden());
        QTRY_COMPARE(vc->btnCancel()->text(), KTLocalizedString(QStringLiteral("DOWNLOAD_CANCEL")));
        QCOMPARE(vc->btnCancel()->font().pixelSize(), 14);
        QCOMPARE(vc->btnCancel()->cornerRadius(), 18.0);
        QCOMPARE(vc->progressIndicator()->cornerRadius(), 4.5);
        QCOMPARE(vc->btnReDownload()->text(), KTLocalizedString(QStringLiteral("DOWNLOAD_AGAIN")));
        // Neither the window manager's close nor Close Window (Ctrl+W) closes it.
        QCloseEvent byWindowManager;
        // A close event sent straight to the window handle stands for the window manager's close,
        // and it comes back ignored.
        QGuiApplication::sendEvent(w->windowHandle(), &byWindowManager);
        QVERIFY(!byWindowManager.isAccepted());
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Ctrl+W reaches the window through m_menu's shortcuts, yet the window stays visible.
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(w->isVisible());
        // Whether its start delay has passed by now or not, nothing was cancelled.
        QVERIFY(vc->state() == State::Waiting || vc->state() == State::Downloading);
        // Quitting closes every window as QWindow::close() does, and that goes through.
        QVERIFY(w->windowHandle()->close());
        QVERIFY(!w->isVisible());
        // Cancelling ends the held attempt before the test returns.
        vc->cancelUpdate();
    }

    // The whole road: waiting, downloading with progress, verified, in place, opened, quit.
    void goodPackageIsOpenedAndQuits_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("window") << false;
        QTest::newRow("sheet") << true;
    }

    void goodPackageIsOpenedAndQuits()
    {
        QFETCH(bool, sheet);
        const QByteArray big = m_good;
        // A package goes to disk as it arrives: the bound of other replies does not apply.
        KTNetworkGateway::sharedInstance().setReplyLimit(256);
        // The package is larger than the 256-byte limit, so a download held to that limit could
        // not succeed.
        QVERIFY(big.size() > 256);
        const QString name = QStringLiteral("harborvale_1.1.0_all.deb");
        m_served.insert(name, {big, 200, 0, false});
        QElapsedTimer built;
        built.start();
        // Milliseconds from building the host to the first package request, -1 until one is seen.
        qint64 askedAfter = -1;
        QObject scope;
        // The local scope object is the connection's context, so the lambda, which refers to
        // locals by reference, is disconnected before they go.
        connect(m_server.get(), &fake::HttpServer::requestReceived, &scope, [&](const HttpRequest &r) {
            if (askedAfter < 0 && r.path.startsWith(QLatin1String("/packages/")))
                askedAfter = built.elapsed();
        });

        const Host shown = host(sheet, name);
        KTUpdateDownloadBaseViewController *vc = shown.vc;
        if (sheet) {
            // As a sheet, the card's view sits in the main window's content view and keeps the
            // card's size.
            QCOMPARE(vc->view()->parentWidget(), shown.main->mainViewController()->contentView());
            QCOMPARE(vc->containerView()->size(), QSize(360, 306));
        }
        // Just after showing, the card is waiting out its start delay.
        QCOMPARE(vc->state(), State::Waiting);
        // The first quit marks the end of the whole road; the other results are compared only
        // after it.
        QTRY_COMPARE(m_quits, 1);
        QCOMPARE(packageRequests(), 1);
        // The package was asked for only after the start delay (which Qt's coarse timer may
        // end up to 5 % early).
        const int delay = KTUpdateDownloadBaseViewController::kStartDelayMs;
        // Integer arithmetic: with a delay of d ms, the request must come at least d*95/100 ms
        // after the host was built.
        QVERIFY2(askedAfter >= delay * 95 / 100, qPrintable(QString::number(askedAfter)));
        QCOMPARE(vc->state(), State::Finished);
        // The opener is asked once, with the local file in the download folder, and that file
        // holds the served bytes.
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(downloaded(name))});
        QCOMPARE(fileBytes(downloaded(name)), big);
        QVERIFY(vc->txtValue()->text().endsWith(QStringLiteral("（100%）")));
        QCOMPARE(vc->progressIndicator()->fillWidth(), 306);
        QCOMPARE(leftovers(), QStringList());
        // The package request goes out without the REST headers.
        const HttpRequest req = m_server->requestsTo(QStringLiteral("/packages/.*")).first();
        QVERIFY(!req.hasHeader("Authorization"));
        QVERIFY(!req.hasHeader("X-Platform"));
    }

    // A verified package that no program on this desktop opens: quitting would leave nothing
    // to install, and a mandatory update would come back at every start (offer, download, quit).
    // The client stays, says where the package is, and Cancel goes on as ever.
    void packageNoProgramOpens_data()
    {
        QTest::addColumn<QString>("hostKind");
        QTest::addColumn<int>("type");
        QTest::newRow("window, mandatory") << "window" << 1;
        QTest::newRow("window, optional") << "window" << 2;
        QTest::newRow("sheet") << "sheet" << 0;
    }

    void packageNoProgramOpens()
    {
        QFETCH(QString, hostKind);
        QFETCH(int, type);
        m_openerTakesIt = false;
        const QString name = QStringLiteral("harborvale_1.1.0_all.deb");
        m_served.insert(name, {m_good, 200, 0, false});
        AppDelegate delegate;
        const Host shown = host(hostKind == QLatin1String("sheet"), name, type);
        QPointer<KTUpdateDownloadBaseViewController> vc = shown.vc;
        // When the opener declines, the card ends in NotOpened after asking it once, and the
        // client does not quit.
        QTRY_COMPARE(vc->state(), State::NotOpened);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(downloaded(name))});
        QCOMPARE(m_quits, 0);
        QCOMPARE(fileBytes(downloaded(name)), m_good);
        // Where the package is, in words the student can follow.
        QVERIFY(!vc->txtErr()->isHidden());
        QString text = vc->txtErr()->text();
        text.remove(QChar(0x200B)); // where a long path may wrap
        QCOMPARE(text, KTLocalizedString(QStringLiteral("UPDATE_OPEN_FAILED")).arg(downloaded(name)));
        // The message sits above the Cancel button and within the bar's 306-pixel width.
        QVERIFY(vc->txtErr()->geometry().bottom() < vc->btnCancel()->geometry().top());
        QVERIFY(vc->txtErr()->geometry().width() <= 306);
        QVERIFY(vc->progressIndicator()->isHidden());
        QVERIFY(vc->txtValue()->isHidden());
        QVERIFY(!vc->btnCancel()->isHidden());
        // A window host stays on screen in this state.
        if (shown.win)
            QVERIFY(shown.win->updateWindow()->isVisible());

        QTest::mouseClick(vc->btnCancel(), Qt::LeftButton);
        // Cancel then quits a mandatory update (type 1) and starts the no-update flow for an
        // optional one (2). A sheet (type 0) does neither, but removes its card, which the
        // QPointer then reads as null.
        QCOMPARE(m_quits, type == 1 ? 1 : 0);
        QCOMPARE(delegate.hasStartedNoUpdateFlow(), type == 2);
        if (!shown.win)
            QTRY_VERIFY(vc.isNull());
        // The package stays in the download folder after Cancel.
        QCOMPARE(fileBytes(downloaded(name)), m_good);
    }

    // The package is handed over by the desktop's opener, run as a program, and only its
    // verdict quits the client: a stand-in xdg-open first in PATH answers with each exit status
    // that xdg-open documents, stays open as it does on desktops where it waits for the
    // installer, or is missing.
    void openerDecidesTheHandOver_data()
    {
        QTest::addColumn<QString>("opener"); // the stand-in's script after its record of the call
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("0: handed over") << "exit 0" << true;
        QTest::newRow("1: a syntax error") << "exit 1" << false;
        QTest::newRow("2: no such file") << "exit 2" << false;
        QTest::newRow("3: no program for it") << "exit 3" << false;
        QTest::newRow("4: the program failed") << "exit 4" << false;
        // Killed by a signal, the opener gives no exit status, and the card treats that as not
        // handed over.
        QTest::newRow("killed") << "kill -KILL $$" << false;
        // "stay" keeps running past the 700 ms hand-over wait set below, and counts as handed
        // over.
        QTest::newRow("stays open with the installer") << "stay" << true;
        QTest::newRow("no opener") << "" << false;
    }

    void openerDecidesTheHandOver()
    {
        QFETCH(QString, opener);
        QFETCH(bool, handedOver);
        QTemporaryDir bin;
        const QString calls = bin.filePath(QStringLiteral("calls"));
        const QString release = bin.filePath(QStringLiteral("release"));
        const QString running = bin.filePath(QStringLiteral("running"));
        if (!opener.isEmpty()) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The script sets its own PATH, so the tools it runs come from the system folders and
            // not from the test's altered PATH.
            QByteArray body = "#!/bin/sh\nPATH=/usr/bin:/bin\n";
            // Each call appends its argument count and then each argument to calls, every item
            // followed by '|'.
            body += "printf '%s|' \"$#\" \"$@\" >> '" + QFile::encodeName(calls) + "'\n";
            // "stay" marks itself running, polls for the release file every 50 ms, then removes
            // the mark and exits 0.
            if (opener == QLatin1String("stay"))
                body += "touch '" + QFile::encodeName(running) + "'\nwhile [ ! -e '" + QFile::encodeName(release)
                    + "' ]; do sleep 0.05; done\nrm -f '" + QFile::encodeName(running) + "'\nexit 0\n";
            else
                body += opener.toUtf8() + "\n";
            script.write(body);
            script.close();
            // Owner read, write and execute, so the script can run as xdg-open.
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // Without a stand-in, no folder of PATH may hold a real one either.
        QByteArrayList folders{QFile::encodeName(bin.path())};
        for (const QByteArray &folder : path.split(':'))
            if (!opener.isEmpty() || !QFileInfo(QFile::decodeName(folder) + QStringLiteral("/xdg-open")).exists())
                folders << folder;
        qputenv("PATH", folders.join(':'));
        // With the recording hook gone, the opener program found in PATH runs, and the 700 ms
        // hand-over wait limits how long its verdict is waited for.
        KTWorkspace::setOpenerForTesting({});
        KTWorkspace::setHandOverWaitForTesting(700);
        // However the test ends, the guard puts back PATH, the wait and the recording hook. It
        // also creates the release file, so a "stay" script still polling can exit.
        auto restore = qScopeGuard([this, path, release] {
            qputenv("PATH", path);
            KTWorkspace::setHandOverWaitForTesting(0);
            KTWorkspace::setOpenerForTesting([this](const QUrl &url) {
                m_opened << url;
                return m_openerTakesIt;
            });
            QFile(release).open(QIODevice::WriteOnly);
        });

        // The space in the name shows whether the path reaches the opener as one argument.
        const QString name = QStringLiteral("Harbor Vale_1.1.0_all.deb");
        m_served.insert(name, {m_good, 200, 0, false});
        auto controller = window(name, 1);
        QPointer<KTUpdateViewController> vc = controller->updateVC();
        QTRY_VERIFY(vc->state() == State::Finished || vc->state() == State::NotOpened);
        // Exit 0 and an opener still running both count as handed over, and the client quits;
        // every other outcome ends in NotOpened with the message shown.
        QCOMPARE(vc->state(), handedOver ? State::Finished : State::NotOpened);
        QCOMPARE(m_quits, handedOver ? 1 : 0);
        QCOMPARE(!vc->txtErr()->isHidden(), !handedOver);
        QVERIFY(controller->updateWindow()->isVisible());
        if (!opener.isEmpty()) {
            // The path as one argument, with its space, not through a shell.
            QFile recorded(calls);
            QVERIFY(recorded.open(QIODevice::ReadOnly));
            // One call with one argument: "1|", then the full path, then '|'.
            QCOMPARE(QString::fromUtf8(recorded.readAll()), QStringLiteral("1|") + downloaded(name) + u'|');
        }
        if (opener == QLatin1String("stay")) {
            // The verdict came while the installer was still open, and it was left open.
            QVERIFY(QFile::exists(running));
            // Creating the release file lets the script finish, and its running mark then
            // disappears.
            QVERIFY(QFile(release).open(QIODevice::WriteOnly));
            QTRY_VERIFY(!QFile::exists(running));
        }
    }

    // Nothing without a valid signature is opened; the user's own file stays as it was.
    void refusedPackages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("unsigned") << "unsigned" << "harborvale.deb";
        // A debsig-verify found earlier in PATH would say "verified" to anything.
        QTest::newRow("unsigned, another debsig-verify first in PATH") << "unsigned, PATH" << "harborvale.deb";
        QTest::newRow("signed by another key") << "foreign" << "harborvale.deb";
        QTest::newRow("altered after signing") << "altered" << "harborvale.deb";
        QTest::newRow("not a package") << "good" << "harborvale.tar.gz";
    }

    void refusedPackages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QTemporaryDir impostorDir;
        const QString marker = impostorDir.filePath(QStringLiteral("impostor-ran"));
        const QByteArray path = qgetenv("PATH");
        auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });
        if (kind.endsWith(QLatin1String(", PATH"))) {
            // chop(6) removes ", PATH" and leaves "unsigned".
            kind.chop(6);
            QFile impostor(impostorDir.filePath(QStringLiteral("debsig-verify")));
            QVERIFY(impostor.open(QIODevice::WriteOnly));
            // The impostor always exits 0 and leaves a marker, so the check at the end shows
            // whether it ever ran.
            impostor.write("#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexit 0\n");
            impostor.close();
            QVERIFY(impostor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // The impostor's folder goes first in PATH.
            qputenv("PATH", QFile::encodeName(impostorDir.path()) + ':' + path);
        }
        const QByteArray bytes = kind == QLatin1String("unsigned") ? m_unsigned
            : kind == QLatin1String("foreign")                      ? m_foreign
            : kind == QLatin1String("altered")                      ? m_altered
                                                                    : m_good;
        m_served.insert(name, {bytes, 200, 0, false});
        // A file of the user's already has the target name, and a refusal must leave it byte for
        // byte.
        writeFile(downloaded(name), "the user's own file\n");

        auto controller = window(name);
        KTUpdateViewController *vc = controller->updateVC();
        // Every kind ends in Failed with the signature message, including good bytes served under
        // a .tar.gz name.
        QTRY_COMPARE(vc->state(), State::Failed);
        QCOMPARE(vc->txtErr()->text(), KTLocalizedString(QStringLiteral("UPDATE_SIGNATURE_INVALID")));
        QVERIFY(!vc->txtErr()->isHidden());
        QVERIFY(vc->progressIndicator()->isHidden());
        QVERIFY(vc->indicatorView()->isHidden());
        QVERIFY(vc->txtValue()->isHidden());
        // When failed, Cancel moves left to x 60 and Download again appears at x 204 in the bottom
        // view, both 96 wide.
        QCOMPARE(vc->btnCancel()->geometry(), QRect(60, 96, 96, 36));
        QCOMPARE(vc->btnReDownload()->parentWidget(), vc->bottomView());
        QVERIFY(!vc->btnReDownload()->isHidden());
        QCOMPARE(vc->btnReDownload()->geometry(), QRect(204, 96, 96, 36));
        // The verdict is in: nothing is left that could open the package or quit.
        QCOMPARE(m_opened, QList<QUrl>());
        QCOMPARE(m_quits, 0);
        QCOMPARE(fileBytes(downloaded(name)), QByteArray("the user's own file\n"));
        QCOMPARE(leftovers(), QStringList());
        // No marker, so verification never ran the debsig-verify found first in PATH.
        QVERIFY(!QFile::exists(marker));
    }

    void failedTransferThenRetry()
    {
        const QString name = QStringLiteral("retry.deb");
        // A 500 answer fails the transfer, and no file is created under the name.
        m_served.insert(name, {"server trouble", 500, 0, false});
        auto controller = window(name);
        KTUpdateViewController *vc = controller->updateVC();
        QTRY_COMPARE(vc->state(), State::Failed);
        QCOMPARE(vc->txtErr()->text(), KTLocalizedString(QStringLiteral("DOWNLOAD_ERROR")));
        QVERIFY(!QFile::exists(downloaded(name)));

        // The served entry is changed before the retry: good bytes held 300 ms, so Downloading can
        // be checked right after the click.
        m_served.insert(name, {m_good, 200, 300, false});
        QTest::mouseClick(vc->btnReDownload(), Qt::LeftButton);
        // The retry starts at once, with no start delay; the error is hidden and the bar is back
        // at 0.
        QCOMPARE(vc->state(), State::Downloading);
        QVERIFY(vc->btnReDownload()->isHidden());
        QVERIFY(vc->txtErr()->isHidden());
        QVERIFY(!vc->progressIndicator()->isHidden());
        QCOMPARE(vc->progressIndicator()->doubleValue(), 0.0);
        QCOMPARE(vc->txtValue()->text(), KTLocalizedString(QStringLiteral("DOWNLOADING")));
        QCOMPARE(vc->btnCancel()->geometry(), QRect(132, 96, 96, 36));
        QTRY_COMPARE(m_quits, 1);
        // The failed request plus the retry.
        QCOMPARE(packageRequests(), 2);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(fileBytes(downloaded(name)), m_good);
    }

    void brokenTransfers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("not found") << 404 << 0 << false;
        QTest::newRow("connection dropped") << 200 << 0 << true;
        QTest::newRow("stalled") << 200 << 5000 << false;
    }

    void brokenTransfers()
    {
        QFETCH(int, status);
        QFETCH(int, delayMs);
        QFETCH(bool, hangUp);
        // A 400 ms stall time-out lets the row that stalls for 5000 ms fail well within the 4000
        // ms wait.
        KTUpdateDownload::setStallTimeoutForTesting(400);
        const QString name = QStringLiteral("broken.deb");
        m_served.insert(name, {m_good, status, delayMs, hangUp});
        // A file already at the target name must survive every broken transfer.
        writeFile(downloaded(name), "kept\n");
        auto controller = window(name);
        QTRY_COMPARE_WITH_TIMEOUT(controller->updateVC()->state(), State::Failed, 4000);
        QCOMPARE(controller->updateVC()->txtErr()->text(), KTLocalizedString(QStringLiteral("DOWNLOAD_ERROR")));
        QCOMPARE(fileBytes(downloaded(name)), QByteArray("kept\n"));
        QCOMPARE(leftovers(), QStringList());
        QCOMPARE(m_opened, QList<QUrl>());
    }

    // A folder of that name is left in place; nothing is opened.
    void folderOfTheSameNameStays()
    {
        const QString name = QStringLiteral("folder.deb");
        m_served.insert(name, {m_good, 200, 0, false});
        // A folder that holds something takes the target name; the attempt fails and leaves the
        // folder as it was.
        QVERIFY(QDir().mkpath(downloaded(name) + QStringLiteral("/inside")));
        auto controller = window(name);
        QTRY_COMPARE(controller->updateVC()->state(), State::Failed);
        QVERIFY(QFileInfo(downloaded(name) + QStringLiteral("/inside")).isDir());
        QCOMPARE(m_opened, QList<QUrl>());
        QCOMPARE(leftovers(), QStringList());
    }

    // Cancel before the first attempt has started withdraws it.
    void cancelInTheFirstHalfSecond_data()
    {
        QTest::addColumn<QString>("hostKind");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("quits");
        QTest::newRow("window, optional") << "window" << 2 << 0;
        QTest::newRow("window, mandatory") << "window" << 1 << 1;
        QTest::newRow("sheet") << "sheet" << 0 << 0;
    }

    void cancelInTheFirstHalfSecond()
    {
        QFETCH(QString, hostKind);
        QFETCH(int, type);
        QFETCH(int, quits);
        const QString name = QStringLiteral("early.deb");
        m_served.insert(name, {m_good, 200, 0, false});
        AppDelegate delegate;

        const Host shown = host(hostKind == QLatin1String("sheet"), name, type);
        QPointer<KTUpdateDownloadBaseViewController> vc = shown.vc;
        QCOMPARE(vc->state(), State::Waiting); // still in the first half second
        QTest::mouseClick(vc->btnCancel(), Qt::LeftButton);
        // Past the moment the first attempt would have begun: none has.
        QVERIFY(hvtest::waitPastTimers(KTUpdateDownloadBaseViewController::kStartDelayMs));
        // A sheet card may already be gone, so the QPointer is checked before downloadTask.
        QVERIFY(vc.isNull() || !vc->downloadTask());
        QCOMPARE(packageRequests(), 0);
        QCOMPARE(m_opened, QList<QUrl>());
        // Of these hosts, only the mandatory window quits on Cancel.
        QCOMPARE(m_quits, quits);
        QVERIFY(!QFile::exists(downloaded(name)));
        if (hostKind == QLatin1String("sheet")) {
            // Dismissed: faded out, taken off the window and gone.
            QTRY_VERIFY(vc.isNull());
            QVERIFY(!delegate.hasStartedNoUpdateFlow());
        } else {
            QCOMPARE(vc->state(), State::Cancelled);
            QCOMPARE(delegate.hasStartedNoUpdateFlow(), type == 2);
        }
    }

    // Cancel while the package is on its way: nothing is written, opened or quit afterwards,
    // and a second press does not start the start-up twice.
    void cancelWhileDownloading()
    {
        const QString name = QStringLiteral("slow.deb");
        m_served.insert(name, {m_good, 200, 0, false});
        // The held request keeps the transfer in Downloading until the test releases it.
        m_server->holdRequestsTo(QStringLiteral("/packages/slow\\.deb"));
        AppDelegate delegate;
        auto controller = window(name, 2);
        KTUpdateViewController *vc = controller->updateVC();
        // Once the request has arrived, the start delay is over and the transfer is live.
        QTRY_COMPARE(packageRequests(), 1);
        QCOMPARE(vc->state(), State::Downloading);
        QVERIFY(vc->downloadTask());
        QCOMPARE(vc->txtValue()->text(), KTLocalizedString(QStringLiteral("DOWNLOADING")));
        QTest::mouseClick(vc->btnCancel(), Qt::LeftButton);
        // Cancel drops the transfer task at once, while its request is still held at the server.
        QVERIFY(!vc->downloadTask());
        QVERIFY(delegate.hasStartedNoUpdateFlow());
        // A second Cancel on the cancelled card must not start the SDK again, so initWithSettings
        // is recorded only once.
        QTest::mouseClick(vc->btnCancel(), Qt::LeftButton);
        QCOMPARE(XYLinkSDKScript::recordedCalls(QStringLiteral("initWithSettings")).size(), 1);
        // The late package has been sent, or dropped with the cancelled transfer.
        m_server->releaseHeld();
        // Waiting until the server has served everything gives any late bytes their chance to be
        // written before the checks below.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->allServed(), 5000);
        QCOMPARE(m_opened, QList<QUrl>());
        QCOMPARE(m_quits, 0);
        QVERIFY(!QFile::exists(downloaded(name)));
        QCOMPARE(leftovers(), QStringList());
        // The card stays as it was until the start-up replaces the window.
        QCOMPARE(vc->state(), State::Cancelled);
        QVERIFY(controller->updateWindow()->isVisible());
    }

    void cancelOfMandatoryQuitsInEveryState()
    {
        const QString name = QStringLiteral("mandatory.deb");
        // A 503 with an empty body fails the attempt, and Cancel from Failed still quits a
        // mandatory update.
        m_served.insert(name, {"", 503, 0, false});
        auto controller = window(name, 1);
        KTUpdateViewController *vc = controller->updateVC();
        QTRY_COMPARE(vc->state(), State::Failed);
        QTest::mouseClick(vc->btnCancel(), Qt::LeftButton);
        QCOMPARE(m_quits, 1);
        QCOMPARE(m_opened, QList<QUrl>());
    }

    void missingAddressFailsQuietly()
    {
        // The window is never shown; an empty address goes straight to Failed and opens nothing.
        auto controller = std::make_unique<KTUpdateWindowController>(QUrl(), 2);
        QTRY_COMPARE(controller->updateVC()->state(), State::Failed);
        QCOMPARE(m_opened, QList<QUrl>());
    }
};

HV_TEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"

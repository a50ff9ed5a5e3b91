/*
 * Tests the shared reachability checker and the mapping from network errors to error codes. A
 * probe asks the REST base address from settings. refresh starts a probe, and probeFinished
 * reports its answer. isReachable returns the cached answer and starts a new probe only once the
 * probe interval has passed. An override replaces any probed answer until it is cleared, and the
 * error mapping's result depends on it. init clears the override and resets the interval and
 * time-out before each test, since the checker is one shared instance.
 */
#include "HttpServer.h"
#include "HvTest.h"
#include "platform/KTError.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"

#include <QTcpServer>

class TestReachability : public QObject {
    Q_OBJECT

    static KTReachability &reach() { return KTReachability::sharedInstance(); }

    // Waits for the probe that is running (if any) to end.
    static void settle()
    {
        QTRY_VERIFY(!reach().isProbing());
    }

private slots:
    void init()
    {
        reach().setOverride(std::nullopt);
        reach().setProbeInterval(5000);
        reach().setProbeTimeout(3000);
    }

    void probe_data()
    {
        QTest::addColumn<QString>("target"); // "server", "refused" or an address
        QTest::addColumn<bool>("reachable");
        QTest::newRow("service answers") << "server" << true;
        // A refused connection still counts as reachable, because something on the host answered;
        // only a name that does not resolve gives unreachable.
        QTest::newRow("refused: the host is there") << "refused" << true;
        QTest::newRow("host name does not resolve") << "http://harborvale-test.invalid" << false;
    }

    void probe()
    {
        QFETCH(QString, target);
        QFETCH(bool, reachable);
        fake::HttpServer server;
        QVERIFY(server.listen());
        QUrl url(target);
        if (target == QLatin1String("server")) {
            url = server.baseUrl();
        } else if (target == QLatin1String("refused")) {
            // s is destroyed at the end of this block, so its port is closed again and a
            // connection to it is refused.
            QTcpServer s;
            s.listen(QHostAddress::LocalHost);
            url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(s.serverPort()));
        }
        // Letting an earlier probe end first keeps its answer from being counted against the new
        // address.
        settle();
        KTSettings::sharedInstance().restBaseUrl = url;
        // A short time-out keeps a probe of the unresolvable name well inside the 3000 ms wait.
        reach().setProbeTimeout(300);
        QSignalSpy finished(&reach(), &KTReachability::probeFinished);
        reach().refresh();
        QVERIFY(finished.wait(3000));
        // The signal's first argument carries the probe's answer, and isReachable then returns the
        // same answer.
        QCOMPARE(finished.at(0).at(0).toBool(), reachable);
        QCOMPARE(reach().isReachable(), reachable);
    }

    void cachedAnswerAndProbeInterval()
    {
        fake::HttpServer server;
        QVERIFY(server.listen());
        settle();
        KTSettings::sharedInstance().restBaseUrl = QUrl(QStringLiteral("http://harborvale-test.invalid"));
        QSignalSpy finished(&reach(), &KTReachability::probeFinished);
        QSignalSpy changed(&reach(), &KTReachability::reachabilityChanged);
        reach().refresh();
        QVERIFY(finished.wait(3000));
        QVERIFY(!reach().isReachable());

        // Within the interval the cached answer stands and no probe starts.
        KTSettings::sharedInstance().restBaseUrl = server.baseUrl();
        // The address now answers, but the 5000 ms interval set by init has not passed, so the old
        // false stands.
        QVERIFY(!reach().isReachable());
        QVERIFY(!reach().isProbing());

        // Once the interval has passed, asking answers from the cache and probes again.
        reach().setProbeInterval(0);
        // With the interval at 0, the call still returns the cached false but starts a probe,
        // whose answer then turns reachability true and emits the change.
        QVERIFY(!reach().isReachable());
        QVERIFY(reach().isProbing());
        QVERIFY(finished.wait(3000));
        QVERIFY(reach().isReachable());
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).toBool(), true);
    }

    void override()
    {
        settle();
        // With no address set, nothing is probed and only the override decides.
        KTSettings::sharedInstance().restBaseUrl = QUrl();
        QSignalSpy changed(&reach(), &KTReachability::reachabilityChanged);
        const bool before = reach().isReachable();
        reach().setOverride(!before);
        QCOMPARE(reach().isReachable(), !before);
        QVERIFY(!reach().isProbing());
        // Each change of the override emits one change signal; clearing the override restores the
        // earlier answer and emits again.
        QCOMPARE(changed.size(), 1);
        reach().setOverride(std::nullopt);
        QCOMPARE(reach().isReachable(), before);
        QCOMPARE(changed.size(), 2);
    }

    void errorMapping_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("cancelledByUs");
        QTest::addColumn<int>("code");
        using E = QNetworkReply;
        // While reachable, connection failures map to their own codes, but while offline they all
        // map to -1009. A cancel the caller made stays -999 either way, while a cancel it did not
        // make maps like a time-out. HTTP statuses map the same online or offline.
        QTest::newRow("host not found") << int(E::HostNotFoundError) << 0 << true << false << -1003;
        QTest::newRow("time-out") << int(E::TimeoutError) << 0 << true << false << -1001;
        QTest::newRow("transfer time-out") << int(E::OperationCanceledError) << 0 << true << false << -1001;
        QTest::newRow("cancelled by us") << int(E::OperationCanceledError) << 0 << true << true << -999;
        QTest::newRow("refused") << int(E::ConnectionRefusedError) << 0 << true << false << -1004;
        QTest::newRow("connection lost") << int(E::RemoteHostClosedError) << 0 << true << false << -1005;
        QTest::newRow("TLS") << int(E::SslHandshakeFailedError) << 0 << true << false << -1200;
        QTest::newRow("temporary network failure") << int(E::TemporaryNetworkFailureError) << 0 << true << false << -1009;
        QTest::newRow("HTTP 404") << int(E::ContentNotFoundError) << 404 << true << false << -1011;
        QTest::newRow("HTTP 500 while offline") << int(E::InternalServerError) << 500 << false << false << -1011;
        QTest::newRow("garbled reply") << int(E::ProtocolFailure) << 0 << true << false << -1011;
        QTest::newRow("other") << int(E::ProtocolUnknownError) << 0 << true << false << -1;
        QTest::newRow("refused while offline") << int(E::ConnectionRefusedError) << 0 << false << false << -1009;
        QTest::newRow("host not found while offline") << int(E::HostNotFoundError) << 0 << false << false << -1009;
        QTest::newRow("cancelled by us while offline") << int(E::OperationCanceledError) << 0 << false << true << -999;
    }

    void errorMapping()
    {
        QFETCH(int, error);
        QFETCH(int, httpStatus);
        QFETCH(bool, reachable);
        QFETCH(bool, cancelledByUs);
        QFETCH(int, code);
        // The override fixes the reachability the mapping reads, without any probe.
        reach().setOverride(reachable);
        const KTError e = KTError::fromNetworkError(QNetworkReply::NetworkError(error), httpStatus,
                                                    QStringLiteral("why"), cancelledByUs);
        QCOMPARE(e.code, code);
        // The description passes through unchanged.
        QCOMPARE(e.description, QStringLiteral("why"));
    }
};

HV_TEST_MAIN(TestReachability)
#include "tst_reachability.moc"

#include "FileScan.h"
#include "HvTest.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTKeychainBackend.h"
#include "platform/KTNotificationCenter.h"
#include "shell/KTNetAPIClient.h"

#include <QElapsedTimer>
#include <QSettings>

// A desktop without a Secret Service: the session bus address points at a socket nobody serves.
class TestCredentialStoreUnavailable : public QObject {
    Q_OBJECT
    int m_notes = 0;
    QObject m_observer;

private slots:
    void initTestCase()
    {
        KTNotificationCenter::defaultCenter().addObserver(&m_observer, kNotification_credentialStoreUnavailable,
                                                          [this](const KTNotification &) { ++m_notes; });
    }

    void failsFastAndSaysSoOnce()
    {
        KTCredentialStore &store = KTCredentialStore::sharedInstance();
        // The read gives up by itself, long before the store's own time-out of ten seconds.
        store.setBackend(std::make_unique<KTKeychainBackend>());
        store.setReadTimeout(KTCredentialStore::defaultReadTimeoutMs);
        QElapsedTimer timer;
        timer.start();
        store.loadToken();
        QTRY_VERIFY_WITH_TIMEOUT(!store.isReading(), 5000);
        QCOMPARE(store.token(), QString());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!store.isAvailable());
        // No keyring at all is not a keyring that could not be read.
        QVERIFY(!store.isTokenUnreadable());
        QCOMPARE(m_notes, 1);

        store.setToken(QStringLiteral("tok-offline-5c1d"));
        QCOMPARE(store.token(), QStringLiteral("tok-offline-5c1d"));
        KTNetAPIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        QCOMPARE(client.authorization(), QByteArray("tok-offline-5c1d"));
        store.removeToken();
        QVERIFY(store.token().isEmpty());
        QVERIFY(!store.hasPendingWrites());
        QCOMPARE(m_notes, 1);
    }

    void nothingWrittenToDisk()
    {
        KTCredentialStore &store = KTCredentialStore::sharedInstance();
        store.setToken(QStringLiteral("tok-offline-9e2b"));
        // Whatever the store tried to write has been tried.
        QVERIFY(store.waitForPendingWrites());
        QCOMPARE(hvtest::filesContaining("tok-offline-9e2b"), QStringList());
        // qtkeychain's plain-text fallback would live in the default QSettings file.
        QVERIFY(!QFile::exists(QSettings(QStringLiteral("harborvale")).fileName()));
    }
};

int main(int argc, char *argv[])
{
    hvtest::isolateEnvironment();
    const QByteArray deadSocket = qgetenv("XDG_RUNTIME_DIR") + "/no-bus-here";
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + deadSocket);
    QApplication app(argc, argv);
    TestCredentialStoreUnavailable tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_credentialstore_unavailable.moc"

#include "FileScan.h"
#include "HvTest.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTKeychainBackend.h"
#include "platform/KTMemoryCredentialBackend.h"
#include "platform/KTNotificationCenter.h"
#include "shell/KTNetAPIClient.h"

// The shared store against the Secret Service of the test services (service "harborvale").
class TestCredentialStore : public QObject {
    Q_OBJECT
    int m_unavailableNotes = 0;
    QObject m_observer;

    static QString readFresh()
    {
        // Its own store, so the answer comes from the keyring and not from a cache.
        KTCredentialStore fresh(std::make_unique<KTKeychainBackend>());
        return fresh.token();
    }

private slots:
    void initTestCase()
    {
        KTNotificationCenter::defaultCenter().addObserver(&m_observer, kNotification_credentialStoreUnavailable,
                                                          [this](const KTNotification &) { ++m_unavailableNotes; });
        QVERIFY(KTCredentialStore::sharedInstance().isAvailable());
    }

    void roundTrip()
    {
        KTCredentialStore &store = KTCredentialStore::sharedInstance();
        store.setToken(QStringLiteral("tok-round-trip"));
        QCOMPARE(store.token(), QStringLiteral("tok-round-trip")); // seen at once, before the write lands
        QVERIFY(store.waitForPendingWrites());
        QCOMPARE(readFresh(), QStringLiteral("tok-round-trip"));

        store.removeToken();
        QCOMPARE(store.token(), QString());
        QVERIFY(store.waitForPendingWrites());
        QCOMPARE(readFresh(), QString());
        // Removing what is not there is fine.
        store.removeToken();
        QVERIFY(store.waitForPendingWrites());
        QVERIFY(store.isAvailable());
    }

    void writesLandInOrder_data()
    {
        QTest::addColumn<QStringList>("operations"); // "-" removes, anything else sets
        QTest::addColumn<QString>("expected");
        QTest::newRow("remove after set wins") << QStringList{"a", "-"} << QString();
        QTest::newRow("set after remove wins") << QStringList{"-", "b"} << "b";
        QTest::newRow("last of many sets") << QStringList{"c1", "c2", "-", "c3", "c4"} << "c4";
        QTest::newRow("set, set, remove") << QStringList{"d1", "d2", "-"} << QString();
    }

    void writesLandInOrder()
    {
        QFETCH(QStringList, operations);
        QFETCH(QString, expected);
        KTCredentialStore &store = KTCredentialStore::sharedInstance();
        for (const QString &op : operations) {
            if (op == QLatin1String("-"))
                store.removeToken();
            else
                store.setToken(op);
        }
        QCOMPARE(store.token(), expected);
        QVERIFY(store.waitForPendingWrites());
        QCOMPARE(readFresh(), expected);
    }

    void readWaitsForTheKeyring()
    {
        {
            KTCredentialStore writer(std::make_unique<KTKeychainBackend>());
            writer.setToken(QStringLiteral("tok-from-elsewhere"));
            QVERIFY(writer.waitForPendingWrites());
        }
        // A store that has not read yet reads synchronously; so does a client made now.
        KTCredentialStore reader(std::make_unique<KTKeychainBackend>());
        QCOMPARE(reader.token(), QStringLiteral("tok-from-elsewhere"));
        KTCredentialStore::sharedInstance().setBackend(std::make_unique<KTKeychainBackend>());
        KTNetAPIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        QCOMPARE(client.authorization(), QByteArray("tok-from-elsewhere"));
    }

    void secretNeverOnDisk()
    {
        KTCredentialStore &store = KTCredentialStore::sharedInstance();
        store.setToken(QStringLiteral("tok-disk-check-7f3a"));
        QVERIFY(store.waitForPendingWrites());
        QCOMPARE(hvtest::filesContaining("tok-disk-check-7f3a"), QStringList());
        store.removeToken();
        QVERIFY(store.waitForPendingWrites());
    }

    void unavailableBackendKeepsTheTokenInMemory()
    {
        auto backend = std::make_unique<KTMemoryCredentialBackend>(false);
        KTMemoryCredentialBackend *raw = backend.get();
        KTCredentialStore store(std::move(backend));
        QCOMPARE(store.token(), QString());
        QVERIFY(!store.isAvailable());
        store.setToken(QStringLiteral("tok-memory"));
        QVERIFY(!store.hasPendingWrites());
        QCOMPARE(store.token(), QStringLiteral("tok-memory"));
        store.removeToken();
        store.setToken(QStringLiteral("tok-memory-2"));
        QCOMPARE(store.token(), QStringLiteral("tok-memory-2"));
        QCOMPARE(raw->reads, 1);
        QVERIFY(raw->values.isEmpty());
        QCOMPARE(m_unavailableNotes, 1);
    }

    void availableStoreNeverAnnouncesTrouble()
    {
        QCOMPARE(m_unavailableNotes, 1); // only the one from the test above
    }
};

HV_TEST_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"

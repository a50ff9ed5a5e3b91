#include "FileScan.h"
#include "HvTest.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTKeychainBackend.h"
#include "platform/KTMemoryCredentialBackend.h"
#include "platform/KTNotificationCenter.h"
#include "shell/KTNetAPIClient.h"

#include <QSignalSpy>

// The shared store against the Secret Service of the test services (service "harborvale").
class TestCredentialStore : public QObject {
    Q_OBJECT
    int m_unavailableNotes = 0;
    QObject m_observer;

    static QString readFresh()
    {
        // Its own store, so the answer comes from the keyring and not from a cache.
        KTCredentialStore fresh(std::make_unique<KTKeychainBackend>());
        fresh.loadToken();
        if (!QTest::qWaitFor([&fresh] { return !fresh.isReading(); }, 5000))
            return QStringLiteral("<no answer>");
        return fresh.token();
    }

private slots:
    void initTestCase()
    {
        KTNotificationCenter::defaultCenter().addObserver(&m_observer, kNotification_credentialStoreUnavailable,
                                                          [this](const KTNotification &) { ++m_unavailableNotes; });
        KTCredentialStore &store = KTCredentialStore::sharedInstance();
        store.loadToken();
        QTRY_VERIFY(!store.isReading());
        QVERIFY(store.isAvailable());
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

    // The read never blocks: the token is empty until the keyring answers, and whoever waits
    // for it is called once it has.
    void readDoesNotBlock()
    {
        {
            KTCredentialStore writer(std::make_unique<KTKeychainBackend>());
            writer.setToken(QStringLiteral("tok-from-elsewhere"));
            QVERIFY(writer.waitForPendingWrites());
        }
        KTCredentialStore reader(std::make_unique<KTKeychainBackend>());
        QStringList seen;
        reader.whenTokenLoaded(nullptr, [&] { seen << reader.token(); });
        auto *context = new QObject;
        reader.whenTokenLoaded(context, [&] { seen << "destroyed context"; });
        delete context;
        QVERIFY(reader.isReading());
        QCOMPARE(reader.token(), QString());
        QTRY_VERIFY(!reader.isReading());
        QCOMPARE(seen, QStringList{"tok-from-elsewhere"});
        // Known now: at once, without asking the keyring again.
        reader.whenTokenLoaded(nullptr, [&] { seen << "again"; });
        QCOMPARE(seen.size(), 2);

        KTCredentialStore::sharedInstance().setBackend(std::make_unique<KTKeychainBackend>());
        KTNetAPIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        QVERIFY(client.isWaitingForToken());
        QTRY_COMPARE(client.authorization(), QByteArray("tok-from-elsewhere"));
    }

    // A token set while the read is on its way is newer than what the read brings.
    void writeDuringTheReadWins()
    {
        auto backend = std::make_unique<KTMemoryCredentialBackend>();
        KTMemoryCredentialBackend *raw = backend.get();
        raw->values.insert(KTCredentialStore::itemName, QStringLiteral("tok-old"));
        raw->holdReads = true;
        KTCredentialStore store(std::move(backend));
        store.loadToken();
        store.setToken(QStringLiteral("tok-new"));
        raw->releaseReads();
        QVERIFY(!store.isReading());
        QCOMPARE(store.token(), QStringLiteral("tok-new"));
        QCOMPARE(raw->reads, 1);
    }

    // A keyring that is there but does not hand the token over (locked, its unlock declined,
    // or no answer in time) leaves the token unknown, not absent: nothing is removed, the
    // store stays in use, and its unlock prompt is not opened again by the next reader.
    void unreadableKeyring_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::addColumn<bool>("signInFirst"); // before the slow keyring's late answer
        QTest::newRow("locked") << false << false;
        QTest::newRow("no answer within the read time-out") << true << false;
        QTest::newRow("no answer in time, a sign-in before it") << true << true;
    }

    void unreadableKeyring()
    {
        QFETCH(bool, slow);
        QFETCH(bool, signInFirst);
        auto backend = std::make_unique<KTMemoryCredentialBackend>();
        KTMemoryCredentialBackend *raw = backend.get();
        raw->values.insert(KTCredentialStore::itemName, QStringLiteral("tok-locked-away"));
        raw->failReads = !slow;
        raw->holdReads = slow;
        KTCredentialStore store(std::move(backend));
        store.setReadTimeout(200);
        const int notesBefore = m_unavailableNotes;
        QStringList seen;
        store.whenTokenLoaded(nullptr, [&] { seen << QStringLiteral("loaded:") + store.token(); });
        QTRY_VERIFY(!store.isReading());
        QCOMPARE(seen, QStringList{"loaded:"});
        QVERIFY(store.isTokenUnreadable());
        QVERIFY(store.isAvailable());
        QCOMPARE(m_unavailableNotes, notesBefore); // no missing Secret Service to tell of
        // Asked again: answered at once, without a second read.
        store.whenTokenLoaded(nullptr, [&] { seen << QStringLiteral("again"); });
        store.loadToken();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(raw->reads, 1);
        QSignalSpy late(&store, &KTCredentialStore::tokenReadLate);
        if (!signInFirst) {
            // A slow keyring's late answer hands the token over after all, and writes nothing.
            raw->releaseReads();
            QCOMPARE(late.size(), slow ? 1 : 0);
            QCOMPARE(store.token(), slow ? QStringLiteral("tok-locked-away") : QString());
            QCOMPARE(store.isTokenUnreadable(), !slow);
            QVERIFY(!store.hasPendingWrites());
            QCOMPARE(raw->values.value(KTCredentialStore::itemName), QStringLiteral("tok-locked-away"));
            raw->releaseReads();
            QCOMPARE(late.size(), slow ? 1 : 0);
        }

        // A new sign-in's token is known, and written; what the keyring held before it is older.
        store.setToken(QStringLiteral("tok-after-sign-in"));
        QVERIFY(!store.isTokenUnreadable());
        raw->releaseReads();
        QCOMPARE(store.token(), QStringLiteral("tok-after-sign-in"));
        QCOMPARE(late.size(), slow && !signInFirst ? 1 : 0);
        QVERIFY(store.waitForPendingWrites());
        QCOMPARE(raw->values.value(KTCredentialStore::itemName), QStringLiteral("tok-after-sign-in"));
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
        store.loadToken();
        QTRY_VERIFY(!store.isReading());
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

/*
 * Checks the chat's screen-free rules and the address rule of the watching players, each as a
 * data-driven table or a short script. KTChatRules is called as plain static functions, so no
 * window or server is needed. The message limit is 45 UTF-16 units, and the counter text reads
 * that limit. Line counts come from a table width passed through wrapWidth and then lineCount.
 * Member search is a literal, case-sensitive substring filter. KTRoomMembers is keyed by id, and
 * KTWatchAddress::fromServerText accepts only http or https addresses that have a host.
 */
#include "HvTest.h"
#include "watching/KTChatRules.h"
#include "watching/KTWatchAddress.h"

// The chat's rules that need no screen, and the address rule of the watching players.
class TestChatRules : public QObject {
    Q_OBJECT
private slots:
    void messageLimitKeepsWholeCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("counter");
        const QString a44(44, QLatin1Char('a'));
        const QString a45(45, QLatin1Char('a'));
        // The emoji is a surrogate pair, so it costs two of the 45 units and is what the cut must
        // not split.
        const QString smile = QString::fromUtf8("😀"); // two UTF-16 units
        QTest::newRow("empty") << QString() << QString() << "0/45";
        QTest::newRow("44") << a44 << a44 << "44/45";
        QTest::newRow("45 stays") << a45 << a45 << "45/45";
        QTest::newRow("46 cut to 45") << a45 + QLatin1Char('b') << a45 << "45/45";
        QTest::newRow("pasted far over") << QString(200, QLatin1Char('x')) << QString(45, QLatin1Char('x')) << "45/45";
        // 43 letters plus the two-unit pair make exactly 45, so the whole text fits and the
        // counter reads 45/45.
        QTest::newRow("pair counts two") << QString(43, QLatin1Char('a')) + smile << QString(43, QLatin1Char('a')) + smile
                                         << "45/45";
        // 44 letters plus the pair make 46 units; keeping 45 would leave half the pair, so the
        // whole pair goes and only 44 units remain.
        QTest::newRow("pair across the cut goes whole") << a44 + smile << a44 << "44/45";
        QTest::newRow("pair after the cut") << a45 + smile << a45 << "45/45";
        // Spaces are not trimmed: three blanks stay three characters and count 3/45.
        QTest::newRow("blanks are text") << QStringLiteral("   ") << QStringLiteral("   ") << "3/45";
    }
    void messageLimitKeepsWholeCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, counter);
        const QString limited = KTChatRules::limitMessage(typed);
        QCOMPARE(limited, kept);
        // The counter is built from the limited text, so it can never read above 45.
        QCOMPARE(KTChatRules::counterText(limited), counter);
        // Whatever the row, the result never ends on a lone high surrogate, that is, on half a
        // character.
        QVERIFY(limited.isEmpty() || !limited.back().isHighSurrogate());
    }

    void chatRowLines_data()
    {
        QTest::addColumn<double>("tableWidth");
        QTest::addColumn<double>("textWidth");
        QTest::addColumn<int>("lines");
        QTest::newRow("over two lines") << 200.0 << 300.0 << 3;
        // At table width 200, a text 278 wide fills exactly two lines and adds no third, while 300
        // spills into a third.
        QTest::newRow("exactly two lines") << 200.0 << 278.0 << 2;
        QTest::newRow("short") << 200.0 << 20.0 << 1;
        // A table not yet laid out, or with a negative width, still yields one line.
        QTest::newRow("no width yet") << 0.0 << 300.0 << 1;
        QTest::newRow("negative width") << -10.0 << 300.0 << 1;
    }
    void chatRowLines()
    {
        QFETCH(double, tableWidth);
        QFETCH(double, textWidth);
        QFETCH(int, lines);
        QCOMPARE(KTChatRules::lineCount(textWidth, KTChatRules::wrapWidth(tableWidth)), lines);
    }

    void memberSearch_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("shown");
        const QStringList names{QStringLiteral("Anna"), QStringLiteral("Dan"), QStringLiteral("ANN")};
        // Only Dan contains lowercase "an"; Anna has "An" and ANN has "AN", so case decides the
        // match.
        QTest::newRow("case-sensitive") << "an" << names << QStringList{QStringLiteral("Dan")};
        QTest::newRow("empty shows all") << "" << names << names;
        QTest::newRow("nothing found") << "zz" << names << QStringList();
        // Matches come back in the order of the input list, not sorted.
        QTest::newRow("order kept") << "n" << names << QStringList{QStringLiteral("Anna"), QStringLiteral("Dan")};
        // ".*" is taken as the two characters themselves, so only the name containing them
        // matches.
        QTest::newRow("literal, not a pattern") << ".*" << QStringList{QStringLiteral("a.*b"), QStringLiteral("ab")}
                                                << QStringList{QStringLiteral("a.*b")};
    }
    void memberSearch()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, names);
        QFETCH(QStringList, shown);
        QCOMPARE(KTChatRules::createListWithSearchWord(word, names), shown);
    }

    // Members are told apart by id: one of two members of one name leaving leaves the other.
    void membersAreKeyedById()
    {
        KTRoomMembers members;
        QVERIFY(members.add(QStringLiteral("1"), QStringLiteral("Lin")));
        QVERIFY(members.add(QStringLiteral("2"), QStringLiteral("Lin")));
        QVERIFY(members.add(QStringLiteral("3"), QStringLiteral("Mei")));
        // Adding an id already present is refused and leaves the count at 3, even with the same
        // name.
        QVERIFY(!members.add(QStringLiteral("2"), QStringLiteral("Lin")));
        QCOMPARE(members.count(), 3);
        QVERIFY(members.remove(QStringLiteral("1")));
        // Removing id 1 leaves the other Lin (id 2) in place, and names stay in the order they
        // were added.
        QCOMPARE(members.names(), (QStringList{QStringLiteral("Lin"), QStringLiteral("Mei")}));
        // An unknown id reports false and changes nothing.
        QVERIFY(!members.remove(QStringLiteral("9")));
        QCOMPARE(members.count(), 2);
    }

    void serverAddressesAreWebAddressesOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("http") << "http://127.0.0.1:8080/live/1/playlist.m3u8" << "http://127.0.0.1:8080/live/1/playlist.m3u8";
        QTest::newRow("https") << "https://cdn.example.com/vod/1.mp4" << "https://cdn.example.com/vod/1.mp4";
        QTest::newRow("local path") << "/tmp/recording.mp4" << "";
        QTest::newRow("file address") << "file:///tmp/recording.mp4" << "";
        QTest::newRow("http-like scheme") << "httpx://example.com/a.mp4" << "";
        // The scheme is http but there is no host, so the text is rejected like a path.
        QTest::newRow("no host") << "http:///etc/passwd" << "";
        QTest::newRow("empty") << "" << "";
    }
    void serverAddressesAreWebAddressesOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        // A rejected text gives an empty address, which shows as an empty string.
        QCOMPARE(KTWatchAddress::fromServerText(text).toString(), address);
    }
};

HV_TEST_MAIN(TestChatRules)
#include "tst_chatrules.moc"

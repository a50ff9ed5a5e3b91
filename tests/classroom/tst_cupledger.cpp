/*
 * Tests KTCupLedger::award, which adds a cup count to the entries of a record list and reports
 * what a tile should show, keeping a side hash for players that cannot be matched to an account.
 * Helpers turn (id, number) pairs into KTCupRecordModel and KTUserListModel lists and turn a
 * record list back into pairs, so every case compares plain tables. award_data lists the list
 * before, the roster, the player and count, and the expected known flag, account, tile count and
 * list after. award makes one call per row with the student's own player id 70 and account 7.
 * twoStrangersKeepTheirOwnCounts makes repeated calls on one list and hash to check running totals
 * per unmatched player.
 */
#include "HvTest.h"
#include "classroom/KTCupLedger.h"

#include <limits>

namespace {

using Records = QList<std::shared_ptr<KTCupRecordModel>>;
using Members = QList<std::shared_ptr<KTUserListModel>>;

// Makes one record per pair and keeps their order, so an account listed twice stays as two
// separate entries, as the row with two entries of account 8 needs.
Records records(const QList<QPair<qint64, qint64>> &entries) // account id, cups
{
    Records out;
    for (const auto &e : entries) {
        auto r = std::make_shared<KTCupRecordModel>();
        r->setUserId(e.first);
        r->setCupCount(e.second);
        out.append(r);
    }
    return out;
}

// Each pair maps a player id (second) to the account id (first) that award looks it up by.
Members members(const QList<QPair<qint64, qint64>> &pairs) // account id, player id
{
    Members out;
    for (const auto &p : pairs) {
        auto m = std::make_shared<KTUserListModel>();
        m->setUserId(p.first);
        m->setPlayId(p.second);
        out.append(m);
    }
    return out;
}

// Keeps list order, so the comparison in award also checks where a new entry was appended.
QList<QPair<qint64, qint64>> entriesOf(const Records &list)
{
    QList<QPair<qint64, qint64>> out;
    for (const auto &r : list)
        out.append({r->userId(), r->cupCount()});
    return out;
}

using Entries = QList<QPair<qint64, qint64>>;

} // namespace

// The student is account 7 with player 70; classmates 8 (player 80) and 9 (player 90).
class TestCupLedger : public QObject {
    Q_OBJECT
private slots:
    void award_data()
    {
        QTest::addColumn<Entries>("before");
        QTest::addColumn<Entries>("roster"); // account, player
        QTest::addColumn<qint64>("player");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("known");
        QTest::addColumn<qint64>("account");
        QTest::addColumn<qint64>("tile");
        QTest::addColumn<Entries>("after");

        // Shared by most rows: the student 7/70 and classmates 8/80 and 9/90.
        const Entries roster{{7, 70}, {8, 80}, {9, 90}};
        // Player 80 maps to account 8 through the roster; 3 + 2 = 5 is written into the entry and
        // shown on the tile.
        QTest::newRow("2 more for a member holding 3")
            << Entries{{8, 3}} << roster << qint64(80) << qint64(2) << true << qint64(8) << qint64(5) << Entries{{8, 5}};
        // Account 9 has no entry yet, so one is appended after the existing entry with the count
        // 1.
        QTest::newRow("first cup makes an entry")
            << Entries{{8, 3}} << roster << qint64(90) << qint64(1) << true << qint64(9) << qint64(1)
            << Entries{{8, 3}, {9, 1}};
        // Every entry of account 8 gets the 2: 3 becomes 5 and 10 becomes 12, and the tile takes
        // 12 from the later entry.
        QTest::newRow("two entries of one account both grow, the last shows")
            << Entries{{8, 3}, {9, 1}, {8, 10}} << roster << qint64(80) << qint64(2) << true << qint64(8) << qint64(12)
            << Entries{{8, 5}, {9, 1}, {8, 12}};
        // Player 70 is the own player id passed to award, so it maps to account 7 and starts a new
        // entry in the empty list.
        QTest::newRow("own cup") << Entries{} << roster << qint64(70) << qint64(1) << true << qint64(7) << qint64(1)
                                 << Entries{{7, 1}};
        // The roster lacks 7/70, yet the own ids passed to award still match; 2 + 3 = 5.
        QTest::newRow("own cup before the member list knows the student")
            << Entries{{7, 2}} << Entries{{8, 80}} << qint64(70) << qint64(3) << true << qint64(7) << qint64(5)
            << Entries{{7, 5}};
        // A count of 0 leaves the entry at 3 and the tile shows that 3.
        QTest::newRow("missing count changes no number")
            << Entries{{8, 3}} << roster << qint64(80) << qint64(0) << true << qint64(8) << qint64(3) << Entries{{8, 3}};
        // Totals stop at the ends of their type instead of wrapping round.
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        constexpr qint64 least = std::numeric_limits<qint64>::min();
        // 3 + the qint64 maximum would overflow, so the total is held at the maximum.
        QTest::newRow("cups beyond the limit")
            << Entries{{8, 3}} << roster << qint64(80) << most << true << qint64(8) << most << Entries{{8, most}};
        // -3 plus the qint64 minimum is held at the minimum instead of wrapping to a large
        // positive number.
        QTest::newRow("cups taken beyond the limit")
            << Entries{{8, -3}} << roster << qint64(80) << least << true << qint64(8) << least << Entries{{8, least}};
        // A new entry takes the count as given, here the maximum itself.
        QTest::newRow("first cup beyond the limit")
            << Entries{} << roster << qint64(90) << most << true << qint64(9) << most << Entries{{9, most}};
        // Strangers are counted per player, never under one shared account 0.
        QTest::newRow("player not in the member list")
            << Entries{{0, 4}} << roster << qint64(55) << qint64(2) << false << qint64(0) << qint64(2)
            << Entries{{0, 4}};
    }
    void award()
    {
        QFETCH(Entries, before);
        QFETCH(Entries, roster);
        QFETCH(qint64, player);
        QFETCH(qint64, count);
        QFETCH(bool, known);
        QFETCH(qint64, account);
        QFETCH(qint64, tile);
        QFETCH(Entries, after);

        // A fresh list and an empty unmatched hash per row, so no row sees another row's totals.
        Records list = records(before);
        QHash<qint64, qint64> unmatched;
        // 70 and 7 are the student's own player and account ids.
        const KTCupLedger::Award a = KTCupLedger::award(list, unmatched, members(roster), 70, 7, player, count);
        QCOMPARE(a.known, known);
        QCOMPARE(a.userId, account);
        QCOMPARE(a.tileCount, tile);
        QCOMPARE(entriesOf(list), after);
        // Only an unmatched player gets a key in the hash, keyed by its player id; a matched
        // player must leave no key.
        QCOMPARE(unmatched.contains(player), !known);
    }

    void twoStrangersKeepTheirOwnCounts()
    {
        Records list;
        QHash<qint64, qint64> unmatched;
        const Members roster = members({{7, 70}});
        // Player 55 is not in the roster, so its total starts in the hash at 2.
        QCOMPARE(KTCupLedger::award(list, unmatched, roster, 70, 7, 55, 2).tileCount, 2);
        // Player 66 gets a separate total of 1, not added to 55's.
        QCOMPARE(KTCupLedger::award(list, unmatched, roster, 70, 7, 66, 1).tileCount, 1);
        // 55 again: 2 + 3 = 5.
        QCOMPARE(KTCupLedger::award(list, unmatched, roster, 70, 7, 55, 3).tileCount, 5);
        // A stranger's total stops at the top too, and stays there.
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        // 5 + maximum is held at the maximum.
        QCOMPARE(KTCupLedger::award(list, unmatched, roster, 70, 7, 55, most).tileCount, most);
        // Once at the maximum, adding 1 leaves it there.
        QCOMPARE(KTCupLedger::award(list, unmatched, roster, 70, 7, 55, 1).tileCount, most);
        // Unmatched players are counted only in the hash and never add entries to the record list.
        QVERIFY(list.isEmpty());
        // Without a player id of its own, the student is matched only through the member list.
        QVERIFY(!KTCupLedger::award(list, unmatched, {}, 0, 7, 0, 1).known);
    }
};

HV_TEST_MAIN(TestCupLedger)
#include "tst_cupledger.moc"

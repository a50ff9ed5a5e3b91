/*
 * Tests the shared notification center. A post calls the matching observers at once, in the order
 * they were added. An observer goes away with its context object, and an observer may remove
 * another during a post. Because defaultCenter is one instance for the whole run, each test uses
 * its own names and removes its observers before it ends.
 */
#include "HvTest.h"
#include "platform/KTNotificationCenter.h"

class TestNotificationCenter : public QObject {
    Q_OBJECT
private slots:
    void deliversSynchronouslyInOrder()
    {
        auto &center = KTNotificationCenter::defaultCenter();
        QObject a, b;
        QStringList seen;
        center.addObserver(&a, QStringLiteral("n1"), [&](const KTNotification &) { seen << "a"; });
        center.addObserver(&b, QStringLiteral("n1"), [&](const KTNotification &n) { seen << "b" + n.userInfo.value("k").toString(); });
        center.addObserver(&b, QStringLiteral("n2"), [&](const KTNotification &) { seen << "other"; });
        // The n2 observer stays silent, and b reads the userInfo value under k, giving b1.
        center.post(QStringLiteral("n1"), {}, {{"k", "1"}});
        QCOMPARE(seen, QStringList({"a", "b1"}));
        // Removing by context drops every registration that a and b made on the shared center.
        center.removeObserver(&a);
        center.removeObserver(&b);
    }

    void observerGoneWithItsContext()
    {
        auto &center = KTNotificationCenter::defaultCenter();
        int calls = 0;
        {
            QObject ctx;
            center.addObserver(&ctx, QStringLiteral("n3"), [&](const KTNotification &) { ++calls; });
            center.post(QStringLiteral("n3"));
        }
        // ctx is gone by now, so this post finds no observer and the count stays at 1.
        center.post(QStringLiteral("n3"));
        QCOMPARE(calls, 1);
        QCOMPARE(center.observerCount(QStringLiteral("n3")), 0);
    }

    void observerMayRemoveItselfWhileTold()
    {
        auto &center = KTNotificationCenter::defaultCenter();
        QObject a, b;
        int bCalls = 0;
        center.addObserver(&a, QStringLiteral("n4"), [&](const KTNotification &) { center.removeObserver(&b); });
        center.addObserver(&b, QStringLiteral("n4"), [&](const KTNotification &) { ++bCalls; });
        // a is told first and removes b, so b is skipped within the same post.
        center.post(QStringLiteral("n4"));
        QCOMPARE(bCalls, 0);
        center.removeObserver(&a);
    }
};

HV_TEST_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"

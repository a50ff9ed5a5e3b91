/*
 * Checks how KTUserModel is filled from JSON replies, both through KTJsonModel::fromJson and by
 * class name through KTBaseModel::modelWithDict, and how the shared instance copies another model.
 * The shared instance is one object for the whole run, so init clears it before each test.
 * copyFromModel leaves playerId as it was, which is why init resets that field separately.
 */
#include "HvTest.h"
#include "shell/KTUserModel.h"

#include <QJsonDocument>

// Lets the tests write JSON with single quotes. Every apostrophe becomes a double quote, so no
// value may contain one. Text that is not a JSON object yields an empty object.
static QJsonObject parse(const QString &json)
{
    return QJsonDocument::fromJson(QString(json).replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8()).object();
}

class TestUserModel : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        KTUserModel::sharedInstance().copyFromModel(nullptr);
        KTUserModel::sharedInstance().setPlayerId(0);
    }

    // Values may arrive as the other type. The string '1024' reads as the number 1024, and the
    // number 13800000000 reads as the text "13800000000". A missing email and a null address both
    // read as null strings, and player_id fills playerId.
    void readsAUserReplyWithoutEmail()
    {
        const auto user = KTJsonModel::fromJson<KTUserModel>(parse(
            "{'id': '1024', 'username': 'stu01', 'avatar': 'https://cdn.example/a.png', "
            "'nickname': 'Lin', 'mobile': 13800000000, 'age': '12', 'sex': 'F', "
            "'address': null, 'player_id': 77, 'extra': {'x': 1}}"));
        QCOMPARE(user.id(), 1024);
        QCOMPARE(user.username(), QStringLiteral("stu01"));
        QCOMPARE(user.avatar(), QStringLiteral("https://cdn.example/a.png"));
        QCOMPARE(user.nickname(), QStringLiteral("Lin"));
        QCOMPARE(user.mobile(), QStringLiteral("13800000000"));
        QCOMPARE(user.age(), 12);
        QCOMPARE(user.sex(), QStringLiteral("F"));
        QVERIFY(user.email().isNull());
        QVERIFY(user.address().isNull());
        QCOMPARE(user.playerId(), 77);
    }

    void copyKeepsPlayerId()
    {
        KTUserModel &shared = KTUserModel::sharedInstance();
        // Every call hands back the same object.
        QCOMPARE(&shared, &KTUserModel::sharedInstance());
        shared.setPlayerId(99);
        auto source = KTJsonModel::fromJson<KTUserModel>(parse(
            "{'id': 5, 'username': 'u', 'avatar': 'a', 'nickname': 'n', 'mobile': 'm', "
            "'email': 'e@x', 'age': 9, 'sex': 's', 'address': 'ad'}"));
        source.setPlayerId(1);
        shared.copyFromModel(&source);
        QCOMPARE(shared.id(), 5);
        QCOMPARE(shared.username(), QStringLiteral("u"));
        QCOMPARE(shared.avatar(), QStringLiteral("a"));
        QCOMPARE(shared.nickname(), QStringLiteral("n"));
        QCOMPARE(shared.mobile(), QStringLiteral("m"));
        QCOMPARE(shared.email(), QStringLiteral("e@x"));
        QCOMPARE(shared.age(), 9);
        QCOMPARE(shared.sex(), QStringLiteral("s"));
        QCOMPARE(shared.address(), QStringLiteral("ad"));
        // The source's playerId of 1 is not copied, so the 99 set above stays.
        QCOMPARE(shared.playerId(), 99);

        // A null source clears every other field to empty or zero.
        shared.copyFromModel(nullptr);
        QCOMPARE(shared.id(), 0);
        QVERIFY(shared.username().isEmpty());
        QVERIFY(shared.avatar().isEmpty());
        QVERIFY(shared.nickname().isEmpty());
        QVERIFY(shared.mobile().isEmpty());
        QVERIFY(shared.email().isEmpty());
        QCOMPARE(shared.age(), 0);
        QVERIFY(shared.sex().isEmpty());
        QVERIFY(shared.address().isEmpty());
        QCOMPARE(shared.playerId(), 99);
    }

    void fillsByName()
    {
        // The model is made from its class name. The camelCase key playerId fills the same field
        // that player_id fills above, and the string '7' reads as 7.
        auto model = KTBaseModel::modelWithDict(parse("{'id': '7', 'nickname': 'Mo', 'playerId': 3}"),
                                                QStringLiteral("KTUserModel"));
        auto *user = dynamic_cast<KTUserModel *>(model.get());
        QVERIFY(user);
        QCOMPARE(user->id(), 7);
        QCOMPARE(user->nickname(), QStringLiteral("Mo"));
        QCOMPARE(user->playerId(), 3);
        QVERIFY(user->email().isNull());

        // Containment is case-sensitive: `playerId` does not contain `id`.
        model = KTBaseModel::modelWithDict(parse("{'id': 8}"), QStringLiteral("KTUserModel"));
        user = dynamic_cast<KTUserModel *>(model.get());
        QVERIFY(user);
        QCOMPARE(user->id(), 8);
        QCOMPARE(user->playerId(), 0);
    }
};

HV_TEST_MAIN(TestUserModel)
#include "tst_usermodel.moc"

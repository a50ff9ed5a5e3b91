/*
 * Tests the one integer reader that server values pass through: its int, qint64 and unsigned
 * forms, the toInt and toInt64 helpers, the signal-value reader, and the record fill on an
 * existing record and by model name. Each row gives a JSON value and what every reader must
 * return. That is either an integer cut toward zero and saturated at the type's ends, or no
 * integer at all. TstNumbers is a record with a 64-bit, a 32-bit and a list field, filled by
 * property name.
 */
#include "HvTest.h"
#include "classroom/KTSignalValue.h"
#include "platform/KTJsonValue.h"
#include "shell/KTBaseModel.h"

#include <QJsonArray>
#include <QJsonObject>

#include <limits>
#include <optional>

// A record with the integer fields the client's records use.
class TstNumbers : public KTBaseModel {
    // The three properties let one JSON object exercise the 64-bit, 32-bit and list paths of the
    // record fill together.
    Q_GADGET
    KT_MODEL(TstNumbers)
    Q_PROPERTY(qint64 wide MEMBER wide)
    Q_PROPERTY(int narrow MEMBER narrow)
    Q_PROPERTY(QList<qint64> list MEMBER list)
public:
    qint64 wide = 0;
    int narrow = 0;
    QList<qint64> list;
};
// Registering under its own name lets modelWithDict build one from the text TstNumbers below.
KT_REGISTER_MODEL(TstNumbers)

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();

// What a field holds before a fill that reads nothing.
constexpr int kKept = 77;

} // namespace

// Every integer from a server (record fields, reply codes, class events) goes through one reader:
// numbers and texts of numbers alike, saturated at the ends of the target type, and anything
// else read as no number, without undefined behaviour.
class TestServerNumbers : public QObject {
    Q_OBJECT

private slots:
    void readers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("read"); // false: the value gives no integer
        QTest::addColumn<int>("asInt");
        QTest::addColumn<qint64>("asInt64");
        // row expects a reading, with the int result saturating where the qint64 one still fits;
        // none expects no reading, and 0 from the helpers that always return a number.
        const auto row = [](const char *name, const QJsonValue &value, int asInt, qint64 asInt64) {
            QTest::newRow(name) << value << true << asInt << asInt64;
        };
        const auto none = [](const char *name, const QJsonValue &value) {
            QTest::newRow(name) << value << false << 0 << qint64(0);
        };

        row("number", QJsonValue(10001), 10001, 10001);
        row("number with a zero fraction", QJsonValue(10001.0), 10001, 10001);
        row("text", QJsonValue("10001"), 10001, 10001);
        row("text with a zero fraction", QJsonValue("10001.0"), 10001, 10001);
        row("padded text", QJsonValue(" 7 "), 7, 7);
        row("text with a plus", QJsonValue("+5"), 5, 5);
        row("negative text", QJsonValue("-100"), -100, -100);
        // Fractions are cut toward zero: 30.9 gives 30, -30.9 gives -30, and the text -0.5 gives
        // 0.
        row("fraction cut toward zero", QJsonValue(30.9), 30, 30);
        row("negative fraction cut toward zero", QJsonValue(-30.9), -30, -30);
        row("text fraction", QJsonValue("12.9"), 12, 12);
        row("text under one", QJsonValue("-0.5"), 0, 0);
        // Text in exponent form reads as a number, and flags read as 1 and 0.
        row("text with an exponent", QJsonValue("1e3"), 1000, 1000);
        row("flag true", QJsonValue(true), 1, 1);
        row("flag false", QJsonValue(false), 0, 0);

        // Past the int range only the int result saturates: 1e10 gives kIntMax but exactly
        // 10000000000 as qint64.
        row("1e10", QJsonValue(1e10), kIntMax, 10000000000LL);
        row("-1e10", QJsonValue(-1e10), kIntMin, -10000000000LL);
        row("2147483648", QJsonValue(qint64(2147483648LL)), kIntMax, 2147483648LL);
        row("-2147483649 as text", QJsonValue("-2147483649"), kIntMin, -2147483649LL);
        row("id beyond 32 bits", QJsonValue(qint64(8000000101LL)), kIntMax, 8000000101LL);
        row("id beyond 32 bits as text", QJsonValue("8000000101"), kIntMax, 8000000101LL);
        // This value has no exact double, yet the qint64 result must keep it exactly, both as a
        // number and as text.
        row("beyond double precision", QJsonValue(qint64(9007199254740993LL)), kIntMax, 9007199254740993LL);
        row("beyond double precision as text", QJsonValue("9007199254740993"), kIntMax, 9007199254740993LL);
        row("largest", QJsonValue(kInt64Max), kIntMax, kInt64Max);
        row("largest as text", QJsonValue("9223372036854775807"), kIntMax, kInt64Max);
        row("smallest", QJsonValue(kInt64Min), kIntMin, kInt64Min);
        // One past the qint64 maximum, 20 digits, 1e30, the text 1e400 and infinity all saturate
        // at the qint64 ends rather than failing.
        row("one past the largest as text", QJsonValue("9223372036854775808"), kIntMax, kInt64Max);
        row("20 digits", QJsonValue("99999999999999999999"), kIntMax, kInt64Max);
        row("1e30", QJsonValue(1e30), kIntMax, kInt64Max);
        row("-1e30", QJsonValue(-1e30), kIntMin, kInt64Min);
        row("1e300", QJsonValue(1e300), kIntMax, kInt64Max);
        row("beyond double as text", QJsonValue("1e400"), kIntMax, kInt64Max);
        row("below double as text", QJsonValue("-1e400"), kIntMin, kInt64Min);
        row("infinity", QJsonValue(std::numeric_limits<double>::infinity()), kIntMax, kInt64Max);
        row("minus infinity", QJsonValue(-std::numeric_limits<double>::infinity()), kIntMin, kInt64Min);

        // NaN, texts naming NaN or infinity, trailing letters, hexadecimal, a decimal comma, empty
        // or blank text, null, missing, objects and arrays all give no integer.
        none("not a number", QJsonValue(std::numeric_limits<double>::quiet_NaN()));
        none("nan as text", QJsonValue("nan"));
        none("NaN as text", QJsonValue("NaN"));
        none("inf as text", QJsonValue("inf"));
        none("-inf as text", QJsonValue("-inf"));
        none("Infinity as text", QJsonValue("Infinity"));
        none("letters", QJsonValue("abc"));
        none("player id with a device mark", QJsonValue("77@DESK"));
        none("digits then letters", QJsonValue("12abc"));
        none("hexadecimal", QJsonValue("0x10"));
        none("decimal comma", QJsonValue("1,5"));
        none("empty text", QJsonValue(""));
        none("blank text", QJsonValue("   "));
        none("null", QJsonValue(QJsonValue::Null));
        none("missing", QJsonValue(QJsonValue::Undefined));
        none("object", QJsonValue(QJsonObject{{"id", 1}}));
        none("array", QJsonValue(QJsonArray{1}));
    }
    void readers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, read);
        QFETCH(int, asInt);
        QFETCH(qint64, asInt64);

        // The optional readers return nothing for those rows, while toInt and toInt64 fall back to
        // 0.
        QCOMPARE(KTJsonValue::readInteger<int>(value), read ? std::optional<int>(asInt) : std::nullopt);
        QCOMPARE(KTJsonValue::readInteger<qint64>(value), read ? std::optional<qint64>(asInt64) : std::nullopt);
        QCOMPARE(KTJsonValue::toInt(value), asInt);
        QCOMPARE(KTJsonValue::toInt64(value), asInt64);
        // The signal-value reader gives the same 64-bit results.
        QCOMPARE(KTSignalValue::toInt64(value), asInt64);

        // A record's field keeps what it held when the value gives no integer.
        TstNumbers record;
        record.wide = kKept;
        record.narrow = kKept;
        record.list = {kKept};
        // The same value feeds all three fields, and the list gets a 1 after it.
        const QJsonObject object{{"wide", value}, {"narrow", value}, {"list", QJsonArray{value, 1}}};
        record.fillFromJson(object);
        // A scalar field that reads nothing keeps kKept.
        QCOMPARE(record.wide, read ? asInt64 : qint64(kKept));
        QCOMPARE(record.narrow, read ? asInt : kKept);
        // An unreadable list element is dropped rather than kept or zeroed, leaving only the 1.
        const QList<qint64> list = read ? QList<qint64>{asInt64, 1} : QList<qint64>{1};
        QCOMPARE(record.list, list);

        // Filled by name, through the same conversion.
        const auto named = KTBaseModel::modelWithDict(object, QStringLiteral("TstNumbers"));
        const auto *byName = dynamic_cast<const TstNumbers *>(named.get());
        QVERIFY(byName);
        // A record made fresh by name starts at 0, so the none rows, whose asInt64 and asInt are
        // 0, expect 0 here.
        QCOMPARE(byName->wide, asInt64);
        QCOMPARE(byName->narrow, asInt);
    }

    // Unsigned fields stop at 0 from below and at their own top.
    void unsignedEnds_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<uint>("asUInt");
        QTest::addColumn<quint64>("asUInt64");
        // Negative values stop at 0; 4294967296 is past the uint top but fits quint64 exactly;
        // 1e30 saturates both; the text 42.0 reads as 42.
        QTest::newRow("negative") << QJsonValue(-1) << 0u << quint64(0);
        QTest::newRow("-1e30") << QJsonValue(-1e30) << 0u << quint64(0);
        QTest::newRow("4294967296") << QJsonValue(qint64(4294967296LL)) << std::numeric_limits<uint>::max()
                                    << quint64(4294967296ULL);
        QTest::newRow("1e30") << QJsonValue(1e30) << std::numeric_limits<uint>::max()
                              << std::numeric_limits<quint64>::max();
        QTest::newRow("text") << QJsonValue("42.0") << 42u << quint64(42);
    }
    void unsignedEnds()
    {
        QFETCH(QJsonValue, value);
        QFETCH(uint, asUInt);
        QFETCH(quint64, asUInt64);
        // Every row here reads, so each row expects a value rather than nullopt.
        QCOMPARE(KTJsonValue::readInteger<uint>(value), std::optional<uint>(asUInt));
        QCOMPARE(KTJsonValue::readInteger<quint64>(value), std::optional<quint64>(asUInt64));
    }
};

HV_TEST_MAIN(TestServerNumbers)
#include "tst_servernumbers.moc"

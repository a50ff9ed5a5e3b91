/*
 * Checks KTSignalValue::toInt64 against a table of JSON values. Numbers and decimal text,
 * including text with spaces around it, give their 64-bit value, and 30.9 loses its fraction to
 * give 30. Anything else gives 0: text that is not a whole number, values beyond qint64, booleans,
 * null, undefined, objects and arrays. toInt64_data builds the rows and toInt64 compares each
 * result with the row's expected column.
 */
#include "HvTest.h"
#include "classroom/KTSignalValue.h"

#include <QJsonArray>
#include <QJsonObject>

class TestSignalValue : public QObject {
    Q_OBJECT

private slots:
    void toInt64_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QJsonValue(10001) << qint64(10001);
        QTest::newRow("decimal text") << QJsonValue("10002") << qint64(10002);
        QTest::newRow("text with spaces") << QJsonValue(" 42 ") << qint64(42);
        QTest::newRow("the whole class") << QJsonValue("-100") << qint64(-100);
        QTest::newRow("id beyond 32 bits, number") << QJsonValue(qint64(8000000101)) << qint64(8000000101);
        // The largest qint64 is still read from text, while the twenty-digit text row below goes
        // past it and expects 0.
        QTest::newRow("id beyond 32 bits, text") << QJsonValue("9223372036854775807") << qint64(9223372036854775807LL);
        QTest::newRow("fraction dropped") << QJsonValue(30.9) << qint64(30);
        QTest::newRow("player id with device mark") << QJsonValue("77@DESK") << qint64(0);
        QTest::newRow("empty text") << QJsonValue("") << qint64(0);
        QTest::newRow("too large") << QJsonValue(1e300) << qint64(0);
        QTest::newRow("text too large") << QJsonValue("99999999999999999999") << qint64(0);
        QTest::newRow("flag") << QJsonValue(true) << qint64(0);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0);
        QTest::newRow("object") << QJsonValue(QJsonObject{{"id", 1}}) << qint64(0);
        QTest::newRow("array") << QJsonValue(QJsonArray{1}) << qint64(0);
    }
    void toInt64()
    {
        QFETCH(QJsonValue, value);
        QTEST(KTSignalValue::toInt64(value), "expected");
    }
};

HV_TEST_MAIN(TestSignalValue)
#include "tst_signalvalue.moc"

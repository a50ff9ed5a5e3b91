/*
 * Table-driven tests of MultipartParser. boundary() must pull the boundary out of a Content-Type
 * value or return an empty array, and parse() must split a body with boundary "XB" into parts.
 * Each successful parse row lists its expected parts flattened by describe, in body order. Failing
 * rows expect false and a non-empty error, and their parts are not compared.
 */
#include "HvTest.h"
#include "MultipartParser.h"

using namespace fake;

// A part as the tests expect it: name|filename-or-"-"|content type|data.
static QString describe(const MultipartPart &p)
{
    // Data is compared as hex so binary bytes read as text; "AB" becomes "4142", and a part that
    // is not a file shows "-" as its file name.
    return QString::fromUtf8(p.name) + QLatin1Char('|') + (p.isFile() ? p.fileName : QStringLiteral("-"))
        + QLatin1Char('|') + QString::fromLatin1(p.contentType) + QLatin1Char('|') + QString::fromLatin1(p.data.toHex());
}

class TestMultipart : public QObject {
    Q_OBJECT

private slots:
    void boundary_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("boundary");
        QTest::newRow("plain") << QByteArray("multipart/form-data; boundary=abc") << QByteArray("abc");
        // The surrounding quotes are stripped while the characters +, / and = are kept.
        QTest::newRow("quoted as Qt sends it") << QByteArray("multipart/form-data; boundary=\"boundary_.oOo._Mj+/=\"")
                                               << QByteArray("boundary_.oOo._Mj+/=");
        // The media type and parameter names match regardless of case, and other parameters before
        // the boundary are skipped.
        QTest::newRow("other parameters first") << QByteArray("Multipart/Form-Data; charset=utf-8; BOUNDARY=xyz")
                                                << QByteArray("xyz");
        QTest::newRow("not multipart") << QByteArray("application/json; boundary=abc") << QByteArray();
        QTest::newRow("no boundary") << QByteArray("multipart/form-data") << QByteArray();
        // A boundary of 71 characters is rejected, one more than the 70 that RFC 2046 allows.
        QTest::newRow("too long") << QByteArray("multipart/form-data; boundary=" + QByteArray(71, 'a')) << QByteArray();
    }
    void boundary()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, boundary);
        QCOMPARE(MultipartParser::boundary(contentType), boundary);
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("parts");
        // The data "AB" is followed by the CRLF that belongs to the next delimiter, not to the
        // data.
        const QByteArray file1 = "--XB\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"homeworkAudio0.mp3\""
                                 "\r\nContent-Type: application/octet-stream\r\n\r\nAB\r\n";
        QTest::newRow("one file") << file1 + "--XB--\r\n" << true
                                  << QStringList{"upload|homeworkAudio0.mp3|application/octet-stream|4142"};
        // A part without a Content-Type is reported as text/plain, and an empty file keeps an
        // empty data field.
        QTest::newRow("files and a field in order")
            << file1
                   + "--XB\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi\r\n"
                     "--XB\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"b.png\"\r\n\r\n\r\n--XB--"
            << true
            << QStringList{"upload|homeworkAudio0.mp3|application/octet-stream|4142", "note|-|text/plain|6869",
                           "upload|b.png|text/plain|"};
        // The data holds "\r\n--X" and "--XC", which resemble the delimiter but do not match
        // "\r\n--XB", so they stay in the data.
        QTest::newRow("binary data with line breaks and dashes")
            << QByteArray("--XB\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n\r\n"
                          "\r\n--X\r\n--XC")
                   + QByteArray("\0\xff", 2) + QByteArray("\r\n--XB--")
            << true << QStringList{"f|x|text/plain|0d0a2d2d580d0a2d2d584300ff"};
        // Text before the first delimiter and after the closing one is ignored, as is whitespace
        // after a delimiter; an unquoted name is also accepted.
        QTest::newRow("preamble, padding and epilogue")
            << QByteArray("ignored preamble\r\n--XB  \r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n--XB--\r\n"
                          "epilogue")
            << true << QStringList{"a|-|text/plain|31"};
        QTest::newRow("UTF-8 file name") << QByteArray("--XB\r\nContent-Disposition: form-data; name=\"upload\"; "
                                                       "filename=\"作业 说明.pdf\"\r\n\r\nz\r\n--XB--")
                                         << true << QStringList{"upload|作业 说明.pdf|text/plain|7a"};
        // When both filename and filename* are present, the percent-encoded UTF-8 filename* value
        // is used.
        QTest::newRow("filename* wins") << QByteArray("--XB\r\nContent-Disposition: form-data; name=\"upload\"; "
                                                      "filename=\"a.png\"; filename*=UTF-8''%E4%BD%9C.png\r\n\r\nz\r\n--XB--")
                                        << true << QStringList{"upload|作.png|text/plain|7a"};
        // A backslash escapes a quote inside the quoted value, and the semicolon inside the quotes
        // does not split parameters.
        QTest::newRow("escaped quote in name") << QByteArray("--XB\r\nContent-Disposition: form-data; name=\"upload\"; "
                                                             "filename=\"a\\\"b;c.txt\"\r\n\r\nz\r\n--XB--")
                                               << true << QStringList{"upload|a\"b;c.txt|text/plain|7a"};
        // A closing delimiter alone is a valid body with zero parts.
        QTest::newRow("no parts") << QByteArray("--XB--\r\n") << true << QStringList{};
        QTest::newRow("no opening delimiter") << QByteArray("nothing here") << false << QStringList{};
        // Cutting the trailing CRLF leaves only the opening delimiter, with no closing delimiter
        // after it, so the parse must fail.
        QTest::newRow("no closing delimiter") << file1.left(file1.size() - 2) << false << QStringList{};
        QTest::newRow("part without disposition")
            << QByteArray("--XB\r\nContent-Type: text/plain\r\n\r\nz\r\n--XB--") << false << QStringList{};
        QTest::newRow("part without name")
            << QByteArray("--XB\r\nContent-Disposition: form-data; filename=\"a\"\r\n\r\nz\r\n--XB--") << false
            << QStringList{};
        QTest::newRow("bad header line")
            << QByteArray("--XB\r\nContent-Disposition: form-data; name=a\r\nbroken\r\n\r\nz\r\n--XB--") << false
            << QStringList{};
    }
    void parse()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QStringList, parts);
        QList<MultipartPart> got;
        QString error;
        QCOMPARE(MultipartParser::parse(body, "XB", &got, &error), ok);
        // An error message must be set exactly when parsing fails.
        QCOMPARE(error.isEmpty(), ok);
        if (!ok)
            return;
        QStringList described;
        for (const MultipartPart &p : got)
            described.append(describe(p));
        QCOMPARE(described, parts);
    }
};

HV_TEST_MAIN(TestMultipart)
#include "tst_multipart.moc"

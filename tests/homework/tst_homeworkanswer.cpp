/*
 * Table-driven checks of answer rules that need no server: whether a drafted answer counts as
 * complete for its question kind, which file kind an address maps to, how many listed questions
 * have a saved answer, and which status KTHomeworkSaveFlow::statusAfterSave picks after a save.
 * The helper homework() builds a KTHomeworkModel from a JSON record, so the counting and status
 * rows vary only the answered ids, the status and whether a work record exists. Each _data slot
 * feeds rows to the slot of the same name, which compares one library call with its expected
 * column.
 */
#include "HvTest.h"

#include "homework/KTHomeworkAnswer.h"
#include "homework/KTHomeworkSaveFlow.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace KTHomeworkAnswer;

// The rules of an answer that need no screen.
class TestHomeworkAnswer : public QObject {
    Q_OBJECT

    // A homework of questions 11, 12, 13 with answers to `answered` (ids, repeats allowed).
    static KTHomeworkModel homework(const QList<qint64> &answered, qint64 status = 0, bool withWork = true)
    {
        // The three ids fixed here are the ones the rows' answered lists refer to; an id such as
        // 99 in a row stands outside them.
        QJsonArray questions;
        for (qint64 id : {11, 12, 13})
            questions.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("type"), 0}});
        QJsonArray answers;
        for (qint64 id : answered)
            answers.append(QJsonObject{{QStringLiteral("questionId"), id}});
        QJsonObject record{{QStringLiteral("qmsQuestionList"), questions},
                           {QStringLiteral("questionCount"), 3},
                           {QStringLiteral("finishStatus"), status}};
        // With withWork false the record has no userWork key at all, which is how
        // noWorkNoQuestions gets a homework without a work record.
        if (withWork)
            record.insert(QStringLiteral("userWork"), QJsonObject{{QStringLiteral("id"), 5},
                                                                  {QStringLiteral("userAnswerList"), answers}});
        return KTJsonModel::fromJson<KTHomeworkModel>(record);
    }

private slots:
    void submitRules_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("media");
        QTest::addColumn<bool>("complete");
        // Kinds 0, 1 and 2 get the same two rows: text and three media still leave a choice
        // incomplete, while one chosen option completes it even with no text.
        for (qint64 kind : {0, 1, 2}) {
            const QByteArray k = QByteArray::number(kind);
            QTest::newRow("choice " + k + ", none chosen") << kind << QStringList() << QStringLiteral("text") << 3 << false;
            QTest::newRow("choice " + k + ", one chosen") << kind << QStringList{"7"} << QString() << 0 << true;
        }
        // A fill-in (kind 3) goes by its text alone: an option id and a medium leave it
        // incomplete, and a single character completes it.
        QTest::newRow("fill-in, empty") << qint64(3) << QStringList{"7"} << QString() << 1 << false;
        QTest::newRow("fill-in, one character") << qint64(3) << QStringList() << QStringLiteral("x") << 0 << true;
        // A comprehensive answer (kind 8) needs ten UTF-16 units of text, so "123456789" (9 units)
        // fails and "1234567890" (10 units) passes.
        QTest::newRow("comprehensive, 9 units") << qint64(8) << QStringList() << QStringLiteral("123456789") << 0 << false;
        QTest::newRow("comprehensive, 10 units") << qint64(8) << QStringList() << QStringLiteral("1234567890") << 0 << true;
        // Five characters outside the basic plane are ten UTF-16 units.
        QTest::newRow("comprehensive, 10 units of surrogates")
            << qint64(8) << QStringList() << QString::fromUtf8("😀😀😀😀😀") << 0 << true;
        // One medium completes a comprehensive answer whose text alone, nine units, would be too
        // short.
        QTest::newRow("comprehensive, 9 units and a picture") << qint64(8) << QStringList() << QStringLiteral("123456789")
                                                              << 1 << true;
        QTest::newRow("comprehensive, options do not count") << qint64(8) << QStringList{"7"} << QString() << 0 << false;
    }
    void submitRules()
    {
        QFETCH(qint64, kind);
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QFETCH(int, media);
        QFETCH(bool, complete);
        // isComplete takes the kind, the chosen option ids, the text and a count of media.
        QCOMPARE(isComplete(kind, options, text, media), complete);
    }

    void fileKinds_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind");
        // The kind is taken from the extension of the last path segment, compared without regard
        // to case; jpg, jpeg and png all give "img".
        QTest::newRow("jpg") << "http://h/files/1/a.jpg" << "img";
        QTest::newRow("JPEG in capitals") << "http://h/files/1/PHOTO.JPEG" << "img";
        QTest::newRow("png") << "http://h/files/1/homeworkImage0.png" << "img";
        QTest::newRow("pptx") << "http://h/files/1/s.pptx" << "ppt";
        QTest::newRow("doc") << "http://h/files/1/s.doc" << "word";
        QTest::newRow("xls") << "http://h/files/1/s.xls" << "excel";
        QTest::newRow("PDF in capitals") << "http://h/files/1/NOTES.PDF" << "pdf";
        QTest::newRow("mp3") << "http://h/files/1/homeworkAudio0.mp3" << "audio";
        QTest::newRow("mp4") << "http://h/files/1/v.mp4" << "video";
        // An unknown extension, no extension, a dot only in a folder name, or a file name only in
        // the query each give an empty kind.
        QTest::newRow("other") << "http://h/files/1/v.txt" << "";
        QTest::newRow("no extension") << "http://h/files/1/README" << "";
        QTest::newRow("dot in a folder only") << "http://h/files.d/1/README" << "";
        QTest::newRow("query is not the name") << "http://h/files/1/a?name=b.pdf" << "";
    }
    void fileKinds()
    {
        QFETCH(QString, address);
        QFETCH(QString, kind);
        QCOMPARE(typeOfAddress(address), kind);
    }

    void answeredQuestionsAreCountedOnce_data()
    {
        QTest::addColumn<QList<qint64>>("answers");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("all");
        QTest::newRow("none") << QList<qint64>{} << 0 << false;
        QTest::newRow("two") << QList<qint64>{11, 13} << 2 << false;
        // A question answered twice counts once, so {11, 11, 12} gives 2 and not 3.
        QTest::newRow("one question twice") << QList<qint64>{11, 11, 12} << 2 << false;
        // An answer whose id matches no listed question is not counted, so {11, 12, 99} gives 2.
        QTest::newRow("an answer to no listed question") << QList<qint64>{11, 12, 99} << 2 << false;
        // Order does not matter: all three ids, in any order, make isEveryQuestionAnswered true.
        QTest::newRow("all") << QList<qint64>{13, 12, 11} << 3 << true;
    }
    void answeredQuestionsAreCountedOnce()
    {
        QFETCH(QList<qint64>, answers);
        QFETCH(int, count);
        QFETCH(bool, all);
        const KTHomeworkModel h = homework(answers);
        QCOMPARE(answeredCount(h), count);
        QCOMPARE(isEveryQuestionAnswered(h), all);
    }

    void noWorkNoQuestions()
    {
        // A homework with status -1 and no work record gives a count of zero.
        QCOMPARE(answeredCount(homework({}, -1, false)), 0);
        // A default model lists no questions, and that does not count as every question answered.
        QVERIFY(!isEveryQuestionAnswered(KTHomeworkModel()));
    }

    void statusAfterSave_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<QList<qint64>>("answers");
        QTest::addColumn<qint64>("fetchedStatus");
        QTest::addColumn<qint64>("expected"); // -9: none
        // before is the status when the save began, kind is the kind of the saved question, and
        // fetchedStatus is the status of the homework fetched after the save.
        QTest::newRow("choice starts a homework not started") << qint64(-1) << qint64(0) << QList<qint64>{11} << qint64(-1) << qint64(0);
        QTest::newRow("choice starts an expired one") << qint64(-2) << qint64(1) << QList<qint64>{11} << qint64(-2) << qint64(0);
        // Rows expect a choice to start (status 0) a homework at -1 or -2, and a fill-in not to.
        QTest::newRow("fill-in does not start it") << qint64(-1) << qint64(3) << QList<qint64>{11} << qint64(-1) << qint64(-9);
        QTest::newRow("already started") << qint64(0) << qint64(0) << QList<qint64>{11} << qint64(0) << qint64(-9);
        // If the fetched homework already shows 0, nothing is sent even though before was -1.
        QTest::newRow("the server started it meanwhile") << qint64(-1) << qint64(0) << QList<qint64>{11} << qint64(0) << qint64(-9);
        // Once all three questions are answered the result is 1, for any kind, and it takes the
        // place of the start status that a choice on a -1 homework would otherwise give.
        QTest::newRow("the last answer, a choice, finishes it and nothing else")
            << qint64(-1) << qint64(0) << QList<qint64>{11, 12, 13} << qint64(-1) << qint64(1);
        QTest::newRow("the last answer, a fill-in") << qint64(0) << qint64(3) << QList<qint64>{11, 12, 13} << qint64(0) << qint64(1);
        // A homework already at 1 or 2 gets nothing, even when every question is answered.
        QTest::newRow("finished already") << qint64(1) << qint64(8) << QList<qint64>{11, 12, 13} << qint64(1) << qint64(-9);
        QTest::newRow("checked already") << qint64(2) << qint64(8) << QList<qint64>{11, 12, 13} << qint64(2) << qint64(-9);
        // A repeated answer leaves question 13 open, so the homework is not finished.
        QTest::newRow("duplicates do not finish it") << qint64(0) << qint64(0) << QList<qint64>{11, 11, 12} << qint64(0) << qint64(-9);
    }
    void statusAfterSave()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, kind);
        QFETCH(QList<qint64>, answers);
        QFETCH(qint64, fetchedStatus);
        QFETCH(qint64, expected);
        // statusAfterSave returns an optional; value_or(-9) turns "nothing to send" into the -9 of
        // the expected column.
        const auto status = KTHomeworkSaveFlow::statusAfterSave(before, kind, homework(answers, fetchedStatus));
        QCOMPARE(status.value_or(-9), expected);
    }
};

HV_TEST_MAIN(TestHomeworkAnswer)
#include "tst_homeworkanswer.moc"

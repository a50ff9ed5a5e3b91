/*
 * Tests the classroom answer panel built from a KTAnswerModel dictionary. The panel's background
 * picture and keypad layout depend on the quiz kind and option count; the checked geometry is
 * measured as fractions of the panel width. Pressed keys build the shown answer. Submit sends it
 * to the fake school REST server and posts the reply's verdict as a notification. The
 * SchoolFixture starts once for the whole class, and each test begins with the recorded requests
 * cleared and the response hook reset. Row names label kind 30001 as single choice, 30002 as
 * multiple choice and 30003 as fill-in.
 */
#include "../timetable/SchoolFixture.h"
#include "classroom/views/KTAnswerSelectButton.h"
#include "classroom/views/KTAnswerView.h"
#include "classroom/views/KTColorEdgeTextField.h"
#include "platform/KTNotificationCenter.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/views/KTFitImageView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Submissions are counted and read back by this path on the fake server.
const QString kAnswerPath = QStringLiteral("/learn/api/v1/back/uerQuestionAnswer/insert");

// Fixes lessonid 5 and questionid 9, which the submit tests expect back as lessonId and
// questionId. kind goes to answertype, count goes to count, and ids go to optionids.
std::shared_ptr<KTAnswerModel> quiz(qint64 kind, qint64 count, const QJsonArray &ids)
{
    return KTAnswerModel::initWithDictionary(QJsonObject{{"instruct", 10001},
                                                         {"answertype", kind},
                                                         {"count", count},
                                                         {"optionids", ids},
                                                         {"lessonid", 5},
                                                         {"questionid", 9},
                                                         {"time", 30}});
}

// Option ids as JSON numbers.
QJsonArray numbers(std::initializer_list<int> values)
{
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

// The same ids as JSON strings, so rows can check that the panel accepts both forms.
QJsonArray texts(std::initializer_list<int> values)
{
    QJsonArray out;
    for (int v : values)
        out.append(QString::number(v));
    return out;
}

// A shown panel at a fixed size; the view is attached once, which builds it.
struct PanelHost {
    // The view is a child of this widget and is destroyed with it; no layout is used, so the
    // view's geometry is set by hand.
    QWidget host;
    KTAnswerView *view = nullptr;

    explicit PanelHost(std::shared_ptr<KTAnswerModel> model)
    {
        host.resize(388, 800);
        view = KTBaseView::create<KTAnswerView>(std::move(model));
        view->setParent(&host);
        view->setGeometry(host.rect());
        host.show();
    }

    // Rows use the fixed name "CLEAR" in place of the localized title. If no key has the wanted
    // text, the result is nullptr, which callers check.
    KTAnswerSelectButton *key(const QString &title) const
    {
        const QString wanted = title == QLatin1String("CLEAR") ? KTLocalizedString("ANSWER_CLEAR") : title;
        for (KTAnswerSelectButton *k : view->keys())
            if (k->text() == wanted)
                return k;
        return nullptr;
    }
    // The panel's width W, which every keypad measure is a fraction of.
    double panelWidth() const { return view->viewClickerContainer()->width(); }
};

// Records "kNotification_answer_status".
struct StatusRecorder {
    // Observer context for the notification centre; it lives exactly as long as the recorder.
    QObject context;
    // The userInfo of each status post, in order. Tests create the recorder just before
    // submitting, so earlier posts are not counted.
    QList<QVariantMap> posted;
    StatusRecorder()
    {
        KTNotificationCenter::defaultCenter().addObserver(&context, KTAnswerView::answerStatusNotification(),
                                                          [this](const KTNotification &n) { posted.append(n.userInfo); });
    }
};

} // namespace

class TestAnswerView : public QObject {
    Q_OBJECT
    SchoolFixture m_school;

private slots:
    // One server serves every test; a failed start fails the whole class.
    void initTestCase() { QVERIFY(m_school.start()); }
    void init()
    {
        // Clears recorded requests so sent() sees only this test's requests; also removes any
        // response hook a previous test installed.
        m_school.rest().clearRequests();
        m_school.rest().setResponseHook({});
    }

    // The picture follows the keypad's row count. Single choice with 3 options fits one row (BG1)
    // and with 4 needs two (BG2). Multiple choice adds a CLEAR key, so 3 options make 4 keys in
    // two rows (BG2), and 6 options make 7 keys in three rows (BG3). Fill-in always shows BG4.
    // Negative counts and kind 0 are pinned as they stand.
    void panelPictureByKindAndCount_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("image");
        QTest::newRow("single, 2") << qint64(30001) << qint64(2) << "Live_ClickerBG1";
        QTest::newRow("single, 3") << qint64(30001) << qint64(3) << "Live_ClickerBG1";
        QTest::newRow("single, 4") << qint64(30001) << qint64(4) << "Live_ClickerBG2";
        QTest::newRow("single, 6") << qint64(30001) << qint64(6) << "Live_ClickerBG2";
        QTest::newRow("multiple, 2") << qint64(30002) << qint64(2) << "Live_ClickerBG1";
        QTest::newRow("multiple, 3") << qint64(30002) << qint64(3) << "Live_ClickerBG2";
        QTest::newRow("multiple, 4") << qint64(30002) << qint64(4) << "Live_ClickerBG2";
        QTest::newRow("multiple, 6") << qint64(30002) << qint64(6) << "Live_ClickerBG3";
        QTest::newRow("multiple, -3") << qint64(30002) << qint64(-3) << "Live_ClickerBG3";
        QTest::newRow("multiple, -2") << qint64(30002) << qint64(-2) << "Live_ClickerBG1";
        QTest::newRow("fill-in, 0") << qint64(30003) << qint64(0) << "Live_ClickerBG4";
        QTest::newRow("fill-in, 9") << qint64(30003) << qint64(9) << "Live_ClickerBG4";
        QTest::newRow("unknown kind, 4") << qint64(0) << qint64(4) << "Live_ClickerBG2";
    }
    void panelPictureByKindAndCount()
    {
        QFETCH(qint64, kind);
        QFETCH(qint64, count);
        QFETCH(QString, image);
        // The static rule and the picture the built panel actually shows must agree.
        QCOMPARE(KTAnswerView::clickerImageName(kind, count), image);
        // Six ids every time, so only kind and count choose the picture.
        PanelHost panel(quiz(kind, count, numbers({1, 2, 3, 4, 5, 6})));
        QCOMPARE(panel.view->viewClickerContainer()->imageName(), image);
    }

    // Keys, their ids and their places; ids may come as numbers or as text.
    void keypads_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QJsonArray>("ids");
        QTest::addColumn<QStringList>("titles"); // every key, in the order made
        QTest::addColumn<QList<qint64>>("tags");  // of the option keys
        QTest::addColumn<QList<int>>("rows");     // each key's row
        QTest::addColumn<QList<int>>("columns");  // each key's column
        QTest::addColumn<int>("panelRows");

        // Expected option-key tags are the ids as numbers. In the text-id rows, "11", "12", "13"
        // must still yield tags 11, 12 and 13.
        const QList<qint64> six{11, 12, 13, 14, 15, 16};
        QTest::newRow("single 1") << qint64(30001) << qint64(1) << numbers({11}) << QStringList{"A"}
                                  << six.mid(0, 1) << QList<int>{0} << QList<int>{0} << 1;
        QTest::newRow("single 3, text ids") << qint64(30001) << qint64(3) << texts({11, 12, 13})
                                            << QStringList{"A", "B", "C"} << six.mid(0, 3) << QList<int>{0, 0, 0}
                                            << QList<int>{0, 1, 2} << 1;
        // Keys fill three per row. The fourth wraps to row 1, column 0, so the panel has two rows.
        QTest::newRow("single 4") << qint64(30001) << qint64(4) << numbers({11, 12, 13, 14})
                                  << QStringList{"A", "B", "C", "D"} << six.mid(0, 4) << QList<int>{0, 0, 0, 1}
                                  << QList<int>{0, 1, 2, 0} << 2;
        QTest::newRow("single 6") << qint64(30001) << qint64(6) << numbers({11, 12, 13, 14, 15, 16})
                                  << QStringList{"A", "B", "C", "D", "E", "F"} << six << QList<int>{0, 0, 0, 1, 1, 1}
                                  << QList<int>{0, 1, 2, 0, 1, 2} << 2;
        // Zero options and more than six both give an empty keypad and a panel of zero rows.
        QTest::newRow("single 0") << qint64(30001) << qint64(0) << numbers({}) << QStringList{} << QList<qint64>{}
                                  << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("single 7") << qint64(30001) << qint64(7) << numbers({1, 2, 3, 4, 5, 6, 7}) << QStringList{}
                                  << QList<qint64>{} << QList<int>{} << QList<int>{} << 0;
        // The CLEAR key takes the slot after the last option; it is not counted among the option
        // keys.
        QTest::newRow("multiple 1") << qint64(30002) << qint64(1) << numbers({11}) << QStringList{"A", "CLEAR"}
                                    << six.mid(0, 1) << QList<int>{0, 0} << QList<int>{0, 1} << 1;
        QTest::newRow("multiple 2") << qint64(30002) << qint64(2) << numbers({11, 12})
                                    << QStringList{"A", "B", "CLEAR"} << six.mid(0, 2) << QList<int>{0, 0, 0}
                                    << QList<int>{0, 1, 2} << 1;
        QTest::newRow("multiple 3") << qint64(30002) << qint64(3) << numbers({11, 12, 13})
                                    << QStringList{"A", "B", "C", "CLEAR"} << six.mid(0, 3) << QList<int>{0, 0, 0, 1}
                                    << QList<int>{0, 1, 2, 0} << 2;
        QTest::newRow("multiple 5, text ids") << qint64(30002) << qint64(5) << texts({11, 12, 13, 14, 15})
                                              << QStringList{"A", "B", "C", "D", "E", "CLEAR"} << six.mid(0, 5)
                                              << QList<int>{0, 0, 0, 1, 1, 1} << QList<int>{0, 1, 2, 0, 1, 2} << 2;
        // Seven keys put CLEAR alone at row 2, column 0, which makes three rows.
        QTest::newRow("multiple 6") << qint64(30002) << qint64(6) << numbers({11, 12, 13, 14, 15, 16})
                                    << QStringList{"A", "B", "C", "D", "E", "F", "CLEAR"} << six
                                    << QList<int>{0, 0, 0, 1, 1, 1, 2} << QList<int>{0, 1, 2, 0, 1, 2, 0} << 3;
        // Fill-in has a fixed twelve-key pad in four rows and no option keys, so no tags.
        QTest::newRow("fill-in") << qint64(30003) << qint64(0) << numbers({})
                                 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", "CLEAR"}
                                 << QList<qint64>{} << QList<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}
                                 << QList<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2} << 4;
        // Fewer ids than options: only the options that have an id can be answered.
        QTest::newRow("single 4, two ids") << qint64(30001) << qint64(4) << numbers({11, 12}) << QStringList{"A", "B"}
                                           << six.mid(0, 2) << QList<int>{0, 0} << QList<int>{0, 1} << 2;
        // With no ids, no option keys are made. CLEAR still sits after the three option slots at
        // row 1, and the panel keeps two rows.
        QTest::newRow("multiple 3, no ids") << qint64(30002) << qint64(3) << numbers({}) << QStringList{"CLEAR"}
                                            << QList<qint64>{} << QList<int>{1} << QList<int>{0} << 2;
        // An unknown kind builds nothing at all.
        QTest::newRow("unknown kind") << qint64(30004) << qint64(3) << numbers({1, 2, 3}) << QStringList{}
                                      << QList<qint64>{} << QList<int>{} << QList<int>{} << 0;
    }
    void keypads()
    {
        QFETCH(qint64, kind);
        QFETCH(qint64, count);
        QFETCH(QJsonArray, ids);
        QFETCH(QStringList, titles);
        QFETCH(QList<qint64>, tags);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, columns);
        QFETCH(int, panelRows);

        PanelHost panel(quiz(kind, count, ids));
        QCOMPARE(KTAnswerView::keypadRows(kind, count), panelRows);
        QStringList made;
        for (KTAnswerSelectButton *k : panel.view->keys())
            made << (k->text() == KTLocalizedString("ANSWER_CLEAR") ? QStringLiteral("CLEAR") : k->text());
        QCOMPARE(made, titles);
        QList<qint64> madeTags;
        // Only option keys are listed here, so CLEAR never adds a tag.
        for (KTAnswerSelectButton *k : panel.view->arrAnswerBtn())
            madeTags << k->tag();
        QCOMPARE(madeTags, tags);

        const double w = panel.panelWidth();
        // A width this small would mean the panel was not laid out, which would make every
        // fraction below meaningless.
        QVERIFY(w > 100);
        // The panel's height follows from its rows (one row's height without a keypad).
        const double h = panel.view->viewClickerContainer()->height();
        const int r = panelRows > 0 ? panelRows : 1;
        // Height is (28·r + 42)/117 of the width, with r at least 1. For w = 117 and two rows that
        // gives 98; for one row it gives 70. The tolerance is 2 px.
        QVERIFY2(qAbs(h - (28.0 * r + 42) / 117 * w) <= 2, qPrintable(QString::number(h)));

        // Row tops as fractions of the width. For w = 300 they are 0, 70, 140 and 205, and each
        // key is 0.15·w = 45 high.
        const QList<double> rowTops{0, 7.0 / 30, 7.0 / 15, 41.0 / 60};
        for (int i = 0; i < panel.view->keys().size(); ++i) {
            const QRect g = panel.view->keys().at(i)->geometry();
            QVERIFY2(qAbs(g.top() - rowTops.at(rows.at(i)) * w) <= 2, qPrintable(titles.at(i)));
            QVERIFY(qAbs(g.height() - 0.15 * w) <= 2);
            // QRect::center rounds down for even widths, so the added half pixel gives the true
            // centre.
            const double centre = g.center().x() + 0.5;
            // Column 0 has its left edge at 0.1·w, column 1 is centred, and column 2 has its outer
            // right edge at 0.9·w. QRect::right is one pixel inside, hence the +1.
            if (columns.at(i) == 0)
                QVERIFY2(qAbs(g.left() - 0.1 * w) <= 2, qPrintable(titles.at(i)));
            else if (columns.at(i) == 1)
                QVERIFY2(qAbs(centre - w / 2) <= 2, qPrintable(titles.at(i)));
            else
                QVERIFY2(qAbs(g.right() + 1 - 0.9 * w) <= 2, qPrintable(titles.at(i)));
        }
    }

    // Pressing keys and submitting: what the display shows and what the server receives.
    void pressAndSubmit_data()
    {
        // shown is what the display ends with, and sentKey/sentValue are the extra body field. An
        // empty sentKey means submit must send and post nothing.
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QJsonArray>("ids");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sentKey");
        QTest::addColumn<QString>("sentValue");

        // Single choice replaces the answer on each press, so B then D sends only D's id, 14.
        QTest::newRow("single: last press wins") << qint64(30001) << qint64(4) << numbers({11, 12, 13, 14})
                                                  << QStringList{"B", "D"} << "D" << "optionIds" << "14";
        QTest::newRow("single: ids as text") << qint64(30001) << qint64(2) << texts({101, 202}) << QStringList{"B"}
                                             << "B" << "optionIds" << "202";
        // Multiple choice shows keys in press order and ignores a repeat, so C, A, C shows "CA".
        // The ids go in option order: 11 then 13.
        QTest::newRow("multiple: key order, once each") << qint64(30002) << qint64(3) << numbers({11, 12, 13})
                                                         << QStringList{"C", "A", "C"} << "CA" << "optionIds"
                                                         << "11,13";
        QTest::newRow("multiple: D then A") << qint64(30002) << qint64(4) << numbers({11, 12, 13, 14})
                                            << QStringList{"D", "A"} << "DA" << "optionIds" << "11,14";
        QTest::newRow("multiple: clear") << qint64(30002) << qint64(6) << texts({11, 12, 13, 14, 15, 16})
                                         << QStringList{"B", "F", "CLEAR", "A"} << "A" << "optionIds" << "11";
        QTest::newRow("fill-in: a decimal") << qint64(30003) << qint64(0) << numbers({})
                                            << QStringList{"3", ".", "1", "4"} << "3.14" << "optionText" << "3.14";
        // Fill-in keeps points as typed; "1.." is shown and sent unchanged.
        QTest::newRow("fill-in: two points kept") << qint64(30003) << qint64(0) << numbers({})
                                                  << QStringList{"1", ".", "."} << "1.." << "optionText" << "1..";
        // CLEAR empties the fill-in text, so only the 0 pressed after it remains.
        QTest::newRow("fill-in: clear") << qint64(30003) << qint64(0) << numbers({})
                                        << QStringList{"9", "CLEAR", "0"} << "0" << "optionText" << "0";
        QTest::newRow("nothing pressed") << qint64(30001) << qint64(3) << numbers({1, 2, 3}) << QStringList{} << ""
                                         << "" << "";
        // Clearing back to nothing is treated like never pressing: nothing is sent.
        QTest::newRow("cleared to nothing") << qint64(30002) << qint64(3) << numbers({1, 2, 3})
                                            << QStringList{"A", "CLEAR"} << "" << "" << "";
    }
    void pressAndSubmit()
    {
        QFETCH(qint64, kind);
        QFETCH(qint64, count);
        QFETCH(QJsonArray, ids);
        QFETCH(QStringList, presses);
        QFETCH(QString, shown);
        QFETCH(QString, sentKey);
        QFETCH(QString, sentValue);

        PanelHost panel(quiz(kind, count, ids));
        for (const QString &title : presses) {
            KTAnswerSelectButton *key = panel.key(title);
            QVERIFY2(key, qPrintable(title));
            // A click on the key's place reaches the key, not a picture above or around it.
            QCOMPARE(panel.host.childAt(key->mapTo(&panel.host, key->rect().center())), key);
            QTest::mouseClick(key, Qt::LeftButton);
            // The key's action runs on a later turn of the event loop.
            QTRY_VERIFY(!panel.view->txtAnswer()->text().isEmpty() || title == QLatin1String("CLEAR"));
            // Drains the remaining queued work so the next press starts from a settled display.
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(panel.view->txtAnswer()->text(), shown);

        // Created after the presses so only the submit's notification is counted.
        StatusRecorder recorder;
        KTButton *submit = panel.view->btnSubmit();
        QCOMPARE(panel.host.childAt(submit->mapTo(&panel.host, submit->rect().center())), submit);
        QTest::mouseClick(submit, Qt::LeftButton);
        if (sentKey.isEmpty()) {
            // Waits until the fake server is idle before asserting that no request arrived, so a
            // late request could not slip past the check.
            QVERIFY(hvtest::restIdle());
            QVERIFY(m_school.sent(kAnswerPath).isEmpty());
            QVERIFY(recorder.posted.isEmpty());
            return;
        }
        // Exactly one post is expected for the exactly one request sent.
        QTRY_COMPARE(recorder.posted.size(), 1);
        const QList<fake::HttpRequest> sent = m_school.sent(kAnswerPath);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = SchoolFixture::body(sent.first());
        // The body must hold exactly these four keys; both lists are sorted so key order does not
        // matter.
        QStringList keys = body.keys();
        keys.sort();
        QStringList expectedKeys{"lessonId", "questionId", "userId", sentKey};
        expectedKeys.sort();
        QCOMPARE(keys, expectedKeys);
        // The value is compared as a string, including the comma-joined ids for multiple choice.
        QCOMPARE(body.value(sentKey).toString(), sentValue);
        QCOMPARE(body.value("lessonId").toInteger(), 5);
        QCOMPARE(body.value("questionId").toInteger(), 9);
        // userId comes from the fixture's student rather than the quiz model.
        QCOMPARE(body.value("userId").toInteger(), m_school.school->student().id);
    }

    void releaseOutsideTheKeyStillActs()
    {
        PanelHost panel(quiz(30001, 3, numbers({1, 2, 3})));
        KTAnswerSelectButton *key = panel.key("C");
        // Pressing swaps the key to its pressed picture.
        QTest::mousePress(key, Qt::LeftButton);
        QCOMPARE(key->imageName(), QStringLiteral("Live_ClickerPress"));
        // Releasing at (-30, -30), outside the key, still restores the picture and still enters C.
        QTest::mouseRelease(key, Qt::LeftButton, {}, QPoint(-30, -30));
        QCOMPARE(key->imageName(), QStringLiteral("Live_ClickerNotpress"));
        QTRY_COMPARE(panel.view->txtAnswer()->text(), QStringLiteral("C"));
    }

    // The reply's verdict as posted; the quiz serial tells which quiz it answers.
    void replies_data()
    {
        // status is 1 for right and 0 for wrong; the text "1" reads as 1. A missing verdict or
        // non-object data gives -1. A code of 0 gives 2, with the server's msg as the message.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("right") << QByteArray(R"({"code":1,"data":{"correctStatus":1},"msg":"ok"})") << 1 << "";
        QTest::newRow("wrong") << QByteArray(R"({"code":1,"data":{"correctStatus":0},"msg":"ok"})") << 0 << "";
        QTest::newRow("right as text") << QByteArray(R"({"code":1,"data":{"correctStatus":"1"},"msg":"ok"})") << 1
                                       << "";
        QTest::newRow("no verdict") << QByteArray(R"({"code":1,"data":{},"msg":"ok"})") << -1 << "";
        QTest::newRow("data not an object") << QByteArray(R"({"code":1,"data":null,"msg":"ok"})") << -1 << "";
        QTest::newRow("refused") << QByteArray(R"({"code":0,"data":null,"msg":"Quiz is over"})") << 2
                                 << "Quiz is over";
        QTest::newRow("refused without message") << QByteArray(R"({"code":0,"data":null})") << 2 << "";
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The fake server answers this path with the row's reply body.
        m_school.rest().routeFirst("POST", kAnswerPath, [reply](const fake::HttpRequest &) {
            return fake::HttpResponse::json(reply);
        });
        PanelHost panel(quiz(30001, 2, numbers({1, 2})));
        QTest::mouseClick(panel.key("A"), Qt::LeftButton);
        QTRY_COMPARE(panel.view->txtAnswer()->text(), QStringLiteral("A"));
        StatusRecorder recorder;
        QTest::mouseClick(panel.view->btnSubmit(), Qt::LeftButton);
        QTRY_COMPARE(recorder.posted.size(), 1);
        const QVariantMap info = recorder.posted.first();
        QCOMPARE(info.value("status").toInt(), status);
        // The post names the quiz it answers by the panel's serial.
        QCOMPARE(info.value("quiz").toULongLong(), panel.view->quizSerial());
        // Only refusals carry a message key. It is present, though empty, even when the reply has
        // no msg.
        if (status == 2) {
            QCOMPARE(info.value("message").toString(), message);
            QVERIFY(info.value("message").isValid());
        } else {
            QVERIFY(!info.contains("message"));
        }
    }

    // One answer at a time; after a failure the student can send again.
    void submitWaitsForItsReplyAndMayBeSentAgain()
    {
        int answered = 0;
        m_school.rest().routeFirst("POST", kAnswerPath, [&answered](const fake::HttpRequest &) {
            fake::HttpResponse resp = ++answered == 1
                ? fake::HttpResponse::json(R"({"code":0,"data":null,"msg":"busy"})")
                : fake::HttpResponse::json(R"({"code":1,"data":{"correctStatus":1},"msg":"ok"})");
            // The delay keeps the first request open while the second click happens.
            resp.delayMs = 200;
            return resp;
        });
        PanelHost panel(quiz(30003, 0, {}));
        QTest::mouseClick(panel.key("7"), Qt::LeftButton);
        QTRY_COMPARE(panel.view->txtAnswer()->text(), QStringLiteral("7"));
        StatusRecorder recorder;
        QTest::mouseClick(panel.view->btnSubmit(), Qt::LeftButton);
        // The panel reports it is submitting as soon as it is clicked.
        QVERIFY(panel.view->isSubmitting());
        // This second click, made while the first request is still pending, must not send a
        // request; the count below stays at 1.
        QTest::mouseClick(panel.view->btnSubmit(), Qt::LeftButton);
        QTRY_COMPARE(recorder.posted.size(), 1);
        // The first reply refuses with "busy", so status is 2.
        QCOMPARE(recorder.posted.at(0).value("status").toInt(), 2);
        QVERIFY(hvtest::restIdle());
        QCOMPARE(m_school.sent(kAnswerPath).size(), 1);
        // Once any reply lands, submitting ends and the answer is kept for another try.
        QVERIFY(!panel.view->isSubmitting());
        // The answer is still there to be sent again.
        QCOMPARE(panel.view->txtAnswer()->text(), QStringLiteral("7"));
        QTest::mouseClick(panel.view->btnSubmit(), Qt::LeftButton);
        QTRY_COMPARE(recorder.posted.size(), 2);
        QCOMPARE(recorder.posted.at(1).value("status").toInt(), 1);
        // The retry reaches the server as a second request and gets the success reply.
        QCOMPARE(m_school.sent(kAnswerPath).size(), 2);
    }

    void transportFailureHasAnEmptyMessage()
    {
        m_school.rest().routeFirst("POST", kAnswerPath, [](const fake::HttpRequest &) {
            fake::HttpResponse resp;
            // The connection closes without any reply.
            resp.hangUp = true;
            return resp;
        });
        PanelHost panel(quiz(30001, 1, numbers({1})));
        QTest::mouseClick(panel.key("A"), Qt::LeftButton);
        QTRY_COMPARE(panel.view->txtAnswer()->text(), QStringLiteral("A"));
        StatusRecorder recorder;
        QTest::mouseClick(panel.view->btnSubmit(), Qt::LeftButton);
        // A dropped connection can take longer to surface, so up to 20 s is allowed.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.posted.size(), 1, 20000);
        // A transport failure is reported like a refusal: status 2 with an empty message.
        QCOMPARE(recorder.posted.first().value("status").toInt(), 2);
        QCOMPARE(recorder.posted.first().value("message").toString(), QString());
    }

    // A reply still arrives when its panel is gone: the classroom shows the result anyway.
    void replyOutlivesItsPanel()
    {
        m_school.rest().routeFirst("POST", kAnswerPath, [](const fake::HttpRequest &) {
            fake::HttpResponse resp = fake::HttpResponse::json(R"({"code":1,"data":{"correctStatus":0},"msg":"ok"})");
            // The delay lets the panel be destroyed before the reply arrives.
            resp.delayMs = 100;
            return resp;
        });
        auto panel = std::make_unique<PanelHost>(quiz(30001, 1, numbers({1})));
        QTest::mouseClick(panel->key("A"), Qt::LeftButton);
        QTRY_COMPARE(panel->view->txtAnswer()->text(), QStringLiteral("A"));
        // Read now, because the view is gone once the panel is reset.
        const quint64 serial = panel->view->quizSerial();
        StatusRecorder recorder;
        QTest::mouseClick(panel->view->btnSubmit(), Qt::LeftButton);
        // Destroys the host and view while the request is still outstanding.
        panel.reset();
        QTRY_COMPARE(recorder.posted.size(), 1);
        QCOMPARE(recorder.posted.first().value("status").toInt(), 0);
        // The late post still carries the destroyed panel's serial.
        QCOMPARE(recorder.posted.first().value("quiz").toULongLong(), serial);
    }

    void fontsFollowTheFrames()
    {
        PanelHost panel(quiz(30002, 3, numbers({1, 2, 3})));
        KTAnswerSelectButton *a = panel.key("A");
        KTAnswerSelectButton *clear = panel.key("CLEAR");
        // Fonts are set after layout, hence the retrying check. Option keys use half their height;
        // CLEAR and submit use 0.4.
        QTRY_COMPARE(a->font().pixelSize(), qRound(a->height() * 0.5));
        QCOMPARE(clear->font().pixelSize(), qRound(clear->height() * 0.4));
        QCOMPARE(panel.view->btnSubmit()->font().pixelSize(), qRound(panel.view->btnSubmit()->height() * 0.4));
        QTest::mouseClick(a, Qt::LeftButton);
        QTRY_COMPARE(panel.view->txtAnswer()->text(), QStringLiteral("A"));
        // The answer text is sized to half the light view's height and is bold.
        QTRY_COMPARE(panel.view->txtAnswer()->font().pixelSize(), qRound(panel.view->viewClickerLight()->height() * 0.5));
        QVERIFY(panel.view->txtAnswer()->font().bold());
        panel.host.resize(300, 700);
        // The view is not in a layout, so resizing the host alone would leave the view at its old
        // size.
        panel.view->setGeometry(panel.host.rect());
        // Fonts must be recomputed from the new frames after the resize.
        QTRY_COMPARE(a->font().pixelSize(), qRound(a->height() * 0.5));
        QTRY_COMPARE(panel.view->txtAnswer()->font().pixelSize(), qRound(panel.view->viewClickerLight()->height() * 0.5));
    }
};

HV_TEST_MAIN(TestAnswerView)
#include "tst_answerview.moc"

/*
 * Tests the question page (KTWorkQuestionView) that qfix::Page builds from a work record and a
 * question serial. Table-driven rows check, for each question kind and answer state, which boxes
 * the page creates, how tall each one is, and that they stack with 18 pixels between them; they
 * also check the marks beside the options and the image, audio and edit buttons. Other cases
 * click, type and move focus, then check what reaches the fixture's answer button, the delegate
 * and the default notification center. After build() lays the page out again, the tests read the
 * same fixture button to confirm that page and button still agree.
 */
#include "HvTest.h"
#include "QuestionFixture.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTQAnswerContainerView.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTQAttachedView.h"
#include "question/KTQOpitionsView.h"
#include "question/KTQuestionNotifications.h"
#include "shell/KTBundle.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using qfix::Page;

namespace {
// Records the page's delegate calls: each id list passed to updateBtnSubmitStatus is appended, so
// the last entry is the newest, and editStatus counts calls to updateComprehensiveEditStatus.
struct Delegate : KTWorkQuestionViewDelegate {
    QList<QStringList> submitStatus;
    int editStatus = 0;
    void updateBtnSubmitStatus(const QStringList &ids) override { submitStatus << ids; }
    void updateComprehensiveEditStatus() override { ++editStatus; }
};

// Boxes of the page from top to bottom, with their computed heights.
QList<QPair<QWidget *, double>> shownBoxes(const KTWorkQuestionView *page)
{
    // The order here follows the s i o f c a letters in pageByKind. Boxes the page did not create
    // are null and are skipped, so index i of the result lines up with measured.at(i) and
    // fixed.at(i).
    QList<QPair<QWidget *, double>> boxes;
    const QList<QPair<QWidget *, double>> all{{page->viewComprehensiveScore(), page->rankHeight()},
                                              {page->viewQInfo(), page->infoHeight()},
                                              {page->viewQOpitions(), page->opitionsHeight()},
                                              {page->viewFillInAnswer(), page->fillInAnswerHeight()},
                                              {page->viewComprehensiveAnswer(), page->comprehensiveHeight()},
                                              {page->viewAnalysis(), page->analysisHeight()}};
    for (const auto &box : all)
        if (box.first)
            boxes << box;
    return boxes;
}
} // namespace

// Each private slot is a Qt Test case; a slot ending in _data supplies the rows for the slot of
// the same name without it.
class TestQuestionPage : public QObject {
    Q_OBJECT
private slots:
    // What the page shows, hides and enables, by kind and state; every box as high as the
    // layout's constants make it (the measured texts plus fixed parts), stacked 18 apart, and
    // the document as high as all of them.
    void pageByKind_data()
    {
        // A single-quoted JSON-like record handed to qfix::work; an empty array means nothing is
        // saved for the question.
        QTest::addColumn<QByteArray>("userWork");
        QTest::addColumn<int>("finishStatus");
        // Picks the question in the fixture's work; the rows use 1 single, 2 multiple, 3 true or
        // false, 4 fill-in, 5 comprehensive and 6 another kind.
        QTest::addColumn<int>("serial");
        QTest::addColumn<QString>("sections"); // s score, i info, o options, f fill-in, c comprehensive, a analysis
        QTest::addColumn<int>("marks");        // right and wrong marks beside options
        QTest::addColumn<QString>("buttons");  // select, record, edit: E enabled, D disabled, H hidden, - none
        // Each box's height: what is measured in it ("@title": the title's height; "#KEY": the
        // text of KEY; other texts at the page width - 48; "": nothing) plus a fixed part.
        QTest::addColumn<QStringList>("measured");
        // One entry per shown box, in the same order as measured.
        QTest::addColumn<QList<int>>("fixed");

        // Info box: title + 14 + 14 without attachments, title + 14 + 56 with one. Options: one
        // row of 36 with 24 above and below. Analysis and fill-in: text + 76. Comprehensive
        // without media: 40 for the title row + text + 36. Teacher's box with a comment and no
        // pictures: comment + 78 + 12.
        const QStringList choice{QStringLiteral("@title"), QString()};
        // 28 is the 14 + 14 around the title, and 84 is 24 + 36 + 24 for the single option row.
        const QList<int> choiceFixed{28, 84};
        // Adds an analysis box that measures the analysis text, with 76 as its fixed part.
        const QStringList analysed = choice + QStringList{QStringLiteral("Because A")};
        const QList<int> analysedFixed = choiceFixed + QList<int>{76};
        // No saved answer, so there is no analysis box, no marks beside options and none of the
        // three buttons.
        QTest::newRow("single, new") << QByteArray() << 0 << 1 << "io" << 0 << "---" << choice << choiceFixed;
        // A saved wrong choice brings in the analysis and puts two labels beside the options.
        QTest::newRow("single, answered wrong")
            << QByteArray("{'userAnswerList':[{'questionId':11,'optionIds':'102','correctStatus':0}]}") << 0 << 1
            << "ioa" << 2 << "---" << analysed << analysedFixed;
        // Without correctStatus the page shows no analysis, yet three labels still appear beside
        // the options.
        QTest::newRow("multiple, answered") << QByteArray("{'userAnswerList':[{'questionId':12,'optionIds':'201,203'}]}")
                                            << 0 << 2 << "io" << 3 << "---" << choice << choiceFixed;
        QTest::newRow("true or false, new") << QByteArray() << 0 << 3 << "io" << 0 << "---" << choice << choiceFixed;
        // A new fill-in box is measured on the localized placeholder behind the key MYANSWER.
        QTest::newRow("fill-in, new") << QByteArray() << 0 << 4 << "if" << 0 << "---"
                                      << QStringList{QStringLiteral("@title"), QStringLiteral("#MYANSWER")}
                                      << QList<int>{28, 76};
        QTest::newRow("fill-in, right")
            << QByteArray("{'userAnswerList':[{'questionId':14,'optionText':'fox','correctStatus':1}]}") << 0 << 4
            << "ifa" << 0 << "---"
            << QStringList{QStringLiteral("@title"), QStringLiteral("fox"), QStringLiteral("The word is fox")}
            << QList<int>{28, 76, 76};
        // The info box is 70 because question 5 has one attachment (14 + 56). Image and audio are
        // enabled and edit is hidden.
        QTest::newRow("comprehensive, new")
            << QByteArray() << 0 << 5 << "ic" << 0 << "EEH"
            << QStringList{QStringLiteral("@title"), QStringLiteral("#ENTER_ANSWER_COMPREHENSIVE")} << QList<int>{70, 76};
        // Once an answer is saved, the two pickers are disabled and edit is enabled.
        QTest::newRow("comprehensive, answered")
            << QByteArray("{'userAnswerList':[{'questionId':15,'content':'My essay'}]}") << 0 << 5 << "ic" << 0 << "DDE"
            << QStringList{QStringLiteral("@title"), QStringLiteral("My essay")} << QList<int>{70, 76};
        // The same saved essay with finishStatus 2 hides the edit button.
        QTest::newRow("comprehensive, homework checked")
            << QByteArray("{'userAnswerList':[{'questionId':15,'content':'My essay'}]}") << 2 << 5 << "ic" << 0 << "DDH"
            << QStringList{QStringLiteral("@title"), QStringLiteral("My essay")} << QList<int>{70, 76};
        // A check record adds a score box on top, 78 + 12 = 90 plus the height of the comment
        // "Well done".
        QTest::newRow("comprehensive, checked")
            << QByteArray("{'userAnswerList':[{'questionId':15,'content':'x'}],"
                          "'userCheckList':[{'questionId':15,'rank':4,'content':'Well done'}]}")
            << 1 << 5 << "sic" << 0 << "DDH"
            << QStringList{QStringLiteral("Well done"), QStringLiteral("@title"), QStringLiteral("x")}
            << QList<int>{90, 70, 76};
        // An unknown kind shows only the title box, 28 above the title's own height.
        QTest::newRow("other kind, answered") << QByteArray("{'userAnswerList':[{'questionId':16}]}") << 0 << 6 << "i"
                                              << 0 << "---" << QStringList{QStringLiteral("@title")} << QList<int>{28};
        // A check record on a choice question creates no score box; the saved right answer gives
        // one label.
        QTest::newRow("choice check is ignored")
            << QByteArray("{'userAnswerList':[{'questionId':11,'optionIds':'101','correctStatus':1}],"
                          "'userCheckList':[{'questionId':11,'rank':5}]}")
            << 2 << 1 << "ioa" << 1 << "---" << analysed << analysedFixed;
    }
    void pageByKind()
    {
        QFETCH(QByteArray, userWork);
        QFETCH(int, finishStatus);
        QFETCH(int, serial);
        QFETCH(QString, sections);
        QFETCH(int, marks);
        QFETCH(QString, buttons);
        QFETCH(QStringList, measured);
        QFETCH(QList<int>, fixed);

        // Builds and lays out the page for this row's work and question.
        Page fixture(qfix::work(userWork, finishStatus), serial);
        KTWorkQuestionView *page = fixture.page;
        // The letters are gathered in the same top-to-bottom order that shownBoxes uses, so a
        // mismatch points to a box that is missing or extra.
        QString shown;
        if (page->viewComprehensiveScore())
            shown += u's';
        if (page->viewQInfo())
            shown += u'i';
        if (page->viewQOpitions())
            shown += u'o';
        if (page->viewFillInAnswer())
            shown += u'f';
        if (page->viewComprehensiveAnswer())
            shown += u'c';
        if (page->viewAnalysis())
            shown += u'a';
        QCOMPARE(shown, sections);

        const auto boxes = shownBoxes(page);
        QCOMPARE(boxes.size(), measured.size());
        // Texts are measured at the width of the question view minus 48, the width the column
        // comment names.
        const int textWidth = page->viewQuestion()->width() - 48;
        int total = 0;
        int expectedTop = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            const QString &text = measured.at(i);
            int expected = fixed.at(i);
            // Example: for "fill-in, new", box 1 expects 76 plus the height
            // heightForTextFieldLayerWidth gives for the localized MYANSWER text at textWidth.
            if (text == QLatin1String("@title"))
                expected += page->txtQInfo()->height();
            else if (text.startsWith(u'#'))
                expected += int(KTWorkQuestionView::heightForTextFieldLayerWidth(textWidth, KTLocalizedString(text.mid(1))));
            else if (!text.isEmpty())
                expected += int(KTWorkQuestionView::heightForTextFieldLayerWidth(textWidth, text));
            QWidget *box = boxes.at(i).first;
            // Both the widget's real height and the height the page reports for the box must equal
            // the expected value.
            QVERIFY2(box->height() == expected,
                     qPrintable(QStringLiteral("box %1: %2, not %3").arg(i).arg(box->height()).arg(expected)));
            QCOMPARE(boxes.at(i).second, double(expected));
            QCOMPARE(box->y(), expectedTop);
            QCOMPARE(box->width(), page->viewQuestion()->width());
            // geometry().bottom() is y + height - 1, so the next box starts 18 below the pixel
            // after it; a box at 0 that is 28 high puts the next one at 46.
            expectedTop = box->geometry().bottom() + 1 + 18;
            // An 18 gap is counted before every box except the first, so heights 28 and 84 sum to
            // 130.
            total += expected + (i > 0 ? 18 : 0);
        }
        // The reported document height and the question view's actual height must both match the
        // stacked total.
        QCOMPARE(page->documentHeight(), double(total));
        QCOMPARE(page->viewQuestion()->height(), total);

        // Every item lies inside its box.
        for (QWidget *box : {page->viewQInfo(), page->viewQOpitions(), page->viewComprehensiveAnswer(),
                             page->viewFillInAnswer()}) {
            if (!box)
                continue;
            for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisibleTo(box))
                    QVERIFY2(box->rect().contains(child->geometry()),
                             qPrintable(child->metaObject()->className() + QStringLiteral(" outside")));
            }
        }

        // Marks are counted as the QLabel direct children of the options box.
        int shownMarks = 0;
        if (page->viewQOpitions())
            shownMarks = int(page->viewQOpitions()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly).size());
        QCOMPARE(shownMarks, marks);

        // Maps a button to - when absent, H when hidden relative to the page, and otherwise E or
        // D; isVisibleTo ignores whether the page itself is on screen.
        auto state = [page](QPushButton *button) {
            if (!button)
                return QStringLiteral("-");
            if (!button->isVisibleTo(page))
                return QStringLiteral("H");
            return button->isEnabled() ? QStringLiteral("E") : QStringLiteral("D");
        };
        // The letters run select image, select audio, edit, matching the buttons column.
        QCOMPARE(state(page->btnSelectImage()) + state(page->btnSelectAudio()) + state(page->btnEdit()), buttons);

        // Options are clickable only before an answer is saved.
        if (!page->arrOpitionView().isEmpty()) {
            // Only rows with no saved work leave the clicked option selected; every row with a
            // saved answer, including the ignored check, must not react.
            QTest::mouseClick(page->arrOpitionView().constLast(), Qt::LeftButton);
            QCOMPARE(page->arrOpitionView().constLast()->bSelected(), userWork.isEmpty());
        }
    }

    // The kind names and the option letters.
    void namesAndLetters()
    {
        // stringWithType returns no text for 5 or -1 but does return text for 8.
        QCOMPARE(KTWorkQuestionView::stringWithType(5), QString());
        QCOMPARE(KTWorkQuestionView::stringWithType(-1), QString());
        QVERIFY(!KTWorkQuestionView::stringWithType(8).isEmpty());
        // Option letters run from A for 0 to T for 19; 20 and above give an empty string.
        QCOMPARE(KTWorkQuestionView::opitionStart(0), QStringLiteral("A"));
        QCOMPARE(KTWorkQuestionView::opitionStart(19), QStringLiteral("T"));
        QCOMPARE(KTWorkQuestionView::opitionStart(20), QString());
        Page fixture(qfix::work(), 1);
        // An option reads as letter, dot, two spaces and then its text; the title reads as serial,
        // colon and the question text.
        QCOMPARE(fixture.page->arrOpitionView().at(1)->opition(), QStringLiteral("B.  Beta"));
        QCOMPARE(fixture.page->txtQInfo()->text(), QStringLiteral("1: Pick one"));
    }

    // Single choice keeps one option; multiple choice keeps the order chosen; the button and
    // the screen hear every change.
    void choices()
    {
        // Only the single-choice page gets the delegate; the multiple-choice page below runs
        // without one.
        Delegate delegate;
        Page single(qfix::work(), 1);
        single.page->setDelegate(&delegate);
        const auto rows = single.page->arrOpitionView();
        // Choosing the first and then the third option leaves only the third option's id, 103, on
        // both the page and the button.
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        QTest::mouseClick(rows.at(2), Qt::LeftButton);
        QCOMPARE(single.page->arrOpitionIds(), QStringList{QStringLiteral("103")});
        QCOMPARE(single.button->arrOpitionsId(), QStringList{QStringLiteral("103")});
        QVERIFY(!rows.at(0)->bSelected());
        // The row that lost its choice goes back to the plain colour, while the chosen row takes
        // the highlight.
        QCOMPARE(rows.at(0)->backgroundColor(), QColor(246, 247, 251));
        QCOMPARE(rows.at(2)->backgroundColor(), QColor(49, 204, 172));
        // The delegate's newest call carries the same single id.
        QCOMPARE(delegate.submitStatus.constLast(), QStringList{QStringLiteral("103")});
        // Clicking the chosen option again keeps it chosen.
        QTest::mouseClick(rows.at(2), Qt::LeftButton);
        QCOMPARE(single.button->arrOpitionsId(), QStringList{QStringLiteral("103")});

        // Clicks on rows 1, 0, 1 select 202, select 201 and then drop 202, leaving 201; a fourth
        // click puts 202 at the end, so the ids keep the order they were clicked in.
        Page multiple(qfix::work(), 2);
        const auto boxes = multiple.page->arrOpitionView();
        QTest::mouseClick(boxes.at(1), Qt::LeftButton);
        QTest::mouseClick(boxes.at(0), Qt::LeftButton);
        QTest::mouseClick(boxes.at(1), Qt::LeftButton);
        QCOMPARE(multiple.button->arrOpitionsId(), QStringList{QStringLiteral("201")});
        QTest::mouseClick(boxes.at(1), Qt::LeftButton);
        QCOMPARE(multiple.button->arrOpitionsId(), (QStringList{QStringLiteral("201"), QStringLiteral("202")}));
    }

    // A page built again for the same question shows what the button holds, and the button
    // holds nothing the page does not show.
    void rebuildShowsTheComposedAnswer()
    {
        Page multiple(qfix::work(), 2);
        // An unknown id, 999, is put in the button before rebuilding; build must drop it while
        // keeping the order of 203 and 201.
        multiple.button->setArrOpitionsId({QStringLiteral("203"), QStringLiteral("999"), QStringLiteral("201")});
        multiple.build(700, 900);
        QCOMPARE(multiple.button->arrOpitionsId(), (QStringList{QStringLiteral("203"), QStringLiteral("201")}));
        // Row 2 holds id 203 and is selected; row 1 (202) is not.
        QVERIFY(multiple.page->arrOpitionView().at(2)->bSelected());
        QVERIFY(!multiple.page->arrOpitionView().at(1)->bSelected());

        Page fillIn(qfix::work(), 4);
        auto *field = fillIn.page->viewTxtFillInAnswerContainer()->txtAnswer();
        field->setFocus();
        // Typed text reaches the button at once, and after the rebuild the fresh field shows it
        // again.
        QTest::keyClicks(field, QStringLiteral("brown"));
        QCOMPARE(fillIn.button->opitionText(), QStringLiteral("brown"));
        fillIn.build(700, 900);
        QCOMPARE(fillIn.page->viewTxtFillInAnswerContainer()->txtAnswer()->stringValue(), QStringLiteral("brown"));

        // A saved comprehensive answer replaces whatever the button held.
        Page saved(qfix::work("{'userAnswerList':[{'questionId':15,'content':'Essay','attachFileList':"
                              "[{'type':'img','path':'http://127.0.0.1:9/a.png'},{'type':'pdf','name':'r.pdf',"
                              "'path':'http://127.0.0.1:9/r.pdf'}]}]}"),
                   5);
        // imageArr() is appended to directly, so it hands back the stored list; the saved answer
        // must replace that entry rather than add to it.
        saved.button->imageArr() << QUrl(QStringLiteral("file:///tmp/old.png"));
        saved.build(700, 900);
        // Only the img entry goes to imageArr; the pdf entry goes to attachedArr with its name,
        // and the saved content becomes the button's text.
        QCOMPARE(saved.button->imageArr(), QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/a.png"))});
        QCOMPARE(saved.button->attachedArr().size(), 1);
        QCOMPARE(saved.button->attachedArr().constFirst().name, QStringLiteral("r.pdf"));
        QCOMPARE(saved.button->opitionText(), QStringLiteral("Essay"));
    }

    // The answer text is cut at the limit without splitting a character, and only real changes
    // are announced, however often the page lays itself out.
    void answerTextLimits_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kept");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
        // Fill-in keeps at most 500 UTF-16 units; the comprehensive rows keep at most 1000.
        QTest::newRow("fill-in under") << 4 << QString(499, u'a') << 499;
        QTest::newRow("fill-in exactly") << 4 << QString(500, u'a') << 500;
        QTest::newRow("fill-in pasted 600") << 4 << QString(600, u'a') << 500;
        // After 499 units the pair would take units 500 and 501, so the whole pair is dropped
        // along with the b behind it, leaving 499.
        QTest::newRow("fill-in pair straddles") << 4 << QString(499, u'a') + smile + u'b' << 499;
        // After 498 units the pair ends exactly at 500, and only the b is cut.
        QTest::newRow("fill-in pair fits") << 4 << QString(498, u'a') + smile + u'b' << 500;
        QTest::newRow("comprehensive exactly") << 5 << QString(1000, u'x') << 1000;
        // The same rule at the comprehensive limit: 999 units plus a pair that would cross 1000
        // keeps 999.
        QTest::newRow("comprehensive pair straddles") << 5 << QString(999, u'x') + smile << 999;
    }
    void answerTextLimits()
    {
        QFETCH(int, serial);
        QFETCH(QString, typed);
        QFETCH(int, kept);
        Page fixture(qfix::work(), serial);
        KTWorkQuestionView *page = fixture.page;
        // Serial 4 uses the fill-in container; every other serial in these rows uses the
        // comprehensive one.
        KTQAnswerTextFileld *field = serial == 4 ? page->viewTxtFillInAnswerContainer()->txtAnswer()
                                                 : page->viewComprehensiveAnswerContainer()->txtAnswer();
        int announced = 0;
        QObject watcher;
        // The observer is registered with the local watcher as its owner and counts every
        // answer-text-changed notification.
        KTNotificationCenter::defaultCenter().addObserver(&watcher, knotification_answertxtchanged,
                                                          [&](const KTNotification &) { ++announced; });
        // A single insert, even one that gets cut, must produce exactly one announcement.
        field->insertPlainText(typed);
        QCOMPARE(field->stringValue().size(), kept);
        // The button holds the same prefix the field kept.
        QCOMPARE(fixture.button->opitionText(), typed.left(kept));
        // The kept text never ends on a lone high surrogate.
        QVERIFY(!field->stringValue().back().isHighSurrogate());
        QCOMPARE(announced, 1);
        // Layout passes and size queries announce nothing.
        page->layoutNow();
        page->resize(500, 900);
        page->layoutNow();
        QVERIFY(hvtest::waitPastTimers(0));
        QCOMPARE(announced, 1);
        // Narrowing the page wraps the long text into more lines, so the document grows; QTRY
        // allows for a layout that runs later.
        const double before = page->documentHeight();
        page->resize(300, 900);
        QTRY_VERIFY(page->documentHeight() > before);
    }

    // A submitted fill-in answer shows its text in the colours of its rightness, read-only.
    void submittedFillIn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("border");
        // Each status maps to its background and border colours for the submitted box.
        QTest::newRow("right") << 1 << QColor(243, 255, 249) << QColor(163, 235, 198);
        QTest::newRow("wrong") << 0 << QColor(255, 245, 245) << QColor(255, 164, 164);
    }
    void submittedFillIn()
    {
        QFETCH(int, status);
        QFETCH(QColor, background);
        QFETCH(QColor, border);
        // The status number is spliced into the saved fill-in answer, so both rows differ only in
        // correctStatus.
        Page fixture(qfix::work("{'userAnswerList':[{'questionId':14,'optionText':'fox','correctStatus':"
                                + QByteArray::number(status) + "}]}"),
                     4);
        KTQAnswerContainerView *box = fixture.page->viewTxtFillInAnswerContainer();
        QCOMPARE(box->txtAnswer()->stringValue(), QStringLiteral("fox"));
        // A submitted answer cannot be edited.
        QVERIFY(!box->txtAnswer()->isEditable());
        QCOMPARE(box->backgroundColor(), background);
        QCOMPARE(box->borderColor(), border);
    }

    // An answer box that takes typing announces the focus, and every box draws its border
    // then; a saved answer announces nothing, also when it is reopened for editing.
    void focusAnnounces_data()
    {
        QTest::addColumn<QByteArray>("userWork");
        QTest::addColumn<int>("serial");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("announced");
        // Only boxes without a saved answer announce focus; a saved answer that was reopened is
        // editable yet still announces nothing.
        QTest::newRow("fill-in, new") << QByteArray() << 4 << false << true << 1;
        QTest::newRow("fill-in, saved right")
            << QByteArray("{'userAnswerList':[{'questionId':14,'optionText':'fox','correctStatus':1}]}") << 4 << false
            << false << 0;
        QTest::newRow("fill-in, saved wrong")
            << QByteArray("{'userAnswerList':[{'questionId':14,'optionText':'cat','correctStatus':0}]}") << 4 << false
            << false << 0;
        QTest::newRow("comprehensive, new") << QByteArray() << 5 << false << true << 1;
        QTest::newRow("comprehensive, saved") << QByteArray("{'userAnswerList':[{'questionId':15,'content':'Essay'}]}")
                                              << 5 << false << false << 0;
        QTest::newRow("comprehensive, reopened for editing")
            << QByteArray("{'userAnswerList':[{'questionId':15,'content':'Essay'}]}") << 5 << true << true << 0;
    }
    void focusAnnounces()
    {
        QFETCH(QByteArray, userWork);
        QFETCH(int, serial);
        QFETCH(bool, reopen);
        QFETCH(bool, editable);
        QFETCH(int, announced);
        Page fixture(qfix::work(userWork), serial);
        // The host window has to be active before setFocus can give the field real keyboard focus.
        QApplication::setActiveWindow(fixture.host.get());
        QVERIFY(QTest::qWaitForWindowActive(fixture.host.get()));
        if (reopen)
            fixture.page->editComprehensiveAnswer();
        KTQAnswerContainerView *box = serial == 4 ? fixture.page->viewTxtFillInAnswerContainer()
                                                  : fixture.page->viewComprehensiveAnswerContainer();
        // The border is recorded before focus so that boxes which do not announce can be checked
        // as unchanged.
        const int widthBefore = box->borderWidth();
        const QColor colourBefore = box->borderColor();
        // A box that takes typing has no border until the first focus.
        if (announced)
            QCOMPARE(widthBefore, 0);
        // Counts answer-respond notifications sent while the field gains focus.
        int responded = 0;
        QObject watcher;
        KTNotificationCenter::defaultCenter().addObserver(&watcher, knotification_answerrespond,
                                                          [&](const KTNotification &) { ++responded; });
        box->txtAnswer()->setFocus();
        QTRY_VERIFY(box->txtAnswer()->hasFocus());
        QCOMPARE(box->txtAnswer()->isEditable(), editable);
        QCOMPARE(responded, announced);
        // Focus gives an announcing box a one-pixel border in the fixed colour, and typing then
        // reaches the button.
        if (announced) {
            QCOMPARE(box->borderWidth(), 1);
            QCOMPARE(box->borderColor(), QColor(228, 230, 238));
            QTest::keyClicks(box->txtAnswer(), QStringLiteral("ok"));
            QCOMPARE(fixture.button->opitionText(), QStringLiteral("ok"));
        } else {
            // A box that does not announce keeps the border it had before focus.
            QCOMPARE(box->borderWidth(), widthBefore);
            QCOMPARE(box->borderColor(), colourBefore);
        }
    }

    // Question attachments become chips with decoded names.
    void questionChips()
    {
        // Question 5 carries exactly one attachment, shown as a chip whose name and numeric type
        // come from the fixture's work.
        Page fixture(qfix::work(), 5);
        QCOMPARE(fixture.page->arrAttachedView().size(), 1);
        QCOMPARE(fixture.page->arrAttachedView().constFirst()->name(), QStringLiteral("notes one.pdf"));
        QCOMPARE(fixture.page->arrAttachedView().constFirst()->type(), qint64(4));
    }
};

// The moc file included after this line supplies the Q_OBJECT metadata that a class declared in a
// .cpp file needs.
HV_TEST_MAIN(TestQuestionPage)
#include "tst_questionpage.moc"

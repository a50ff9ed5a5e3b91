#include "../materials/MaterialsFixture.h"
#include "FileDialogAnswer.h"
#include "HomeworkFixture.h"

#include "homework/KTAnswerOutbox.h"
#include "homework/KTHomeworkViewController.h"
#include "homework/KTWorkSerialButton.h"
#include "platform/KTCaptureAccess.h"
#include "platform/KTImageLoader.h"
#include "question/KTQAnswerContainerView.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTQImageView.h"
#include "question/KTRecordViewController.h"
#include "question/KTWavFile.h"
#include "question/KTWorkQuestionView.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "timetable/KTLessonRouter.h"

#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>

using namespace fake::seed;

// Orders of presses on the homework screen against the demo school, which holds the requests
// a row names unhandled and unanswered until the row lets them go. Each row is a script of steps; it checks what the
// school received (uploads, inserts, updates, statuses and fetches of the homework, in order),
// what the student sees on the way, and that a recording stays on disk while an answer still
// names it. The homework is the one not started: 1 single choice, 2 multiple choice, 3 true or
// false (a comprehensive question where a row says "essay 3"), 4 fill-in, 5 comprehensive.
//
// Steps:
//   open / reopen            the screen of the homework as the school holds it now
//   card / opened            the student presses the homework on the timetable; its screen opens
//   show N / click N         the student clicks number N (unless shown / even when shown)
//   loaded N                 the pictures of question N's answer have arrived
//   choose N K               clicks option K of question N
//   type N TEXT              writes TEXT into question N's answer (which must take it); with
//                            no TEXT, empties it
//   edit N                   presses Edit on question N
//   pick N NAME              picks the picture NAME (made on first use) through the file dialog
//   dialog N / choose NAME   opens the file dialog on question N, and later picks NAME in it
//   record N NAME            a recording NAME saved on question N
//   recorder N / save        opens the recorder on question N and records; later saves
//   submit, back, signout    the student presses Submit (it must be enabled) or Back, or is
//                            signed out (the window goes and the token with it)
//   hold/release/held WHAT   the school holds (lets go, has held) the requests of WHAT, unhandled
//                            and unanswered: upload, insert, update, detail or status
//   refuse/accept detail     the school refuses (answers again) the homework's fetch
//   stall detail             the school reads the homework for its next fetch at once, and
//                            answers it when released
//   ended                    nothing of the homework is on its way any more
//   homework awaiting        the homework answered in full, awaiting its check, instead
//   homework started         the homework started, 2, 3 and 5 not answered yet, instead
//   essay N                  question N becomes comprehensive (before opening)
//   big N                    question N's saved answer holds a picture of 16.8 megapixels,
//                            stored on the school (before opening)
// What the student sees:
//   sees saving N            N is shown, its page takes no change and Submit is off
//   sees uploading / sees uncovered   the upload's indicator covers (does not cover) the window
//   sees editable N          N is shown and its page takes changes
//   sees read N              N is shown with its saved answer, offering Previous and Next, not
//                            Submit (not being edited)
//   sees saved N / sees open N   N has (has no) saved answer
//   sees media N K           N's page shows K pictures, clips and files
//   sees answer N ANSWER     N's page holds ANSWER: the numbers of the options chosen ("1,3"),
//                            or the text written
//   toast KEY [ARG]          one message, the text of KEY (with ARG); "toast -" none
//   exists NAME / gone NAME  the recording NAME is on disk (removed)
class TestAnswerOrders : public QObject {
    Q_OBJECT

    HomeworkFixture f;
    MainWindowHost m_host;
    QTemporaryDir m_files;
    qint64 w = kWorkNotStarted;

    QPointer<KTHomeworkViewController> m_screen;
    QPointer<QFileDialog> m_dialog;
    QPointer<KTRecordViewController> m_recorder;
    QHash<QString, QString> m_paths; // picture or recording name → path
    QStringList m_log;

    static QString pathOf(const QString &what)
    {
        if (what == QLatin1String("upload"))
            return kUploadPath;
        if (what == QLatin1String("insert"))
            return kAnswerInsertPath;
        if (what == QLatin1String("update"))
            return kAnswerUpdatePath;
        if (what == QLatin1String("status"))
            return kWorkStatusPath;
        return kHomeworkDetailPath;
    }
    fake::HttpServer &serverOf(const QString &what)
    {
        return what == QLatin1String("upload") ? static_cast<fake::HttpServer &>(f.school->upload()) : f.rest();
    }

    // What one request tells of the answer it carries.
    QString entryOf(const fake::HttpRequest &req) const
    {
        if (req.path == kUploadPath)
            return QStringLiteral("upload");
        const QJsonObject body = SchoolFixture::body(req);
        const qint64 question = body.value(QStringLiteral("questionId")).toInteger() - w * 10;
        if (req.path == kAnswerInsertPath || req.path == kAnswerUpdatePath) {
            const QString request = req.path == kAnswerInsertPath ? QStringLiteral("insert") : QStringLiteral("update");
            QString entry = QStringLiteral("%1 %2").arg(request).arg(question);
            if (body.contains(QStringLiteral("optionIds")))
                entry += QStringLiteral(" [%1]").arg(optionNumbers(body.value(QStringLiteral("optionIds")).toString().split(QLatin1Char(','))));
            if (body.contains(QStringLiteral("optionText")))
                entry += QStringLiteral(" '%1'").arg(body.value(QStringLiteral("optionText")).toString());
            if (body.contains(QStringLiteral("content")))
                entry += QStringLiteral(" '%1' files=%2")
                             .arg(body.value(QStringLiteral("content")).toString())
                             .arg(body.value(QStringLiteral("attachFileList")).toArray().size());
            return entry;
        }
        if (req.path == kWorkStatusPath)
            return QStringLiteral("status %1").arg(body.value(QStringLiteral("status")).toInt());
        if (req.path == kHomeworkDetailPath)
            return QStringLiteral("detail");
        return QString();
    }

    // The numbers of the options (1 for the first) whose ids are `ids`, in their order.
    QString optionNumbers(const QStringList &ids) const
    {
        QStringList numbers;
        for (const QString &id : ids)
            numbers << QString::number(id.toLongLong() % 10);
        return numbers.join(QLatin1Char(','));
    }

    KTWorkSerialButton *button(int n) const { return m_screen->arrSerailList().at(n - 1); }
    KTWorkQuestionView *page() const { return m_screen ? m_screen->questionView() : nullptr; }

    void open()
    {
        m_screen = static_cast<KTHomeworkViewController *>(KTHomeworkViewController::makeScreen(f.homework(w)));
        m_host.push(m_screen);
        QTRY_VERIFY(m_screen->btnSelectedSerial() && page());
    }

    void show(int n)
    {
        QVERIFY(m_screen);
        KTWorkSerialButton *b = button(n);
        if (m_screen->btnSelectedSerial() == b && page() && page()->btnSelected() == b)
            return;
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_VERIFY(m_screen->btnSelectedSerial() == b && page() && page()->btnSelected() == b);
        page()->layoutNow();
    }

    QString picture(const QString &name, QSize size = QSize(8, 6))
    {
        if (!m_paths.contains(name)) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(qRgb(int(qHash(name) % 200), 90, 160));
            const QString path = m_files.filePath(name);
            image.save(path);
            m_paths.insert(name, path);
        }
        return m_paths.value(name);
    }

    static void answerMicrophone(KTCaptureAccess::Status status)
    {
        KTCaptureAccess::setProberForTesting(
            [status](KTCaptureAccess::Device, std::function<void(KTCaptureAccess::Status)> answer) { answer(status); });
    }

    // Question `n` of the seeded homework becomes comprehensive: no options, and an answer of
    // its kind on the school.
    void makeEssay(int n)
    {
        QJsonObject &record = f.seeded(w).record;
        QJsonArray questions = record.value(QStringLiteral("qmsQuestionList")).toArray();
        QJsonObject question = questions.at(n - 1).toObject();
        question.insert(QStringLiteral("type"), 8);
        question.insert(QStringLiteral("optionList"), QJsonArray{});
        questions.replace(n - 1, question);
        record.insert(QStringLiteral("qmsQuestionList"), questions);
    }

    // The saved answer of question `n` holds, in place of its picture, one of 16.8 megapixels
    // stored on the school; the same picture is a file the student may pick.
    void makeBigSavedPicture(int n)
    {
        const QString path = picture(QStringLiteral("big.png"), QSize(4200, 4000));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QUrl stored = f.school->upload().store(0, QStringLiteral("big.png"), file.readAll(), "image/png");
        QJsonObject &record = f.seeded(w).record;
        QJsonObject work = record.value(QStringLiteral("userWork")).toObject();
        QJsonArray answers = work.value(QStringLiteral("userAnswerList")).toArray();
        for (int i = 0; i < answers.size(); ++i) {
            QJsonObject answer = answers.at(i).toObject();
            if (answer.value(QStringLiteral("questionId")).toInteger() != w * 10 + n)
                continue;
            QJsonArray files = answer.value(QStringLiteral("attachFileList")).toArray();
            QJsonObject image = files.at(0).toObject();
            image.insert(QStringLiteral("path"), stored.toString());
            files.replace(0, image);
            answer.insert(QStringLiteral("attachFileList"), files);
            answers.replace(i, answer);
        }
        work.insert(QStringLiteral("userAnswerList"), answers);
        record.insert(QStringLiteral("userWork"), work);
        record.insert(QStringLiteral("userWorkList"), QJsonArray{work});
    }

    void run(const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString verb = words.value(0);
        const int n = words.value(1).toInt();
        const QString rest = words.mid(2).join(QLatin1Char(' '));
        if (verb == QLatin1String("open") || verb == QLatin1String("reopen")) {
            open();
        } else if (verb == QLatin1String("card")) {
            // The timetable's router, on the window's first screen.
            auto *router = new KTLessonRouter(m_host.stack()->viewControllers().first(), nullptr);
            auto lesson = std::make_shared<KTLessonModel>();
            auto listed = std::make_shared<KTHomeworkModel>();
            listed->setWorkId(w);
            lesson->setHomeworkModel(listed);
            router->homeworkButton(lesson);
            QVERIFY(router->isHomeworkPending());
        } else if (verb == QLatin1String("opened")) {
            QTRY_VERIFY(qobject_cast<KTHomeworkViewController *>(m_host.top()));
            QTRY_VERIFY(!m_host.stack()->isAnimating());
            m_screen = qobject_cast<KTHomeworkViewController *>(m_host.top());
            QTRY_VERIFY(m_screen->btnSelectedSerial() && page());
        } else if (verb == QLatin1String("ended")) {
            QTRY_VERIFY(KTAnswerOutbox::sharedInstance().findChildren<KTAnswerQueue *>().isEmpty());
        } else if (verb == QLatin1String("homework")) {
            const QString which = words.value(1);
            w = which == QLatin1String("awaiting") ? kWorkAwaitingCheck
                : which == QLatin1String("started") ? kWorkNotCompleted
                                                    : kWorkNotStarted;
        } else if (verb == QLatin1String("show")) {
            show(n);
        } else if (verb == QLatin1String("click")) {
            QTest::mouseClick(button(n), Qt::LeftButton);
            QTRY_VERIFY(page() && page()->btnSelected() == button(n));
        } else if (verb == QLatin1String("loaded")) {
            show(n);
            for (KTQImageView *picture : page()->arrComprehensiveImage())
                QTRY_VERIFY_WITH_TIMEOUT(!picture->image().isNull(), 15000);
        } else if (verb == QLatin1String("choose") && words.size() == 3) {
            show(n);
            QTest::mouseClick(page()->arrOpitionView().at(words.value(2).toInt() - 1), Qt::LeftButton);
        } else if (verb == QLatin1String("type")) {
            show(n);
            KTQAnswerContainerView *box = page()->viewComprehensiveAnswerContainer();
            if (!box)
                box = page()->viewTxtFillInAnswerContainer();
            QVERIFY(box);
            KTQAnswerTextFileld *field = box->txtAnswer();
            QVERIFY2(field->isEnabled() && !field->isReadOnly(), "the answer takes no text");
            field->setPlainText(rest);
            QCOMPARE(button(n)->opitionText(), rest);
        } else if (verb == QLatin1String("edit")) {
            show(n);
            QVERIFY(page()->btnEdit()->isVisible() && page()->btnEdit()->isEnabled());
            QTest::mouseClick(page()->btnEdit(), Qt::LeftButton);
        } else if (verb == QLatin1String("pick") || verb == QLatin1String("dialog")) {
            show(n);
            QVERIFY2(page()->btnSelectImage()->isEnabled(), "the answer takes no file");
            QTest::mouseClick(page()->btnSelectImage(), Qt::LeftButton);
            m_dialog = m_host.window->mainWindow()->findChild<QFileDialog *>();
            QVERIFY(m_dialog);
            if (verb == QLatin1String("pick"))
                run(QStringLiteral("choose ") + rest);
        } else if (verb == QLatin1String("choose")) {
            QVERIFY(m_dialog);
            hvtest::answerFileDialog(m_dialog, QUrl::fromLocalFile(picture(words.value(1))));
            QTRY_VERIFY(!m_dialog);
        } else if (verb == QLatin1String("record")) {
            show(n);
            const QDir folder(KTRecordViewController::recordingsFolder());
            QVERIFY(folder.mkpath(QStringLiteral(".")));
            const QString path = folder.filePath(rest + QStringLiteral(".wav"));
            KTWavFile wav(11025, 2);
            QVERIFY(wav.open(path));
            wav.write(QByteArray(4400, '\0'));
            wav.close();
            m_paths.insert(rest, path);
            page()->saveReord(path);
        } else if (verb == QLatin1String("recorder")) {
            show(n);
            answerMicrophone(KTCaptureAccess::Status::Granted);
            QTest::mouseClick(page()->btnSelectAudio(), Qt::LeftButton);
            KTBaseViewController *root = KTCurrentWindow::contentViewController();
            QTRY_VERIFY(!root->presentedViewControllers().empty()
                        && qobject_cast<KTRecordViewController *>(root->presentedViewControllers().back()));
            KTCaptureAccess::setProberForTesting({});
            m_recorder = qobject_cast<KTRecordViewController *>(root->presentedViewControllers().back());
            QTest::mouseClick(m_recorder->btnRecord(), Qt::LeftButton);
            const QString path = m_recorder->cachePath();
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 44, 10000);
            QTest::mouseClick(m_recorder->btnRecord(), Qt::LeftButton);
            m_paths.insert(QStringLiteral("recorded"), path);
        } else if (verb == QLatin1String("save")) {
            QVERIFY(m_recorder);
            QTest::mouseClick(m_recorder->btnSave(), Qt::LeftButton);
            QTRY_VERIFY(!m_recorder);
        } else if (verb == QLatin1String("submit")) {
            QVERIFY2(m_screen->btnSubmit()->isVisible() && m_screen->btnSubmit()->isEnabled(), "Submit is off");
            QTest::mouseClick(m_screen->btnSubmit(), Qt::LeftButton);
        } else if (verb == QLatin1String("back")) {
            QTest::mouseClick(m_screen->btnBack(), Qt::LeftButton);
            QTRY_VERIFY(!m_screen);
            QTRY_VERIFY(!m_host.stack()->isAnimating());
        } else if (verb == QLatin1String("signout")) {
            // What a sign-out does: the token goes, and the main window with its screens.
            KTNetAPIClientManager::sharedInstance().defaultClient()->clearAuthorization();
            std::unique_ptr<KTMainWindowController> old = std::move(m_host.window);
            m_host.window = std::make_unique<KTMainWindowController>();
            KTCurrentWindow::setCurrentWindowController(m_host.window.get());
            m_host.window->showWindow();
            old.reset();
            QTRY_VERIFY(!m_screen);
        } else if (verb == QLatin1String("hold")) {
            serverOf(words.value(1)).holdRequestsTo(pathOf(words.value(1)));
        } else if (verb == QLatin1String("release")) {
            serverOf(words.value(1)).releaseHeld(pathOf(words.value(1)));
        } else if (verb == QLatin1String("held")) {
            QTRY_VERIFY(serverOf(words.value(1)).heldCount(pathOf(words.value(1))) > 0);
        } else if (verb == QLatin1String("refuse")) {
            f.rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
                if (req.path == kHomeworkDetailPath)
                    SchoolFixture::refuse(resp, QStringLiteral("服务繁忙"));
            });
        } else if (verb == QLatin1String("stall")) {
            f.rest().setResponseHook([once = true](const fake::HttpRequest &req, fake::HttpResponse &resp) mutable {
                if (req.path == kHomeworkDetailPath && std::exchange(once, false))
                    resp.held = true;
            });
        } else if (verb == QLatin1String("accept")) {
            QTRY_VERIFY(f.rest().allServed(kHomeworkDetailPath));
            f.rest().setResponseHook({});
        } else if (verb == QLatin1String("essay")) {
            makeEssay(n);
        } else if (verb == QLatin1String("big")) {
            makeBigSavedPicture(n);
        } else if (verb == QLatin1String("sees") && words.value(1) == QLatin1String("answer")) {
            show(words.value(2).toInt());
            KTWorkSerialButton *b = button(words.value(2).toInt());
            // A saved answer's page shows the answer the school holds.
            const auto held = [&] {
                if (const auto saved = b->bSubmited() ? b->userAnswerModel() : nullptr) {
                    if (!saved->optionIds().isEmpty())
                        return optionNumbers(saved->optionIds().split(QLatin1Char(',')));
                    return saved->optionText().isEmpty() ? saved->content() : saved->optionText();
                }
                return b->arrOpitionsId().isEmpty() ? b->opitionText() : optionNumbers(b->arrOpitionsId());
            };
            QTRY_COMPARE(held(), words.mid(3).join(QLatin1Char(' ')));
        } else if (verb == QLatin1String("sees")) {
            sees(words.value(1), words.value(2).toInt(), words.value(3).toInt());
        } else if (verb == QLatin1String("toast")) {
            const QString key = words.value(1);
            QStringList expected;
            if (key != QLatin1String("-"))
                expected << (words.size() > 2 ? KTLocalizedString(key).arg(words.mid(2).join(QLatin1Char(' ')))
                                              : KTLocalizedString(key));
            if (!expected.isEmpty())
                QTRY_VERIFY(!m_host.toasts().isEmpty());
            QCOMPARE(m_host.takeToasts(), expected);
        } else if (verb == QLatin1String("exists")) {
            QVERIFY2(QFile::exists(m_paths.value(words.value(1))), qPrintable(words.value(1)));
        } else if (verb == QLatin1String("gone")) {
            QTRY_VERIFY2(!QFile::exists(m_paths.value(words.value(1))), qPrintable(words.value(1)));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
        }
    }

    void sees(const QString &what, int n, int count)
    {
        QVERIFY(m_screen);
        if (what == QLatin1String("uploading") || what == QLatin1String("uncovered")) {
            QTRY_COMPARE(bool(m_screen->workIndicatorVC()), what == QLatin1String("uploading"));
            return;
        }
        if (what == QLatin1String("saved") || what == QLatin1String("open")) {
            QTRY_COMPARE(button(n)->bSubmited(), what == QLatin1String("saved"));
            return;
        }
        show(n);
        if (what == QLatin1String("saving")) {
            QVERIFY2(!page()->isEnabled(), "the page takes changes");
            QVERIFY2(!m_screen->btnSubmit()->isVisible() || !m_screen->btnSubmit()->isEnabled(), "Submit is on");
        } else if (what == QLatin1String("read")) {
            QTRY_VERIFY(m_screen->btnNext()->isVisible() && !m_screen->btnSubmit()->isVisible());
            QVERIFY(button(n)->bSubmited() && !button(n)->bEdit());
        } else if (what == QLatin1String("editable")) {
            QVERIFY2(page()->isEnabled(), "the page takes no change");
        } else if (what == QLatin1String("media")) {
            QTRY_COMPARE(page()->mediaCount(), count);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown sight: ") + what));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        KTHomeworkViewController::registerWithTimetable();
    }

    void init()
    {
        // A fresh school and window each row: a sign-out takes the token and the window.
        QVERIFY(f.start());
        QVERIFY(m_host.start());
        m_log.clear();
        m_paths.clear();
        w = kWorkNotStarted;
        KTImageLoader::sharedInstance().clearMemoryCache();
    }

    void cleanup()
    {
        if (f.school) {
            f.school->upload().releaseHeld();
            f.rest().releaseHeld();
        }
        m_host.popToRoot();
        QTRY_VERIFY(hvtest::restIdle());
        m_host.stop();
        // No queue outlives its row, and none is left for the application's teardown: each has
        // ended and gone before the next row's school, or the end of the program.
        QTRY_VERIFY(KTAnswerOutbox::sharedInstance().findChildren<KTAnswerQueue *>().isEmpty());
    }

    void pressOrders_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("received");
        const QString essay = QStringLiteral("a long essay");   // more than 9 characters
        const QString other = QStringLiteral("another essay");

        // Files chosen in a dialog opened while the answer waited: while it still waits they go
        // with it; once its turn has come they are refused with a word, never added to an
        // answer already sent.
        QTest::newRow("files chosen after the waiting answer was sent")
            << QStringList{"essay 3", "open", "hold upload", "type 5 a long essay", "pick 5 a.png", "submit",
                           "type 3 another essay", "submit", "sees editable 3", "dialog 3", "hold insert",
                           "release upload", "held insert", "release insert", "hold insert", "held insert",
                           "choose b.png", "toast FILES_NOT_ADDED", "sees media 3 0", "release insert", "sees saved 3",
                           "sees media 3 0"}
            << QStringList{"upload", "insert 5 'a long essay' files=1", "detail", "insert 3 'another essay' files=0",
                           "detail"};
        QTest::newRow("files chosen while the answer waits go with it")
            << QStringList{"essay 3", "open", "hold upload", "type 5 a long essay", "pick 5 a.png", "submit",
                           "type 3 another essay", "submit", "dialog 3", "choose b.png", "sees media 3 1",
                           "release upload", "sees saved 3", "sees media 3 1", "toast -"}
            << QStringList{"upload", "insert 5 'a long essay' files=1", "detail", "upload",
                           "insert 3 'another essay' files=1", "detail"};
        QTest::newRow("recording saved after the waiting answer was sent")
            << QStringList{"essay 3", "open", "hold upload", "type 5 a long essay", "pick 5 a.png", "submit",
                           "type 3 another essay", "submit", "recorder 3", "hold insert", "release upload",
                           "held insert", "release insert", "hold insert", "held insert", "save",
                           "toast RECORDING_NOT_KEPT", "gone recorded", "sees media 3 0", "release insert",
                           "sees saved 3", "sees media 3 0"}
            << QStringList{"upload", "insert 5 'a long essay' files=1", "detail", "insert 3 'another essay' files=0",
                           "detail"};

        // An edit of a saved comprehensive answer, waiting behind another save, is sent though
        // the student shows its question again, or leaves.
        const QStringList storedEssay{"open", "type 5 a long essay", "submit", "sees saved 5", "hold insert",
                                      "choose 1 1", "submit", "edit 5", "type 5 the essay changed", "submit"};
        const QStringList afterEdit{"insert 5 'a long essay' files=0", "detail", "insert 1 [1]", "detail", "status 0",
                                    "update 5 'the essay changed' files=0", "detail"};
        QTest::newRow("edit waiting, its question shown again")
            << storedEssay + QStringList{"show 2", "show 5", "release insert", "sees saved 5", "toast -"} << afterEdit;
        QTest::newRow("edit waiting, its question clicked again")
            << storedEssay + QStringList{"click 5", "release insert", "sees saved 5", "toast -"} << afterEdit;
        QTest::newRow("edit waiting, its question shown again, the student leaves")
            << storedEssay + QStringList{"show 2", "show 5", "back", "release insert", "toast -"} << afterEdit;

        // Stored while the homework could not be fetched again, then changed while another
        // answer saves: the change goes over the stored answer, on the screen or after it.
        const QStringList unrefreshed{"open", "type 5 a long essay", "refuse detail", "submit",
                                      "toast HOMEWORK_REFRESH_FAILED", "accept detail", "hold insert", "choose 1 1",
                                      "submit", "type 5 the essay changed", "submit"};
        const QStringList changedOver{"insert 5 'a long essay' files=0", "detail", "insert 1 [1]", "detail", "status 0",
                                      "update 5 'the essay changed' files=0", "detail"};
        QTest::newRow("stored, not refreshed, changed while another saves")
            << unrefreshed + QStringList{"release insert", "sees saved 5", "toast -"} << changedOver;
        QTest::newRow("stored, not refreshed, changed, the student leaves")
            << unrefreshed + QStringList{"back", "release insert", "toast -"} << changedOver;

        // A recording added after the refresh failed stays on disk until it is uploaded, though
        // the student leaves while the homework is being fetched again.
        QTest::newRow("recording added to a stored answer not refreshed, the student leaves")
            << QStringList{"open", "type 5 a long essay", "refuse detail", "submit", "toast HOMEWORK_REFRESH_FAILED",
                           "accept detail", "record 5 late", "hold detail", "submit", "held detail", "back",
                           "exists late", "release detail", "gone late", "toast -"}
            << QStringList{"insert 5 'a long essay' files=0", "detail", "detail", "upload",
                           "update 5 'a long essay' files=1", "detail"};

        // The homework opened again while an answer is on its way shows it as being saved and
        // offers it again only once its reply has come; the status goes once, in order.
        QTest::newRow("reopened while an answer is on its way")
            << QStringList{"open", "hold insert", "choose 1 1", "submit", "back", "reopen", "sees saving 1",
                           "type 4 12", "submit", "release insert", "sees saved 1", "sees saved 4", "toast -"}
            << QStringList{"insert 1 [1]", "detail", "status 0", "insert 4 '12'", "detail"};
        // Opened from the timetable while the last answer lands: the fetch read before the answer
        // was stored and answered after it is not what the screen shows.
        QTest::newRow("opened as its last answer lands")
            << QStringList{"open", "hold insert", "choose 1 1", "submit", "back", "stall detail", "card",
                           "held detail", "release insert", "ended", "release detail", "opened", "sees saved 1",
                           "toast -"}
            << QStringList{"insert 1 [1]", "detail", "detail", "status 0", "detail"};
        QTest::newRow("reopened while a recording's upload is on its way")
            << QStringList{"open", "hold upload", "type 5 a long essay", "record 5 voice", "submit", "sees uploading",
                           "back", "reopen", "sees uploading", "sees saving 5", "sees media 5 1", "exists voice",
                           "release upload", "sees uncovered", "sees saved 5", "toast -"}
            << QStringList{"upload", "insert 5 'a long essay' files=1", "detail"};

        // A saved web picture is told apart by its digest whatever its size: picking its file
        // again adds nothing.
        QTest::newRow("a large saved picture picked again")
            << QStringList{"homework awaiting", "big 5", "open", "loaded 5", "sees media 5 2", "edit 5",
                           "pick 5 big.png", "sees media 5 2",
                           "submit", "sees saved 5", "toast -"}
            << QStringList{"update 5 '我读完了第一段。' files=2", "detail"};

        // A stored answer whose homework could not be fetched again, submitted again behind
        // another answer: the other's fetch shows it stored, so its own save ends before it is
        // under way. It ends once, and the queue goes on.
        const QStringList storedThenBehind{"refuse detail", "submit", "toast HOMEWORK_REFRESH_FAILED", "accept detail",
                                           "hold insert"};
        QTest::newRow("stored fill-in submitted again behind another")
            << QStringList{"open", "type 4 12"} + storedThenBehind
                   + QStringList{"choose 1 1", "submit", "show 4", "submit", "release insert", "sees saved 4",
                                 "sees saved 1", "toast -"}
            << QStringList{"insert 4 '12'", "detail", "insert 1 [1]", "detail", "status 0"};
        QTest::newRow("stored essay submitted again behind another")
            << QStringList{"open", "type 5 a long essay"} + storedThenBehind
                   + QStringList{"choose 1 1", "submit", "show 5", "submit", "release insert", "sees saved 5",
                                 "sees saved 1", "toast -"}
            << QStringList{"insert 5 'a long essay' files=0", "detail", "insert 1 [1]", "detail", "status 0"};
        // A choice answer ends so only once the homework has been started (no status to send).
        const QStringList started{"open", "choose 1 1", "submit", "sees saved 1", "choose 3 1"};
        const QStringList startedSent{"insert 1 [1]", "detail", "status 0", "insert 3 [1]", "detail",
                                      "insert 4 '12'", "detail"};
        QTest::newRow("stored choice submitted again behind another")
            << started + storedThenBehind
                   + QStringList{"type 4 12", "submit", "show 3", "submit", "release insert", "sees saved 3",
                                 "sees saved 4", "toast -"}
            << startedSent;
        // Changed before it goes again: the service keeps the first choice, and says so.
        QTest::newRow("stored choice changed, submitted again behind another")
            << started + storedThenBehind
                   + QStringList{"type 4 12", "submit", "choose 3 2", "submit", "release insert", "sees saved 3",
                                 "toast HOMEWORK_ANSWER_KEPT", "sees answer 3 1"}
            << startedSent;

        // A waiting answer changed into another complete answer through an incomplete one (a
        // click that clears one option before choosing another, text rewritten) goes as the
        // page last stood complete, on the screen or after it. Nothing takes back an answer
        // submitted: one emptied while it waits is still sent as it was submitted, and the page
        // then shows it saved.
        const QStringList waitBehind4{"open", "hold insert", "type 4 12", "submit"};
        const QStringList sent4{"insert 4 '12'", "detail"};
        QTest::newRow("waiting single choice, another option chosen")
            << waitBehind4 + QStringList{"choose 1 1", "submit", "choose 1 2", "release insert", "sees saved 1",
                                         "sees answer 1 2", "toast -"}
            << sent4 + QStringList{"insert 1 [2]", "detail", "status 0"};
        QTest::newRow("waiting single choice, another option chosen, the student leaves")
            << waitBehind4 + QStringList{"choose 1 1", "submit", "choose 1 2", "back", "release insert", "toast -"}
            << sent4 + QStringList{"insert 1 [2]", "detail", "status 0"};
        QTest::newRow("waiting multiple choice, its only option unchosen, another chosen")
            << waitBehind4 + QStringList{"choose 2 1", "submit", "choose 2 1", "choose 2 3", "back", "release insert",
                                         "toast -"}
            << sent4 + QStringList{"insert 2 [3]", "detail", "status 0"};
        QTest::newRow("waiting multiple choice emptied")
            << waitBehind4 + QStringList{"choose 2 1", "submit", "choose 2 1", "release insert", "sees saved 2",
                                         "sees answer 2 1", "toast -"}
            << sent4 + QStringList{"insert 2 [1]", "detail", "status 0"};
        const QStringList waitBehind1{"open", "hold insert", "choose 1 1", "submit"};
        const QStringList sent1{"insert 1 [1]", "detail", "status 0"};
        QTest::newRow("waiting fill-in, emptied and written again")
            << waitBehind1 + QStringList{"type 4 12", "submit", "type 4", "type 4 13", "back", "release insert",
                                         "toast -"}
            << sent1 + QStringList{"insert 4 '13'", "detail"};
        QTest::newRow("waiting fill-in emptied")
            << waitBehind1 + QStringList{"type 4 12", "submit", "type 4", "release insert", "sees saved 4",
                                         "sees answer 4 12", "toast -"}
            << sent1 + QStringList{"insert 4 '12'", "detail"};
        QTest::newRow("waiting essay, cut short and written again")
            << waitBehind1 + QStringList{"type 5 a long essay", "submit", "type 5 short", "type 5 the essay changed",
                                         "back", "release insert", "toast -"}
            << sent1 + QStringList{"insert 5 'the essay changed' files=0", "detail"};
        QTest::newRow("waiting essay cut short")
            << waitBehind1 + QStringList{"type 5 a long essay", "submit", "type 5 short", "release insert",
                                         "sees saved 5", "sees answer 5 a long essay", "toast -"}
            << sent1 + QStringList{"insert 5 'a long essay' files=0", "detail"};

        // The last answer finishes the work: its status follows the answer's fetch, and the
        // page shows the answer saved, not an edit of it, while the status goes and after.
        QTest::newRow("the last answer, an essay, finishes the work")
            << QStringList{"homework started", "open", "choose 2 1", "submit", "choose 3 1", "submit",
                           "type 5 a long essay", "submit", "sees read 5", "toast -"}
            << QStringList{"insert 2 [1]", "detail", "insert 3 [1]", "detail", "insert 5 'a long essay' files=0",
                           "detail", "status 1"};

        // What the last round of mends built stays.
        QTest::newRow("Submit while another save runs")
            << QStringList{"open", "hold insert", "choose 1 1", "submit", "sees saving 1", "type 4 1", "submit",
                           "type 4 12", "release insert", "sees saved 4", "toast -"}
            << QStringList{"insert 1 [1]", "detail", "status 0", "insert 4 '12'", "detail"};
        QTest::newRow("Back with answers waiting")
            << QStringList{"open", "hold insert", "choose 1 1", "submit", "type 4 12", "submit", "back",
                           "release insert", "toast -"}
            << QStringList{"insert 1 [1]", "detail", "status 0", "insert 4 '12'", "detail"};
        QTest::newRow("sign-out with answers waiting")
            << QStringList{"open", "hold insert", "choose 1 1", "submit", "type 4 12", "submit", "signout",
                           "release insert", "toast HOMEWORK_SIGNED_OUT_NOT_SAVED 4"}
            << QStringList{"insert 1 [1]"};
        QTest::newRow("stored but not refreshed")
            << QStringList{"open", "type 4 12", "refuse detail", "submit", "toast HOMEWORK_REFRESH_FAILED",
                           "accept detail", "submit", "sees saved 4", "toast -"}
            << QStringList{"insert 4 '12'", "detail", "detail"};
    }
    void pressOrders()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, received);
        QObject context;
        const auto note = [this](const fake::HttpRequest &req) {
            const QString entry = entryOf(req);
            if (!entry.isEmpty())
                m_log << entry;
        };
        connect(&f.rest(), &fake::HttpServer::requestReceived, &context, note);
        connect(&f.school->upload(), &fake::HttpServer::requestReceived, &context, note);
        for (const QString &step : steps) {
            run(step);
            if (QTest::currentTestFailed()) {
                const QString received = m_log.join(QStringLiteral("; "));
                QFAIL(qPrintable(QStringLiteral("at \"%1\"; received so far: %2").arg(step, received)));
            }
            // A recording the answer of a question names is on disk.
            for (KTWorkSerialButton *b : m_screen ? m_screen->arrSerailList() : QList<KTWorkSerialButton *>{})
                for (const QUrl &audio : b->audioArr())
                    QVERIFY2(!audio.isLocalFile() || QFile::exists(audio.toLocalFile()),
                             qPrintable(QStringLiteral("after \"%1\": %2").arg(step, audio.toLocalFile())));
        }
        // Every answer has had its reply and nothing more is on its way: no request out and no
        // job left in a queue (the next job starts from the event loop, when no request is out).
        const auto queuesIdle = [] {
            const auto queues = KTAnswerOutbox::sharedInstance().findChildren<KTAnswerQueue *>();
            return std::none_of(queues.cbegin(), queues.cend(), [](const KTAnswerQueue *q) { return q->isBusy(); });
        };
        QTRY_VERIFY(f.rest().allServed() && f.school->upload().allServed() && hvtest::restIdle() && queuesIdle());
        QCOMPARE(m_log, received);
    }
};

HV_TEST_MAIN(TestAnswerOrders)
#include "tst_answerorders.moc"

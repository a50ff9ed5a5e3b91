#include "FileDialogAnswer.h"
#include "../platform/CaptureMachine.h"
#include "HttpServer.h"
#include "HvTest.h"
#include "QuestionFixture.h"
#include "platform/KTImageLoader.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTQAnswerContainerView.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTQAttachedView.h"
#include "question/KTQAudioPlayerView.h"
#include "question/KTQImageView.h"
#include "platform/KTCaptureAccess.h"
#include "question/KTQRankLabelView.h"
#include "question/KTQRankView.h"
#include "question/KTRecordViewController.h"
#include "shell/KTAlertViewController.h"
#include "question/KTQuestionNotifications.h"
#include "question/KTTipsView.h"
#include "question/KTWavFile.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"

#include <QCryptographicHash>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using qfix::Page;

namespace {
struct Delegate : KTWorkQuestionViewDelegate {
    int editStatus = 0;
    void updateBtnSubmitStatus(const QStringList &) override {}
    void updateComprehensiveEditStatus() override { ++editStatus; }
};

// Closes the tip that shows now, if one does; whether one did.
bool closeTip()
{
    KTTipsView *tip = KTTipsView::current();
    if (!tip || !tip->isOpen())
        return false;
    QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(2, 2));
    return !tip->isOpen();
}
} // namespace

class TestQuestionMedia : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<KTMainWindowController> m_window;

    QUrl picture(const QString &name, QRgb colour)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(name);
        image.save(path);
        return QUrl::fromLocalFile(path);
    }
    QUrl file(const QString &name)
    {
        QFile out(m_dir.filePath(name));
        if (out.open(QIODevice::WriteOnly))
            out.write("x");
        return QUrl::fromLocalFile(out.fileName());
    }
    QUrl clip(const QString &name, int frames)
    {
        KTWavFile wav(11025, 2);
        const QString path = m_dir.filePath(name);
        if (wav.open(path)) {
            wav.write(QByteArray(frames * 4, '\0'));
            wav.close();
        }
        return QUrl::fromLocalFile(path);
    }

    static void answerMicrophone(KTCaptureAccess::Status status)
    {
        KTCaptureAccess::setProberForTesting(
            [status](KTCaptureAccess::Device, std::function<void(KTCaptureAccess::Status)> answer) { answer(status); });
    }
    // Texts of the toasts on the main window, which are then removed.
    QStringList takeToasts()
    {
        QStringList texts;
        const auto toasts = m_window->mainWindow()->findChildren<QWidget *>(QStringLiteral("KTToast"));
        for (QWidget *toast : toasts) {
            if (auto *label = toast->findChild<QLabel *>())
                texts << label->text();
        }
        qDeleteAll(toasts);
        return texts;
    }
    // What may happen to a question's page while a dialog or the recorder is open.
    static void changePage(Page &fixture, const QString &meanwhile)
    {
        if (meanwhile == QLatin1String("rebuilt")) {
            fixture.build(700, 900);
        } else if (meanwhile == QLatin1String("saved")) {
            // What the screen does when the answer's save comes back.
            fixture.button->setHomeworkModel(
                qfix::work("{'userAnswerList':[{'questionId':15,'content':'Saved meanwhile'}]}"));
            fixture.button->initializedSetting();
            fixture.build(700, 900);
        } else if (meanwhile == QLatin1String("removed")) {
            delete fixture.page;
            fixture.page = nullptr;
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_window = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(m_window.get());
        m_window->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window->mainWindow()));
    }
    void cleanupTestCase()
    {
        KTCurrentWindow::setCurrentWindowController(nullptr);
        m_window.reset();
    }

    // Picked files become pictures, clips and chips, mirrored into the button; a tenth medium
    // is refused after the tip.
    void pickingFiles()
    {
        Page fixture(qfix::work(), 5);
        KTWorkQuestionView *page = fixture.page;
        int refreshed = 0;
        QObject watcher;
        KTNotificationCenter::defaultCenter().addObserver(&watcher, knotification_refreshstatus,
                                                          [&](const KTNotification &) { ++refreshed; });
        page->addPickedFiles({picture(QStringLiteral("red.png"), qRgb(255, 0, 0)),
                              picture(QStringLiteral("PHOTO.JPG"), qRgb(0, 0, 255)), file(QStringLiteral("a.mp3")),
                              file(QStringLiteral("NOTES.PDF")), file(QStringLiteral("plan.docx"))});
        QVERIFY(!closeTip());
        QCOMPARE(refreshed, 1);
        QCOMPARE(page->arrComprehensiveImage().size(), 2); // capitals are a picture too
        QCOMPARE(page->arrAudioPlayerView().size(), 1);
        QCOMPARE(page->arrComprehensiveAttachedView().size(), 2);
        QCOMPARE(page->arrComprehensiveAttachedView().constFirst()->type(), qint64(4));
        KTWorkSerialButton *button = fixture.button.get();
        QCOMPARE(button->imageArr().size(), 2);
        QCOMPARE(button->audioArr().size(), 1);
        QCOMPARE(button->attachedArr().size(), 2);
        QCOMPARE(button->attachedArr().constFirst().url, QStringLiteral("file://") + m_dir.filePath("NOTES.PDF"));
        QCOMPARE(button->attachedArr().constFirst().name, QStringLiteral("NOTES.PDF"));

        // The same picture under another name, and the same file again, are skipped.
        page->addPickedFiles({picture(QStringLiteral("copy.png"), qRgb(255, 0, 0)), file(QStringLiteral("plan.docx"))});
        QCOMPARE(page->mediaCount(), 5);
        QVERIFY(!closeTip());

        // A file of the same name from another folder is a file of its own.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("other")));
        page->addPickedFiles({file(QStringLiteral("other/plan.docx"))});
        QCOMPARE(page->mediaCount(), 6);

        // 6 + 4 > 9: the tip shows, three are taken, the fourth is dropped.
        page->addPickedFiles({file(QStringLiteral("b.pdf")), file(QStringLiteral("c.pdf")), file(QStringLiteral("d.pdf")),
                              file(QStringLiteral("e.pdf"))});
        QVERIFY(closeTip());
        QCOMPARE(page->mediaCount(), 9);
        QCOMPARE(button->attachedArr().size(), 6);

        // A recording at the limit shows the tip and adds nothing.
        page->saveReord(clip(QStringLiteral("r.wav"), 100).toLocalFile());
        QVERIFY(closeTip());
        QCOMPARE(page->arrAudioPlayerView().size(), 1);

        // Every medium has its delete button; removing one takes it out of the button too.
        page->layoutNow();
        KTQImageView *first = page->arrComprehensiveImage().constFirst();
        QVERIFY(first->btnDelete());
        // Centred on the picture's top-right corner.
        QCOMPARE(first->btnDelete()->geometry(), QRect(first->x() + first->width() - 6, first->y() - 6, 12, 12));
        const int before = refreshed;
        QTest::mouseClick(first->btnDelete(), Qt::LeftButton);
        QCOMPARE(page->arrComprehensiveImage().size(), 1);
        QCOMPARE(button->imageArr().size(), 1);
        QCOMPARE(refreshed, before + 1);
        KTQAttachedView *chip = page->arrComprehensiveAttachedView().at(1);
        page->deleteMedium(chip);
        QCOMPARE(button->attachedArr().size(), 5);
        QVERIFY(std::none_of(button->attachedArr().cbegin(), button->attachedArr().cend(),
                             [&](const KTUploadAttachment &f) { return f.url.endsWith(QStringLiteral("/plan.docx")) && !f.url.contains(QStringLiteral("other")); }));

        // Now a recording fits.
        page->saveReord(clip(QStringLiteral("r2.wav"), 100).toLocalFile());
        QCOMPARE(page->arrAudioPlayerView().size(), 2);
        QCOMPARE(button->audioArr().size(), 2);
        QVERIFY(page->arrAudioPlayerView().constLast()->btnDelete());

        // Removing a clip the student picked leaves the student's file alone.
        page->deleteMedium(page->arrAudioPlayerView().constFirst());
        QCOMPARE(button->audioArr().size(), 1);
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("a.mp3"))));
    }

    // Reopening a saved answer: buttons enabled, every medium removable, the screen told.
    void editingASavedAnswer()
    {
        Page fixture(qfix::work("{'userAnswerList':[{'questionId':15,'content':'Essay','attachFileList':["
                                "{'type':'audio','path':'http://127.0.0.1:9/a.mp3'},"
                                "{'type':'pdf','name':'r.pdf','path':'http://127.0.0.1:9/r.pdf'}]}]}"),
                     5);
        Delegate delegate;
        fixture.page->setDelegate(&delegate);
        KTWorkQuestionView *page = fixture.page;
        QVERIFY(!page->btnSelectImage()->isEnabled());
        QVERIFY(!page->arrAudioPlayerView().constFirst()->btnDelete());
        QTest::mouseClick(page->btnEdit(), Qt::LeftButton);
        QCOMPARE(delegate.editStatus, 1);
        QVERIFY(fixture.button->bEdit());
        QVERIFY(page->viewComprehensiveAnswerContainer()->txtAnswer()->isEditable());
        page->layoutNow();
        QVERIFY(page->btnSelectImage()->isEnabled());
        QVERIFY(!page->btnEdit()->isVisibleTo(page));
        QVERIFY(page->arrAudioPlayerView().constFirst()->btnDelete());
        QVERIFY(page->arrComprehensiveAttachedView().constFirst()->btnDelete());
    }

    // The chip's kind by extension, and what a click announces, once for quick presses.
    void chipKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("type");
        QTest::newRow("pdf") << "a.pdf" << qint64(4);
        QTest::newRow("capital PDF") << "A.PDF" << qint64(4);
        QTest::newRow("tar.pptx") << "x.tar.pptx" << qint64(1);
        QTest::newRow("xlsx") << "sheet.xlsx" << qint64(2);
        QTest::newRow("doc") << "essay.doc" << qint64(3);
        QTest::newRow("mp3") << "song.mp3" << qint64(5);
        QTest::newRow("mp4") << "film.mp4" << qint64(6);
        QTest::newRow("no dot") << "README" << qint64(0);
        QTest::newRow("other") << "photo.png" << qint64(0);
    }
    void chipKinds()
    {
        QFETCH(QString, name);
        QFETCH(qint64, type);
        KTQAttachedView chip(name, QStringLiteral("http://127.0.0.1:9/f"));
        chip.resize(120, 30);
        chip.show();
        QCOMPARE(chip.type(), type);
        QList<QVariantMap> posted;
        QObject watcher;
        KTNotificationCenter::defaultCenter().addObserver(&watcher, kNotification_qDisplay,
                                                          [&](const KTNotification &note) { posted << note.userInfo; });
        QTest::mouseClick(&chip, Qt::LeftButton);
        QTest::mouseClick(&chip, Qt::LeftButton);
        QCOMPARE(posted.size(), 0);
        QTRY_COMPARE(posted.size(), 1);
        QVERIFY(hvtest::waitPastTimers(250));
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.constFirst().value(QStringLiteral("url")).toString(), QStringLiteral("http://127.0.0.1:9/f"));
        QCOMPARE(posted.constFirst().value(QStringLiteral("type")).toLongLong(), type);
        QCOMPARE(posted.constFirst().contains(QStringLiteral("name")), type != 0);
    }

    // A thumbnail announces its address; one without an address announces nothing.
    void thumbnail()
    {
        const QUrl red = picture(QStringLiteral("t1.png"), qRgb(200, 0, 0));
        KTQImageView view(red);
        KTQImageView same(picture(QStringLiteral("t2.png"), qRgb(200, 0, 0)));
        KTQImageView missing(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("none.png"))));
        QVERIFY(view.sameData(&same));
        QVERIFY(!missing.sameData(&missing));
        KTQImageView empty{QUrl()};
        QList<QVariantMap> posted;
        QObject watcher;
        KTNotificationCenter::defaultCenter().addObserver(&watcher, kNotification_qDisplay,
                                                          [&](const KTNotification &note) { posted << note.userInfo; });
        empty.postDisplayNoti();
        view.postDisplayNoti();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.constFirst().value(QStringLiteral("url")).toString(), red.toString());
        QCOMPARE(posted.constFirst().value(QStringLiteral("type")).toInt(), 0);
    }

    // A web picture is told apart by the bytes fetched: the same picture picked from a file is
    // the same, fetched or taken from memory; until it has arrived it equals nothing.
    void webThumbnailMatchesItsFile()
    {
        const QUrl local = picture(QStringLiteral("w1.png"), qRgb(0, 120, 0));
        QFile file(local.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        fake::HttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/w.png", [bytes](const fake::HttpRequest &) {
            fake::HttpResponse r;
            r.body = bytes;
            r.headers = {{"Content-Type", "image/png"}};
            return r;
        });
        const QUrl web(server.baseUrl().toString() + QStringLiteral("/w.png"));
        KTImageLoader::sharedInstance().clearMemoryCache();
        KTQImageView fetched(web);
        KTQImageView picked(local);
        QVERIFY(!picked.sameData(&fetched));
        QSignalSpy loaded(&fetched, &KTQImageView::imageLoaded);
        QVERIFY(loaded.wait());
        QVERIFY(picked.sameData(&fetched));
        KTQImageView again(web);
        QVERIFY(again.sameData(&picked));
        KTQImageView other(picture(QStringLiteral("w2.png"), qRgb(0, 0, 120)));
        QVERIFY(!other.sameData(&fetched));
    }

    // A thumbnail keeps its picture only as large as a thumbnail needs, and tells pictures
    // apart by a digest of their file: a page of large photos never holds them whole.
    void thumbnailKeepsAThumbnail_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("large landscape png") << QSize(3000, 2000) << "png" << QSize(480, 320);
        QTest::newRow("large portrait jpeg") << QSize(2000, 3000) << "jpg" << QSize(320, 480);
        QTest::newRow("small") << QSize(8, 6) << "png" << QSize(8, 6);
    }
    void thumbnailKeepsAThumbnail()
    {
        QFETCH(QSize, picture);
        QFETCH(QString, format);
        QFETCH(QSize, kept);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(qRgb(30, 60, 90));
        const QString path = m_dir.filePath(QStringLiteral("big.") + format);
        QVERIFY(image.save(path));
        QFile bytes(path);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QByteArray digest = QCryptographicHash::hash(bytes.readAll(), QCryptographicHash::Sha256);

        Page fixture(qfix::work(), 5);
        fixture.page->addPickedFiles({QUrl::fromLocalFile(path)});
        QCOMPARE(fixture.page->arrComprehensiveImage().size(), 1);
        const KTQImageView *thumbnail = fixture.page->arrComprehensiveImage().constFirst();
        QCOMPARE(thumbnail->image().size(), kept);
        QCOMPARE(thumbnail->data(), digest);
        // What the upload sends is the file itself, untouched.
        QCOMPARE(fixture.button->imageArr(), QList<QUrl>{QUrl::fromLocalFile(path)});
        // The same file again is the picture already shown.
        fixture.page->addPickedFiles({QUrl::fromLocalFile(path)});
        QCOMPARE(fixture.page->arrComprehensiveImage().size(), 1);
    }

    // The rating row draws at most five stars, whatever the rating says.
    void ratingStars_data()
    {
        QTest::addColumn<qint64>("rank");
        QTest::addColumn<int>("yellow");
        QTest::newRow("3") << qint64(3) << 3;
        QTest::newRow("0") << qint64(0) << 0;
        QTest::newRow("5") << qint64(5) << 5;
        QTest::newRow("7") << qint64(7) << 5;
        QTest::newRow("-1") << qint64(-1) << 0;
    }
    void ratingStars()
    {
        QFETCH(qint64, rank);
        QFETCH(int, yellow);
        KTQRankView view(rank);
        QCOMPARE(view.yellowStars(), yellow);
        QCOMPARE(view.grayStars(), 5 - yellow);
        QCOMPARE(view.findChildren<QLabel *>(QStringLiteral("Work_YellowStar")).size(), yellow);
        QCOMPARE(view.findChildren<QLabel *>(QStringLiteral("Work_YellowGrayStar")).size(), 5 - yellow);
        QCOMPARE(view.txtRank()->text(), QStringLiteral("%1.0").arg(yellow));
    }

    // The comment ribbon runs across the top right corner, from (20,0)-(40,0) down to
    // (70,30)-(70,50): its label must be drawn along that band, inside the 70 x 70 view.
    void ribbonLabelLiesOnTheBand()
    {
        KTQRankLabelView view(QStringLiteral("Comment"));
        view.resize(70, 70);
        QImage image(70, 70, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int drawn = 0;
        int onBand = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) < 128)
                    continue;
                ++drawn;
                if (y >= x - 44 && y <= x - 16)
                    ++onBand;
            }
        }
        QVERIFY2(drawn > 40, qPrintable(QString::number(drawn)));
        QVERIFY2(onBand * 10 >= drawn * 9, qPrintable(QStringLiteral("%1 of %2").arg(onBand).arg(drawn)));
    }

    // One clip at a time; a clip ends by itself; a removed clip stops.
    void clipPlayer()
    {
        KTQAudioPlayerView first(clip(QStringLiteral("p1.wav"), 11025 * 3));
        KTQAudioPlayerView second(clip(QStringLiteral("p2.wav"), 2000));
        for (KTQAudioPlayerView *player : {&first, &second}) {
            player->resize(120, 30);
            player->show();
            QVERIFY(!player->btnStop()->isEnabled());
        }
        first.playAudio();
        QVERIFY(first.bPlay());
        QVERIFY(first.btnStop()->isEnabled());
        QCOMPARE(KTQAudioPlayerView::playing(), &first);
        second.playAudio();
        QVERIFY(!first.bPlay());
        QVERIFY(second.bPlay());
        // The short clip returns to idle at its end.
        QTRY_VERIFY_WITH_TIMEOUT(!second.bPlay(), 10000);
        QVERIFY(!second.btnStop()->isEnabled());
        QCOMPARE(KTQAudioPlayerView::playing(), nullptr);
        {
            KTQAudioPlayerView gone(clip(QStringLiteral("p3.wav"), 11025 * 3));
            gone.playAudio();
            QCOMPARE(KTQAudioPlayerView::playing(), &gone);
        }
        QCOMPARE(KTQAudioPlayerView::playing(), nullptr);
        // Stop while playing.
        first.playAudio();
        QTest::mouseClick(first.btnStop(), Qt::LeftButton);
        QVERIFY(!first.bPlay());
    }

    // The record button stops the clips that play, then opens the recorder for a microphone
    // that opens and the alert for one that is refused.
    void recordButton_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("recorder");
        QTest::newRow("granted") << int(KTCaptureAccess::Status::Granted) << true;
        QTest::newRow("no device") << int(KTCaptureAccess::Status::NotDetermined) << true;
        QTest::newRow("denied") << int(KTCaptureAccess::Status::Denied) << false;
    }
    void recordButton()
    {
        QFETCH(int, status);
        QFETCH(bool, recorder);
        answerMicrophone(KTCaptureAccess::Status(status));
        Page fixture(qfix::work(), 5);
        fixture.page->saveReord(clip(QStringLiteral("long.wav"), 11025 * 5).toLocalFile());
        KTQAudioPlayerView *player = fixture.page->arrAudioPlayerView().constFirst();
        player->playAudio();
        QVERIFY(player->bPlay());
        KTBaseViewController *root = KTCurrentWindow::contentViewController();
        const size_t before = root->presentedViewControllers().size();
        QTest::mouseClick(fixture.page->btnSelectAudio(), Qt::LeftButton);
        QVERIFY(!player->bPlay());
        if (recorder) {
            QTRY_COMPARE(root->presentedViewControllers().size(), before + 1);
            KTBaseViewController *shown = root->presentedViewControllers().back();
            QVERIFY(qobject_cast<KTRecordViewController *>(shown));
            root->dismissViewController(shown);
            QTRY_COMPARE(root->presentedViewControllers().size(), before);
        } else {
            QTRY_VERIFY(fixture.host->findChild<QMessageBox *>());
            QCOMPARE(root->presentedViewControllers().size(), before);
            fixture.host->findChild<QMessageBox *>()->reject();
        }
        KTCaptureAccess::setProberForTesting({});
    }

    // The refused microphone's alert offers "TO_OPEN" and "TO_CANCEL"; TO_OPEN opens the
    // desktop's microphone page where there is one, and says what to check where there is none.
    void microphoneAlert_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<bool>("settingsInstalled");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<bool>("told");
        QTest::newRow("GNOME, open") << QByteArray("GNOME") << true << true << true << false;
        QTest::newRow("GNOME, cancel") << QByteArray("GNOME") << true << false << false << false;
        QTest::newRow("GNOME without its settings") << QByteArray("GNOME") << false << true << false << true;
        QTest::newRow("another desktop") << QByteArray("XFCE") << true << true << false << true;
        QTest::newRow("no desktop") << QByteArray() << true << true << false << true;
    }
    void microphoneAlert()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(bool, settingsInstalled);
        QFETCH(bool, open);
        QFETCH(bool, launched);
        QFETCH(bool, told);
        SettingsDesktop settings(desktop, settingsInstalled);
        answerMicrophone(KTCaptureAccess::Status::Denied);
        takeToasts();

        Page fixture(qfix::work(), 5);
        QTest::mouseClick(fixture.page->btnSelectAudio(), Qt::LeftButton);
        QTRY_VERIFY(fixture.host->findChild<QMessageBox *>());
        QPointer<QMessageBox> alert = fixture.host->findChild<QMessageBox *>();
        QCOMPARE(alert->text(), KTLocalizedString(QStringLiteral("TIPS")));
        QCOMPARE(alert->informativeText(), KTLocalizedString(QStringLiteral("AUDIO_AUTHORIZE_INFO")));
        QStringList texts;
        for (QAbstractButton *button : alert->buttons())
            texts << button->text();
        texts.sort();
        QStringList expected{KTLocalizedString(QStringLiteral("TO_OPEN")), KTLocalizedString(QStringLiteral("TO_CANCEL"))};
        expected.sort();
        QCOMPARE(texts, expected);
        const QString choice = KTLocalizedString(open ? QStringLiteral("TO_OPEN") : QStringLiteral("TO_CANCEL"));
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == choice)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(!alert);

        KTCaptureAccess::setProberForTesting({});
        QCOMPARE(settings.started().size(), launched ? 1 : 0);
        if (launched)
            QCOMPARE(settings.started().constFirst().arguments, QStringList{QStringLiteral("microphone")});
        QCOMPARE(takeToasts(), told ? QStringList{KTLocalizedString(QStringLiteral("MICROPHONE_SETTINGS_TIP"))}
                                    : QStringList());
        // The recorder never opens from the alert.
        QVERIFY(!std::any_of(KTCurrentWindow::contentViewController()->presentedViewControllers().cbegin(),
                             KTCurrentWindow::contentViewController()->presentedViewControllers().cend(),
                             [](KTBaseViewController *c) { return qobject_cast<KTRecordViewController *>(c); }));
    }

    // The file dialog runs without holding the page in a loop of its own. Whatever became of
    // the page meanwhile, the files chosen reach the page that shows the question then, or
    // are dropped with a word to the student, and nothing is written into a page that is gone.
    void filesChosenAfterThePageChanged_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("added");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("page rebuilt") << "rebuilt" << true;
        QTest::newRow("answer saved and page rebuilt") << "saved" << false;
        QTest::newRow("page removed") << "removed" << false;
    }
    void filesChosenAfterThePageChanged()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, added);
        takeToasts();
        Page fixture(qfix::work(), 5);
        QPointer<KTWorkQuestionView> opener = fixture.page;
        const QUrl chosen = picture(QStringLiteral("chosen.png"), qRgb(10, 200, 30));
        fixture.page->selectImage();
        QPointer<QFileDialog> dialog = fixture.host->findChild<QFileDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);

        changePage(fixture, meanwhile);
        QVERIFY(meanwhile == QLatin1String("nothing") || !opener);

        hvtest::answerFileDialog(dialog, chosen);
        QTRY_VERIFY(!dialog);
        if (added) {
            QTRY_COMPARE(fixture.page->arrComprehensiveImage().size(), 1);
            QCOMPARE(fixture.page->arrComprehensiveImage().constFirst()->url(), chosen);
            QCOMPARE(fixture.button->imageArr(), QList<QUrl>{chosen});
            QCOMPARE(takeToasts(), QStringList());
        } else {
            QTRY_VERIFY(m_window->mainWindow()->findChild<QWidget *>(QStringLiteral("KTToast")));
            QCOMPARE(takeToasts(), QStringList{KTLocalizedString(QStringLiteral("FILES_NOT_ADDED"))});
            QVERIFY(!fixture.button->imageArr().contains(chosen));
            if (fixture.page)
                QCOMPARE(fixture.page->mediaCount(), 0);
        }
    }

    // A recording saved after its page was rebuilt reaches the page that shows the question
    // then; one that no answer takes is removed from the data folder and the student is told.
    // A recording kept by an answer lives as long as the question's answer state.
    void recordingSavedAfterThePageChanged_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("outcome"); // kept, refused (with a word), full (with the tip)
        QTest::newRow("nothing") << "nothing" << "kept";
        QTest::newRow("page rebuilt") << "rebuilt" << "kept";
        QTest::newRow("answer saved and page rebuilt") << "saved" << "refused";
        QTest::newRow("page removed") << "removed" << "refused";
        QTest::newRow("answer full") << "full" << "full";
    }
    void recordingSavedAfterThePageChanged()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, outcome);
        takeToasts();
        answerMicrophone(KTCaptureAccess::Status::Granted);
        auto fixture = std::make_unique<Page>(qfix::work(), 5);
        KTBaseViewController *root = KTCurrentWindow::contentViewController();
        const size_t before = root->presentedViewControllers().size();
        QTest::mouseClick(fixture->page->btnSelectAudio(), Qt::LeftButton);
        QTRY_COMPARE(root->presentedViewControllers().size(), before + 1);
        QPointer<KTRecordViewController> sheet = qobject_cast<KTRecordViewController *>(root->presentedViewControllers().back());
        QVERIFY(sheet);
        KTCaptureAccess::setProberForTesting({});

        QTest::mouseClick(sheet->btnRecord(), Qt::LeftButton);
        QVERIFY(sheet->bRecord());
        const QString path = sheet->cachePath();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 44, 10000);
        QTest::mouseClick(sheet->btnRecord(), Qt::LeftButton);
        QVERIFY(sheet->btnSave()->isVisibleTo(sheet->view()));

        if (meanwhile == QLatin1String("full")) {
            QList<QUrl> files;
            for (int i = 0; i < 9; ++i)
                files << file(QStringLiteral("full%1.pdf").arg(i));
            fixture->page->addPickedFiles(files);
            QCOMPARE(fixture->page->mediaCount(), 9);
        } else {
            changePage(*fixture, meanwhile);
        }
        QTest::mouseClick(sheet->btnSave(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);

        if (outcome == QLatin1String("kept")) {
            QCOMPARE(fixture->page->arrAudioPlayerView().size(), 1);
            QCOMPARE(fixture->page->arrAudioPlayerView().constFirst()->url(), QUrl::fromLocalFile(path));
            QCOMPARE(fixture->button->audioArr(), QList<QUrl>{QUrl::fromLocalFile(path)});
            QVERIFY(QFile::exists(path));
            QCOMPARE(takeToasts(), QStringList());
            // Gone with the answer state that held it.
            fixture.reset();
            QVERIFY(!QFile::exists(path));
            return;
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(!fixture->button->audioArr().contains(QUrl::fromLocalFile(path)));
        if (outcome == QLatin1String("full")) {
            QVERIFY(closeTip());
            QCOMPARE(fixture->page->arrAudioPlayerView().size(), 0);
        } else {
            QCOMPARE(takeToasts(), QStringList{KTLocalizedString(QStringLiteral("RECORDING_NOT_KEPT"))});
        }
    }

    // A recording removed from the answer leaves the data folder.
    void removedRecordingLeavesTheDataFolder()
    {
        const QString path = KTRecordViewController::recordingsFolder() + QStringLiteral("/record7.wav");
        QVERIFY(QDir().mkpath(KTRecordViewController::recordingsFolder()));
        QVERIFY(QFile::copy(clip(QStringLiteral("seven.wav"), 100).toLocalFile(), path));
        Page fixture(qfix::work(), 5);
        fixture.page->saveReord(path);
        QCOMPARE(fixture.page->arrAudioPlayerView().size(), 1);
        fixture.page->deleteMedium(fixture.page->arrAudioPlayerView().constFirst());
        QVERIFY(fixture.button->audioArr().isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    // The tip returns at once, closes by itself after 3 s, at a press beside the card, never
    // at a press on it; asked again while open it stays one tip.
    void tipWindow()
    {
        QElapsedTimer clock;
        clock.start();
        QPointer<KTTipsView> tip = KTTipsView::showTip(QStringLiteral("T"), QStringLiteral("I"));
        QVERIFY(tip && tip->isOpen());
        QCOMPARE(KTTipsView::current(), tip.data());
        QWidget *host = tip->parentWidget();
        QCOMPARE(tip->geometry(), host->rect());
        QTest::mouseClick(tip->tipsInfoView(), Qt::LeftButton);
        QVERIFY(tip->isOpen());
        QCOMPARE(KTTipsView::showTip(QStringLiteral("T"), QStringLiteral("I")), tip.data());
        QCOMPARE(host->findChildren<KTTipsView *>().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!tip, 5000);
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 2850, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(KTTipsView::current(), nullptr);

        tip = KTTipsView::showTip(QStringLiteral("T"), QStringLiteral("I"));
        QVERIFY(closeTip());
        QTRY_VERIFY(!tip);
    }

    // A window replaced while its tip shows (a sign-out) takes the tip with it, once.
    void tipGoesWithItsWindow()
    {
        auto other = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(other.get());
        other->showWindow();
        QPointer<KTTipsView> tip = KTTipsView::showTip(QStringLiteral("T"), QStringLiteral("I"));
        QVERIFY(tip);
        KTCurrentWindow::setCurrentWindowController(m_window.get());
        other.reset();
        QVERIFY(!tip);
        QCOMPARE(KTTipsView::current(), nullptr);
        QVERIFY(hvtest::waitPastTimers(3000));
    }
};

HV_TEST_MAIN(TestQuestionMedia)
#include "tst_questionmedia.moc"

#include "HvTest.h"
#include "classroom/KTSoundCue.h"
#include "shell/views/KTWebView.h"

#include <QFontMetrics>
#include <QMediaPlayer>
#include <QProcess>

// The leak suppressions of the sanitizer build hide what system libraries leave at exit; a
// leak of our own code must still be reported while those libraries run around it. The
// program runs itself with "--leak <scenario> <yes|no>" and reads the child's report.
namespace {

struct OurLeak {
    char bytes[48];
};

Q_NEVER_INLINE void leakOfOurs()
{
    for (int i = 0; i < 4; ++i) {
        auto *leak = new OurLeak;
        // Keeps the allocation; the pointer itself is dropped.
        asm volatile("" : : "r"(leak) : "memory");
    }
}

// Runs `scenario` in this process, leaking in its middle when asked; returns main's result.
int runScenario(QApplication &app, const QString &scenario, bool leak)
{
    const auto finish = [&] {
        if (leak)
            leakOfOurs();
        app.quit();
    };
    QObject owner;
    QWidget window;
    if (scenario == QLatin1String("main")) {
        finish();
        return 0;
    }
    if (scenario == QLatin1String("event loop")) {
        // Dispatched by GLib's main loop, whose allocators are suppressed.
        QTimer::singleShot(0, &owner, finish);
    } else if (scenario == QLatin1String("sound")) {
        // Called by Qt Multimedia while GStreamer and PulseAudio play.
        QMediaPlayer *player = KTSoundCue::play(QStringLiteral("audio_cup.mp3"), &owner);
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, &owner, [&](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                finish();
        });
    } else if (scenario == QLatin1String("web page and fonts")) {
        QFontMetrics(window.font()).horizontalAdvance(QStringLiteral("fontconfig"));
        QWidget *view = KTWebView::create(&window);
        if (!view)
            return 2;
        window.resize(320, 240);
        view->resize(window.size());
        window.show();
        KTWebView::load(view, QUrl(QStringLiteral("data:text/html,<title>loaded</title>")));
        auto *poll = new QTimer(&owner);
        QObject::connect(poll, &QTimer::timeout, &owner, [&, view, poll] {
            if (KTWebView::title(view) == QLatin1String("loaded")) {
                poll->stop();
                finish();
            }
        });
        poll->start(20);
    } else {
        return 2;
    }
    QTimer::singleShot(120000, &app, [&app] { app.exit(3); });
    return app.exec();
}

} // namespace

class TestLeakReports : public QObject {
    Q_OBJECT
private slots:
    void ourLeakIsReported_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("leak");
        for (const char *scenario : {"main", "event loop", "sound", "web page and fonts"}) {
            QTest::newRow(QByteArray(scenario) + ", our leak") << QString::fromLatin1(scenario) << true;
            QTest::newRow(QByteArray(scenario) + ", no leak") << QString::fromLatin1(scenario) << false;
        }
    }
    void ourLeakIsReported()
    {
#ifndef __SANITIZE_ADDRESS__
        QSKIP("only in the build with AddressSanitizer");
#endif
        QFETCH(QString, scenario);
        QFETCH(bool, leak);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--leak"), scenario, leak ? QStringLiteral("yes") : QStringLiteral("no")});
        QVERIFY(child.waitForFinished(240000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        const QString tail = out.right(4000);
        QVERIFY2(!out.contains(QLatin1String("ERROR: AddressSanitizer")), qPrintable(tail));
        QVERIFY2(out.contains(QLatin1String("leakOfOurs")) == leak, qPrintable(tail));
        // Nothing but our leak is reported: every library of the scenario is suppressed.
        const qsizetype reports = out.count(QRegularExpression(QStringLiteral("(Direct|Indirect) leak of")));
        QVERIFY2(reports == (leak ? 1 : 0), qPrintable(tail));
        QCOMPARE(child.exitCode() != 0, leak);
    }
};

int main(int argc, char *argv[])
{
    hvtest::isolateEnvironment();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc == 4 && qstrcmp(argv[1], "--leak") == 0)
        return runScenario(app, QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "yes") == 0);
    TestLeakReports tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_leakreports.moc"

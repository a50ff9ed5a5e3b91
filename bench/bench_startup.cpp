// Start-up of the client against the demo school, beside a bare Qt Widgets window of
// 1280×800, in one run: the time from starting each program until its first window has
// painted (the client: the sign-in, or the main window with the timetable), and the resident
// size once that window is at rest (the timetable with its first day loaded). A third program,
// the floor (startup/floor_window.cpp), does only what any client of this school must before
// its first window: what the client takes beyond it is its own. Each program runs several
// times, alternating, with a fresh configuration each time; medians and their ratios to the
// bare window are printed. Never part of the tests.
//
// Run through the run_startup_bench target (bench/run_startup.sh): it provides the display,
// the session bus and the Secret Service that holds the restored student's token.
//
//   bench_startup CLIENT BARE_WINDOW FLOOR_WINDOW [RUNS]

#include "FakeSchool.h"
#include "platform/KTCredentialStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Sample {
    double ms = 0;
    double rssKiB = 0;
};

// Both programs print "harborvale-start: <what> <resident KiB>" when their window has
// appeared (the time counts to this line) and "harborvale-idle: <what> <resident KiB>" once it
// is at rest (the resident size counts from this line).
std::optional<Sample> runOnce(const QString &program, const QProcessEnvironment &env, const QString &expected)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QElapsedTimer clock;
    QByteArray out;
    std::optional<double> shownMs;
    std::optional<Sample> sample;
    // The demo school answers from this event loop while the program starts.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        const qint64 elapsed = clock.nsecsElapsed();
        out += process.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() != 3 || !words.at(0).startsWith("harborvale-"))
                continue;
            if (words.at(1) != expected.toLatin1()) {
                std::fprintf(stderr, "%s showed %s, not %s\n", qPrintable(program), words.at(1).constData(),
                             qPrintable(expected));
                loop.quit();
                return;
            }
            if (words.at(0) == "harborvale-start:" && !shownMs)
                shownMs = double(elapsed) / 1e6;
            if (words.at(0) == "harborvale-idle:" && shownMs) {
                sample = Sample{*shownMs, words.at(2).toDouble()};
                loop.quit();
                return;
            }
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, {});
    loop.exec();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    if (!sample)
        std::fprintf(stderr, "%s: no report\n%s\n", qPrintable(program), process.readAllStandardError().constData());
    return sample;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
    std::vector<double> ms;
    std::vector<double> rss;
    void add(const Sample &s)
    {
        ms.push_back(s.ms);
        rss.push_back(s.rssKiB);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_startup CLIENT BARE_WINDOW FLOOR_WINDOW [RUNS]\n");
        return 2;
    }
    const QString client = args.at(1);
    const QString bare = args.at(2);
    const QString floor = args.at(3);
    const int runs = args.size() > 4 ? std::max(1, args.at(4).toInt()) : 7;

    fake::FakeSchool school;
    if (!school.start()) {
        std::fprintf(stderr, "the demo school did not start\n");
        return 1;
    }
    // The restore reads the token from the Secret Service of this session.
    KTCredentialStore::sharedInstance().setToken(QString::fromLatin1(school.signIn()));
    if (!KTCredentialStore::sharedInstance().waitForPendingWrites()) {
        std::fprintf(stderr, "the token could not be stored\n");
        return 1;
    }

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("HARBORVALE_REPORT_START"), QStringLiteral("1"));
    base.remove(QStringLiteral("HARBORVALE_SETTINGS"));

    base.insert(QStringLiteral("HARBORVALE_FLOOR_URL"), school.rest().baseUrl().toString());

    // What each run starts, and the word its report line carries.
    struct Program {
        QString path;
        QString word;
        Series series;
    };
    Program programs[] = {{bare, QStringLiteral("window"), {}},
                          {floor, QStringLiteral("floor"), {}},
                          {client, QStringLiteral("entrance"), {}},
                          {client, QStringLiteral("main"), {}}};
    for (int run = 0; run < runs; ++run) {
        for (Program &program : programs) {
            const bool isClient = program.path == client;
            QTemporaryDir config;
            QProcessEnvironment env = base;
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            // The picture cache as fresh as the rest, and the user's own left alone.
            env.insert(QStringLiteral("XDG_CACHE_HOME"), config.path() + QStringLiteral("/cache"));
            const QString folder = config.path() + QStringLiteral("/harborvale");
            QDir().mkpath(folder);
            if (isClient && !school.writeSettings(folder + QStringLiteral("/settings.ini"))) {
                std::fprintf(stderr, "the settings could not be written\n");
                return 1;
            }
            if (program.word == QLatin1String("main")) {
                QSettings prefs(folder + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
                prefs.setValue(QStringLiteral("user_id"), school.student().id);
            }
            const std::optional<Sample> sample = runOnce(program.path, env, program.word);
            if (!sample)
                return 1;
            program.series.add(*sample);
        }
    }

    const Series &bareSeries = programs[0].series;
    const double bareMs = median(bareSeries.ms), bareRss = median(bareSeries.rss);
    std::printf("start-up, median of %d runs (fresh configuration each)\n", runs);
    std::printf("%-42s %9s %8s %11s %8s\n", "", "time ms", "ratio", "resident MiB", "ratio");
    auto row = [&](const char *name, const Series &s) {
        const double ms = median(s.ms), rss = median(s.rss);
        std::printf("%-42s %9.1f %7.2fx %12.1f %7.2fx\n", name, ms, ms / bareMs, rss / 1024.0, rss / bareRss);
    };
    row("bare Qt window 1280x800", bareSeries);
    row("floor: libraries, keyring, request, text", programs[1].series);
    row("entrance window", programs[2].series);
    row("main window with timetable", programs[3].series);
    return 0;
}

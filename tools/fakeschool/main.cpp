/*
 * Runs the demo school's servers on loopback until SIGTERM or SIGINT. With --offer-update, it
 * builds a signed package, has the update server offer it, and passes the signer's trust folders
 * to the school. It prints every server's address and some usage hints, writes the settings file
 * last, and enters the event loop. A signal quits that loop through a socket pair, so main returns
 * normally and the signer's destructor removes its key, folders and agent.
 */
#include "FakeSchool.h"
#include "FeedbackApi.h"
#include "SignedPackage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 1 is written by the signal handler; index 0 is watched by the event loop.
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    // Only writes one byte, because write() may be called from a signal handler and Qt calls may
    // not. The result is deliberately ignored.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the demo's throw-away key and folders are
// cleaned up (./run stops the school with kill).
void quitOnTermination(QCoreApplication &app)
{
    // If the pair cannot be made, no handlers are installed and both signals keep their default
    // action, which ends the process without cleanup.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void say(const QString &line)
{
    // Flushed at once so that a reader on a pipe sees each line immediately rather than when a
    // buffer fills.
    std::printf("fakeschool: %s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo school's servers on loopback."));
    parser.addHelpOption();
    QCommandLineOption settings(QStringLiteral("write-settings"),
                                QStringLiteral("Write a settings file for the client to <path>."), QStringLiteral("path"));
    QCommandLineOption offer(QStringLiteral("offer-update"),
                             QStringLiteral("Offer a newer version: optional or mandatory."), QStringLiteral("type"));
    parser.addOption(settings);
    parser.addOption(offer);
    parser.process(app);
    // Installed after process(), which exits by itself on --help or on bad options.
    quitOnTermination(app);

    // Locals are destroyed in reverse order when main returns, so the signer is torn down before
    // the school.
    fake::FakeSchool school;
    // Lives as long as the school: its trust folders are what the client checks against.
    fake::SignedPackage signer;
    // Without an offer the signer never runs create(), so the gpg and Debian tools are not needed.
    if (parser.isSet(offer)) {
        const QString type = parser.value(offer);
        if (type == QLatin1String("optional")) {
            school.update().setOffer(fake::UpdateServer::Offer::Optional);
        } else if (type == QLatin1String("mandatory")) {
            school.update().setOffer(fake::UpdateServer::Offer::Mandatory);
        } else {
            std::fprintf(stderr, "fakeschool: --offer-update takes optional or mandatory, not %s\n", qPrintable(type));
            // Exit code 2 marks bad usage; 1 marks a runtime failure.
            return 2;
        }
        // A package signed with a throw-away key, and settings that trust that key.
        QString error;
        const QString version = QStringLiteral("1.1.0");
        // package() creates the key first, so `error` may come from create() or from any tool run.
        const QByteArray package = signer.package(version, true, &error);
        if (package.isEmpty()) {
            std::fprintf(stderr, "fakeschool: cannot make the signed update package: %s\n", qPrintable(error));
            return 1;
        }
        school.update().setOfferedVersionName(version);
        // Replaces the package that the update server set up in its constructor, under a name of
        // the form harborvale-demo-update_1.1.0_all.deb.
        school.update().setPackage(QStringLiteral("harborvale-demo-update_%1_all.deb").arg(version), package);
        school.setUpdateTrust(signer.policiesDir(), signer.keyringsDir());
    }
    QObject::connect(&school, &fake::FakeSchool::captchaSent, &app, [](const QString &mobile, const QString &captcha) {
        say(QStringLiteral("captcha sent to %1: %2").arg(mobile, captcha));
    });
    QObject::connect(fake::FeedbackApi::of(school.rest()), &fake::FeedbackApi::received, &app,
                     [](const fake::FeedbackApi::Feedback &feedback) {
                         say(QStringLiteral("feedback from user %1: %2")
                                 .arg(feedback.userId)
                                 .arg(QString::fromUtf8(QJsonDocument(feedback.body).toJson(QJsonDocument::Compact))));
                     });
    // The servers start listening here; the addresses printed below are read afterwards.
    if (!school.start()) {
        std::fprintf(stderr, "fakeschool: cannot listen on loopback\n");
        return 1;
    }

    const fake::Student &student = school.student();
    say(QStringLiteral("REST       %1").arg(school.rest().baseUrl().toString()));
    say(QStringLiteral("upload     %1").arg(school.upload().baseUrl().toString()));
    say(QStringLiteral("update     %1 (%2)")
            .arg(school.update().baseUrl().toString(),
                 school.update().offer() == fake::UpdateServer::Offer::None ? QStringLiteral("no update offered")
                     : school.update().offer() == fake::UpdateServer::Offer::Optional
                     ? QStringLiteral("offers an optional update")
                     : QStringLiteral("offers a mandatory update")));
    say(QStringLiteral("HLS        %1").arg(school.hls().baseUrl().toString()));
    say(QStringLiteral("signalling 127.0.0.1:%1 (entering the running interactive lesson starts a demo class)")
            .arg(school.signalling().port()));
    say(QStringLiteral("live rooms %1 (application %2)").arg(school.rooms().address()).arg(school.rooms().appID()));
    // hasPictures() is false when no live segment was loaded.
    if (!school.hls().media().hasPictures())
        say(QStringLiteral("the test media were not made (is ffmpeg installed?): streams show no pictures"));
    say(QStringLiteral("sign in with account \"%1\" and password \"%2\", or with mobile %3 and a captcha")
            .arg(student.account, student.password, student.mobile));
    // Starts at index 1, listing every student entry after the first.
    for (qsizetype i = 1; i < school.data().students.size(); ++i) {
        const fake::Student &other = school.data().students.at(i);
        say(QStringLiteral("  other students: \"%1\" (%2), same password").arg(other.account, other.nickname));
    }
    say(QStringLiteral("a second client watching with you: HARBORVALE_SETTINGS=<this school's settings> "
                       "XDG_CONFIG_HOME=<another folder> build/app/harborvale"));
    say(QStringLiteral("send a class event: curl -d '{\"event\":\"CUP\",\"data\":{}}' %1/_fakeschool/signal")
            .arg(school.rest().baseUrl().toString()));
    say(QStringLiteral("revoke every token (the next request is answered 401): curl -X POST %1/_fakeschool/revoke")
            .arg(school.rest().baseUrl().toString()));
    say(QStringLiteral("talk in a live lesson's room: curl -d '{\"id\":\"7\",\"name\":\"Visitor\",\"message\":\"hi\"}' "
                       "%1/_fakeschool/room/%2/message (…/enter, …/leave)")
            .arg(school.rest().baseUrl().toString())
            .arg(fake::seed::kLessonRunningStream));
    say(QStringLiteral("hold the homework answers on their way: curl -d "
                       "'{\"server\":\"rest\",\"path\":\"/learn/api/v1/back/userAnswer/insert\"}' "
                       "%1/_fakeschool/hold (…/release; \"server\":\"upload\" for the uploads)")
            .arg(school.rest().baseUrl().toString()));

    // Written last: whoever waits for the file may talk to every server at once.
    if (parser.isSet(settings)) {
        // A failure here exits with 1 before the event loop starts.
        if (!school.writeSettings(parser.value(settings))) {
            std::fprintf(stderr, "fakeschool: cannot write %s\n", qPrintable(parser.value(settings)));
            return 1;
        }
        say(QStringLiteral("settings   %1").arg(parser.value(settings)));
    }
    // Returns 0 when a signal has quit the loop, after which the local objects clean up.
    return app.exec();
}

#include "FakeSchool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

void say(const QString &line)
{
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

    fake::FakeSchool school;
    if (parser.isSet(offer)) {
        const QString type = parser.value(offer);
        if (type == QLatin1String("optional")) {
            school.update().setOffer(fake::UpdateServer::Offer::Optional);
        } else if (type == QLatin1String("mandatory")) {
            school.update().setOffer(fake::UpdateServer::Offer::Mandatory);
        } else {
            std::fprintf(stderr, "fakeschool: --offer-update takes optional or mandatory, not %s\n", qPrintable(type));
            return 2;
        }
    }
    QObject::connect(&school, &fake::FakeSchool::captchaSent, &app, [](const QString &mobile, const QString &captcha) {
        say(QStringLiteral("captcha sent to %1: %2").arg(mobile, captcha));
    });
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
    say(QStringLiteral("signalling 127.0.0.1:%1").arg(school.signalling().port()));
    say(QStringLiteral("sign in with account \"%1\" and password \"%2\", or with mobile %3 and a captcha")
            .arg(student.account, student.password, student.mobile));
    say(QStringLiteral("send a class event: curl -d '{\"event\":\"CUP\",\"data\":{}}' %1/_fakeschool/signal")
            .arg(school.rest().baseUrl().toString()));

    // Written last: whoever waits for the file may talk to every server at once.
    if (parser.isSet(settings)) {
        if (!school.writeSettings(parser.value(settings))) {
            std::fprintf(stderr, "fakeschool: cannot write %s\n", qPrintable(parser.value(settings)));
            return 1;
        }
        say(QStringLiteral("settings   %1").arg(parser.value(settings)));
    }
    return app.exec();
}

#include "FakeSchool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo school's servers on loopback."));
    parser.addHelpOption();
    QCommandLineOption settings(QStringLiteral("write-settings"),
                                QStringLiteral("Write a settings file for the client to <path>."), QStringLiteral("path"));
    parser.addOption(settings);
    parser.process(app);

    fake::FakeSchool school;
    if (!school.start()) {
        std::fprintf(stderr, "fakeschool: cannot listen on loopback\n");
        return 1;
    }
    if (parser.isSet(settings) && !school.writeSettings(parser.value(settings))) {
        std::fprintf(stderr, "fakeschool: cannot write %s\n", qPrintable(parser.value(settings)));
        return 1;
    }
    std::printf("fakeschool: REST %s\n", qPrintable(school.rest().baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}

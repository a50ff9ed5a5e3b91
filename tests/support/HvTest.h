#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Each test program gets fresh config, data and runtime folders, so preferences,
// settings and recordings never leak between tests or into the user's home.
namespace hvtest {

void isolateEnvironment();

// Path of a settings.ini inside the isolated config folder.
QString settingsPath();

} // namespace hvtest

#define HV_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char *argv[])                                               \
    {                                                                              \
        hvtest::isolateEnvironment();                                              \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);               \
        QApplication app(argc, argv);                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                   \
        TestObject tc;                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                 \
        return QTest::qExec(&tc, argc, argv);                                      \
    }

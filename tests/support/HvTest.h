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

// Whether the default REST client has nothing in flight: every request it sent has had its
// reply and its callbacks have run (true without a client). Checks that a flow sent nothing,
// or did nothing more, wait for this.
bool restIdle();

// Runs the event loop until every timer of at most `ms` started before the call has fired
// (coarse timers, which Qt may fire up to 5 % late, included). A check that a delayed step
// did NOT happen waits with this for the timer that could have run it.
[[nodiscard]] bool waitPastTimers(int ms);

} // namespace hvtest

#define HV_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char *argv[])                                               \
    {                                                                              \
        hvtest::isolateEnvironment();                                              \
        QTest::Internal::callInitMain<TestObject>();                               \
        QApplication app(argc, argv);                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                   \
        TestObject tc;                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                 \
        return QTest::qExec(&tc, argc, argv);                                      \
    }

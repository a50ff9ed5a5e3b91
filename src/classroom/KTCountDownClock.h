#pragma once

#include "KTSignalTimer.h"

#include <QObject>
#include <QString>
#include <memory>

// One countdown of the class screen: shows n, n-1 ... 1, one value a second (the first tick
// comes at once), asks for the clock sound when it shows 5, and finishes with the tick after
// 1. The rest countdown and a quiz's time limit each run a clock of their own.
class KTCountDownClock : public QObject {
    Q_OBJECT
public:
    explicit KTCountDownClock(QObject *parent = nullptr);
    ~KTCountDownClock() override;

    // The clock text of s seconds: "MM:SS", with the hours in front from an hour on ("1:02:05").
    static QString countDownTime(qint64 seconds);

    // Where clocks get their 1 s timer; tests set one they move by hand. Null restores the
    // event loop's clock.
    static void setTimerSource(KTSignalTimerSource *source);

    // Starts anew with n seconds; a running count is replaced. Below 0 counts as 0.
    void start(qint64 seconds);
    // Stops without finishing.
    void cancel();
    bool isRunning() const { return m_running; }
    qint64 counter() const { return m_counter; }
    QString text() const { return m_text; }

signals:
    void textChanged(const QString &text);
    // The count shows 5: time for the clock sound.
    void fiveSecondsLeft();
    // The count has run out (not sent after cancel()).
    void finished();

private:
    void tick(quint64 generation);
    void setText(const QString &text);

    std::unique_ptr<KTSignalTimer> m_timer;
    qint64 m_counter = 0;
    QString m_text;
    bool m_running = false;
    quint64 m_generation = 0;
};

#pragma once

#include "timetable/KTLessonLoader.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

// Keeps the timetable's cards in step with the clock while they can be seen. A card's look
// depends on the time only through whether its lesson has reached the window in which it may
// be entered; every tick tells which lessons crossed into that window since the last one, so
// that only their cards are touched. The ticks stop while the screen is covered or its window
// is minimised; on coming back the cards are brought up to the clock at once.
class KTLessonCardClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 10000;

    explicit KTLessonCardClock(QObject *parent = nullptr);

    // Whether `lesson`'s card shows it as enterable soon at `now` (a lesson not yet running
    // or over whose begin is at most the window away).
    static bool comesSoon(const KTLessonModel &lesson, const QDateTime &now);

    // The present moment; tests set their own clock.
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    int interval() const { return m_intervalMs; }
    void setInterval(int ms);

    // The lessons whose cards are shown now, as their cards show them at `shownAt`.
    void setLessons(const KTLessonList &lessons, const QDateTime &shownAt);

    // The screen is in view (appeared) or not. `window` is the window it shows in; while that
    // is minimised the clock stands still too.
    void setShown(bool shown, QWidget *window = nullptr);
    bool isTicking() const;

    // Compares the lessons with the clock now (the timer calls it).
    void tick();

signals:
    // Lessons whose cards' looks changed, and the moment to apply.
    void lessonsChanged(const KTLessonList &lessons, const QDateTime &now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    struct Shown {
        std::shared_ptr<KTLessonModel> lesson;
        bool soon = false;
    };
    QList<Shown> m_shown;
    std::function<QDateTime()> m_clock;
    QTimer *m_timer = nullptr;
    QPointer<QWidget> m_window;
    int m_intervalMs = kDefaultIntervalMs;
    bool m_screenShown = false;
};

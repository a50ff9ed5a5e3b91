/*
 * Records each shown lesson together with whether it counted as coming soon when it was displayed.
 * tick() checks each lesson against now(), flips the flags that changed and emits only those
 * lessons. update() keeps the timer running only while the screen is shown and its window is not
 * minimised; it learns of window state changes through the event filter. Whenever the timer
 * starts, one tick runs at once.
 */
#include "KTLessonCardClock.h"

#include "timetable/KTLessonSectionView.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

KTLessonCardClock::KTLessonCardClock(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &KTLessonCardClock::tick);
}

bool KTLessonCardClock::comesSoon(const KTLessonModel &lesson, const QDateTime &now)
{
    const QString status = lesson.status();
    // A lesson that is running or over is never shown as coming soon, whatever the time.
    if (status == QLatin1String("in_class") || status == QLatin1String("over_class"))
        return false;
    // From kComeSoonSeconds before its begin on, a lesson counts as soon and stays so until its
    // status changes. A lesson with an invalid begin never counts.
    return lesson.beginTime().isValid()
           && now.addSecs(KTLessonSectionView::kComeSoonSeconds) >= lesson.beginTime();
}

QDateTime KTLessonCardClock::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void KTLessonCardClock::setInterval(int ms)
{
    m_intervalMs = ms;
    // A stopped timer picks up the new interval when it next starts.
    if (m_timer->isActive())
        m_timer->start(ms);
}

void KTLessonCardClock::setLessons(const KTLessonList &lessons, const QDateTime &shownAt)
{
    m_shown.clear();
    for (const auto &lesson : lessons) {
        // Null entries are skipped.
        if (lesson)
            m_shown.append(Shown{lesson, comesSoon(*lesson, shownAt)});
    }
}

void KTLessonCardClock::setShown(bool shown, QWidget *window)
{
    m_screenShown = shown;
    // Passing null keeps the current window. A different window takes over the filter from the old
    // one.
    if (window && window != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        m_window->installEventFilter(this);
    }
    update();
}

bool KTLessonCardClock::isTicking() const
{
    return m_timer->isActive();
}

void KTLessonCardClock::update()
{
    const bool run = m_screenShown && !(m_window && m_window->isMinimized());
    // When nothing changes, nothing happens, so repeated calls neither restart the timer nor tick
    // twice.
    if (run == m_timer->isActive())
        return;
    if (!run) {
        m_timer->stop();
        return;
    }
    // The immediate tick brings the cards up to the clock as soon as the screen comes back.
    tick();
    m_timer->start(m_intervalMs);
}

void KTLessonCardClock::tick()
{
    const QDateTime at = now();
    KTLessonList changed;
    for (Shown &shown : m_shown) {
        const bool soon = comesSoon(*shown.lesson, at);
        if (soon != shown.soon) {
            shown.soon = soon;
            changed.append(shown.lesson);
        }
    }
    if (!changed.isEmpty())
        emit lessonsChanged(changed, at);
}

bool KTLessonCardClock::eventFilter(QObject *watched, QEvent *event)
{
    // Minimising and restoring the window stop and restart the ticks.
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        update();
    return QObject::eventFilter(watched, event);
}

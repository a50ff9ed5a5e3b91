/*
 * Holds the day the timetable shows and passes each choice to the lesson loader. A day chosen from
 * the strip also restarts a single-shot timer, and only its timeout asks the loader for the
 * strip's counts. A day from elsewhere, and reload(), load lessons only. An injectable clock
 * stands in for the present moment wherever one is needed.
 */
#include "KTLessonDayChoice.h"

#include "timetable/KTLessonLoader.h"

#include <QTimer>

KTLessonDayChoice::KTLessonDayChoice(KTLessonLoader *loader, QObject *parent)
    : QObject(parent), m_loader(loader), m_countsTimer(new QTimer(this))
{
    // Single-shot, so a burst of strip clicks ends in one counts request, kCountsDelayMs after the
    // last click.
    m_countsTimer->setSingleShot(true);
    m_countsTimer->setInterval(kCountsDelayMs);
    connect(m_countsTimer, &QTimer::timeout, this, &KTLessonDayChoice::requestCounts);
}

QDateTime KTLessonDayChoice::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QDateTime KTLessonDayChoice::day() const
{
    // Until choose() has run, m_day is invalid and the day is today's local midnight by the clock,
    // so reload() loads today.
    return m_day.isValid() ? m_day : now().toLocalTime().date().startOfDay();
}

void KTLessonDayChoice::choose(const QDateTime &date)
{
    m_day = date.toLocalTime().date().startOfDay();
    // The raw date is passed on; the loader works out the day's bounds from it by itself.
    m_loader->requestLessons(date);
    emit dayChosen(m_day);
}

void KTLessonDayChoice::chooseStripDay(const QDateTime &date)
{
    choose(date);
    // Each click starts the wait anew.
    m_countsTimer->start();
}

void KTLessonDayChoice::chooseDay(const QDateTime &date)
{
    choose(date);
}

void KTLessonDayChoice::reload()
{
    m_loader->requestLessons(day());
}

void KTLessonDayChoice::requestCounts()
{
    // A direct call cancels any delayed request still waiting, so the counts are not asked for
    // twice.
    m_countsTimer->stop();
    // The strip always starts at today by the clock, whatever day is chosen.
    m_loader->requestDayCounts(now());
}

bool KTLessonDayChoice::isCountsRequestPending() const
{
    return m_countsTimer->isActive();
}

qint64 KTLessonDayChoice::indexOfDay(const QList<QDateTime> &days, const QDateTime &date)
{
    const QDate wanted = date.toLocalTime().date();
    for (int i = 0; i < days.size(); ++i) {
        if (days.at(i).toLocalTime().date() == wanted)
            return i;
    }
    return -1;
}

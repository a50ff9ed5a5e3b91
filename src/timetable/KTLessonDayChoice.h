#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

class KTLessonLoader;
class QTimer;

// The day the timetable shows, and what choosing one sets off. Every choice loads the day's
// lessons at once; a day chosen in the seven-day strip also brings the strip's counts up to
// date, in one batch once the choices have settled (fast clicks along the strip send one
// batch, not one per click).
class KTLessonDayChoice : public QObject {
    Q_OBJECT
public:
    static constexpr int kCountsDelayMs = 800;

    // Loads through `loader`; lives as a child of `parent`.
    KTLessonDayChoice(KTLessonLoader *loader, QObject *parent);

    // The present moment; tests set their own clock.
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The day shown (its local midnight): today until one is chosen.
    QDateTime day() const;
    // A day of the strip.
    void chooseStripDay(const QDateTime &date);
    // A day from elsewhere (the month picker): no counts follow.
    void chooseDay(const QDateTime &date);
    // The day shown, loaded again.
    void reload();
    // The counts of today and the six days after it, at once.
    void requestCounts();
    bool isCountsRequestPending() const;

    // Where the day of `date` is among `days` (local calendar), or -1.
    static qint64 indexOfDay(const QList<QDateTime> &days, const QDateTime &date);

signals:
    // The day shown has changed (its local midnight).
    void dayChosen(const QDateTime &day);

private:
    void choose(const QDateTime &date);

    KTLessonLoader *m_loader;
    QTimer *m_countsTimer;
    QDateTime m_day;
    std::function<QDateTime()> m_clock;
};

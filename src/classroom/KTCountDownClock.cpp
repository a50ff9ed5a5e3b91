/*
 * Runs a per-second countdown: start bumps a generation number, makes a fresh 1000 ms timer and
 * queues an immediate tick; tick drops calls of an older generation, shows and lowers the counter,
 * and at zero cancels and emits finished.
 */
#include "KTCountDownClock.h"

#include "platform/KTDispatch.h"

#include <QPointer>

namespace {

// Shared by every clock; null falls back to the event loop's timer source in timerSource().
KTSignalTimerSource *g_source = nullptr;

KTSignalTimerSource &timerSource()
{
    static KTSignalSystemTimerSource system;
    return g_source ? *g_source : system;
}

} // namespace

KTCountDownClock::KTCountDownClock(QObject *parent)
    : QObject(parent)
{
}

KTCountDownClock::~KTCountDownClock() = default;

void KTCountDownClock::setTimerSource(KTSignalTimerSource *source)
{
    g_source = source;
}

QString KTCountDownClock::countDownTime(qint64 seconds)
{
    const qint64 s = seconds < 0 ? 0 : seconds;
    // For 3725 s: 1 hour, (3725 % 3600) / 60 = 2 minutes and 5 seconds, giving "1:02:05"; 65 s
    // gives "01:05".
    const qint64 hours = s / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
                                       .arg(s % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesSeconds) : minutesSeconds;
}

void KTCountDownClock::setText(const QString &text)
{
    m_text = text;
    emit textChanged(text);
}

void KTCountDownClock::start(qint64 seconds)
{
    const quint64 generation = ++m_generation;
    m_counter = seconds < 0 ? 0 : seconds;
    m_running = true;
    setText(countDownTime(m_counter));
    // A new timer: one made for an earlier count never fires again.
    QPointer<KTCountDownClock> self(this);
    m_timer = timerSource().createTimer([self, generation] {
        if (self)
            self->tick(generation);
    });
    m_timer->start(1000, true);
    // For start(3) this tick shows 3 again and lowers it to 2; later ticks show 2 and 1, and the
    // one after that finishes.
    KTDispatch::async(this, [this, generation] { tick(generation); });
}

void KTCountDownClock::cancel()
{
    ++m_generation;
    m_running = false;
    m_timer.reset();
}

void KTCountDownClock::tick(quint64 generation)
{
    if (generation != m_generation || !m_running)
        return;
    if (m_counter != 0) {
        setText(countDownTime(m_counter));
        if (m_counter == 5)
            emit fiveSecondsLeft();
        --m_counter;
        return;
    }
    cancel();
    emit finished();
}

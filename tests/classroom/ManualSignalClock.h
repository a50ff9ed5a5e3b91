#pragma once

#include "classroom/KTSignalTimer.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

// A clock for the signalling client that only moves when a test moves it. Its timers are made
// and fire on the client's socket thread; advance() is called from the test's thread and posts
// every firing that falls due to the timer's thread, one per period passed.
class ManualSignalClock : public KTSignalTimerSource {
public:
    std::unique_ptr<KTSignalTimer> createTimer(std::function<void()> fire) override
    {
        std::function<void()> made;
        {
            QMutexLocker lock(&m_state->mutex);
            m_state->timerThreads.append(QThread::currentThread());
            made = m_state->onCreate;
        }
        if (made)
            made();
        return std::make_unique<Timer>(m_state, std::move(fire));
    }

    // The threads the timers were made on (and fire on), one entry per timer made.
    QList<QThread *> timerThreads() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->timerThreads;
    }

    // Runs on the socket thread whenever a timer is about to be made, as a visit begins there:
    // a test can hold that thread for a moment to order what the test's thread asks of it.
    void setOnCreate(std::function<void()> hook)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->onCreate = std::move(hook);
    }

    // Moves the clock on; answers how many firings fell due.
    int advance(qint64 ms)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->now += ms;
        int fired = 0;
        for (Timer *t : std::as_const(m_state->timers)) {
            while (t->active && t->due <= m_state->now) {
                const quint64 generation = t->generation;
                Timer *timer = t;
                // The context object lives on the timer's thread and dies with the timer, so a
                // firing posted for a destroyed timer is never run.
                QMetaObject::invokeMethod(
                    t->context.get(),
                    [timer, generation, state = m_state] {
                        {
                            QMutexLocker inner(&state->mutex);
                            if (timer->generation != generation)
                                return;
                        }
                        timer->fire();
                    },
                    Qt::QueuedConnection);
                ++fired;
                if (t->repeating)
                    t->due += t->interval;
                else
                    t->active = false;
            }
        }
        return fired;
    }

    // Milliseconds until each running timer fires next, shortest first.
    QList<qint64> dueIn() const
    {
        QMutexLocker lock(&m_state->mutex);
        QList<qint64> out;
        for (const Timer *t : std::as_const(m_state->timers))
            if (t->active)
                out.append(t->due - m_state->now);
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    struct Timer;
    struct State {
        mutable QMutex mutex;
        qint64 now = 0;
        QList<Timer *> timers;
        QList<QThread *> timerThreads;
        std::function<void()> onCreate;
    };

    struct Timer : KTSignalTimer {
        Timer(std::shared_ptr<State> state, std::function<void()> fire)
            : state(std::move(state)), fire(std::move(fire)), context(std::make_unique<QObject>())
        {
            QMutexLocker lock(&this->state->mutex);
            this->state->timers.append(this);
        }
        ~Timer() override
        {
            QMutexLocker lock(&state->mutex);
            state->timers.removeOne(this);
        }
        void start(int ms, bool repeat) override
        {
            QMutexLocker lock(&state->mutex);
            ++generation;
            active = true;
            repeating = repeat;
            interval = ms;
            due = state->now + ms;
        }
        void stop() override
        {
            QMutexLocker lock(&state->mutex);
            ++generation;
            active = false;
        }
        bool isActive() const override
        {
            QMutexLocker lock(&state->mutex);
            return active;
        }

        std::shared_ptr<State> state;
        std::function<void()> fire;
        std::unique_ptr<QObject> context;
        quint64 generation = 0;
        qint64 due = 0;
        qint64 interval = 0;
        bool active = false;
        bool repeating = false;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

#pragma once

#include "platform/KTDispatch.h"

#include <QList>
#include <QPointer>
#include <functional>

// The clock of the delays tests move by hand (KTDispatch::afterOnClock): what falls due runs on
// advance(), in order of time and of scheduling among equals; what runs may schedule more.
class ManualClock {
public:
    ManualClock()
    {
        KTDispatch::setClockForTesting([this](int ms, QObject *context, std::function<void()> fn) {
            m_pending.append(Pending{m_now + ms, m_order++, context, std::move(fn)});
        });
    }
    ~ManualClock() { KTDispatch::setClockForTesting({}); }

    void advance(qint64 ms)
    {
        const qint64 until = m_now + ms;
        for (;;) {
            int next = -1;
            for (int i = 0; i < m_pending.size(); ++i) {
                const Pending &p = m_pending.at(i);
                if (p.due <= until && (next < 0 || p.due < m_pending.at(next).due
                                       || (p.due == m_pending.at(next).due && p.order < m_pending.at(next).order)))
                    next = i;
            }
            if (next < 0)
                break;
            Pending p = m_pending.takeAt(next);
            m_now = p.due;
            if (p.context) {
                ++m_ran;
                p.fn();
            }
        }
        m_now = until;
    }

    // How many scheduled steps have run: those whose owner was gone by then do not count.
    int ran() const { return m_ran; }

private:
    struct Pending {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    QList<Pending> m_pending;
    qint64 m_now = 0;
    quint64 m_order = 0;
    int m_ran = 0;
};

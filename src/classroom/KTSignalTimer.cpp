/*
 * Supplies the signalling timers in the program: each is a QTimer with a precise timer type that
 * runs the given callback on timeout.
 */
#include "KTSignalTimer.h"

#include <QTimer>

namespace {

class SystemTimer : public KTSignalTimer {
public:
    explicit SystemTimer(std::function<void()> fire)
    {
        // The heartbeat period is a promise to the server: keep it exact.
        m_timer.setTimerType(Qt::PreciseTimer);
        // The QTimer itself is the connection's context, so the callback stops when the timer is
        // destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
    }
    void start(int ms, bool repeating) override
    {
        m_timer.setSingleShot(!repeating);
        m_timer.start(ms);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<KTSignalTimer> KTSignalSystemTimerSource::createTimer(std::function<void()> fire)
{
    return std::make_unique<SystemTimer>(std::move(fire));
}

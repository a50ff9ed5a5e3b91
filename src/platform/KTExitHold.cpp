#include "KTExitHold.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

// Lives on the GUI thread: releases from other threads are handed to it.
class Holds : public QObject {
    Q_OBJECT
public:
    static Holds &instance()
    {
        static Holds *holds = [] {
            auto *h = new Holds;
            if (QCoreApplication *app = QCoreApplication::instance())
                h->moveToThread(app->thread());
            return h;
        }();
        return *holds;
    }

    int count = 0;

    void release()
    {
        if (--count == 0)
            emit released();
    }

signals:
    void released();
};

} // namespace

namespace KTExitHold {

std::function<void()> hold()
{
    Holds &holds = Holds::instance();
    ++holds.count;
    auto once = std::make_shared<std::atomic_bool>(false);
    return [once] {
        if (once->exchange(true))
            return;
        QMetaObject::invokeMethod(&Holds::instance(), [] { Holds::instance().release(); });
    };
}

int count()
{
    return Holds::instance().count;
}

void whenReleased(QObject *context, int timeoutMs, std::function<void()> done)
{
    if (!done)
        return;
    if (count() == 0) {
        done();
        return;
    }
    // Whichever comes first runs `done`; the other finds it gone.
    auto pending = std::make_shared<std::function<void()>>(std::move(done));
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    auto finish = [pending, timer = QPointer<QTimer>(timer)] {
        if (timer)
            timer->deleteLater();
        if (!*pending)
            return;
        const std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        run();
    };
    QObject::connect(timer, &QTimer::timeout, context, finish);
    QObject::connect(&Holds::instance(), &Holds::released, timer, finish);
    timer->start(timeoutMs);
}

} // namespace KTExitHold

#include "KTExitHold.moc"

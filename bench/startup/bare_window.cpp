// The yardstick of the start-up benchmark: a bare Qt Widgets window of 1280×800 that prints
// "harborvale-start: window <resident KiB>" (and the same as "harborvale-idle:") once it has
// painted, and quits.

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (m_reported)
            return;
        m_reported = true;
        QTimer::singleShot(0, qApp, [] {
            QFile status(QStringLiteral("/proc/self/status"));
            qint64 kib = 0;
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("VmRSS:"))
                        kib = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
            std::printf("harborvale-start: window %lld\nharborvale-idle: window %lld\n", static_cast<long long>(kib),
                        static_cast<long long>(kib));
            std::fflush(stdout);
            QApplication::quit();
        });
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}

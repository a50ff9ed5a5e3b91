// The second yardstick of the start-up benchmark: the least that any client of this school
// does before its first window. It links the libraries the client needs at start (Qt Network,
// Qt Svg, qtkeychain), reads the stored token from the Secret Service and asks the demo
// school's REST address once (HARBORVALE_FLOOR_URL), both at the same time, then shows a
// 1280×800 window with one line of Chinese and Latin text in each of the three weights the
// screens draw. It takes the client's own head start (StartWarmUp) on the font configuration
// and the keyring session. Prints "harborvale-start: floor <resident KiB>" (and the same as
// "harborvale-idle:") once it has painted, and quits. What the client takes beyond this is
// its own work: its screens, pictures, records and the round trips of its restore.

#include "StartWarmUp.h"
#include "report_painted.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <qt6keychain/keychain.h>

namespace {

class FloorWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        int baseline = 40;
        for (const QFont::Weight weight : {QFont::Normal, QFont::Bold, QFont::ExtraLight}) {
            QFont font;
            font.setPixelSize(16);
            font.setWeight(weight);
            painter.setFont(font);
            painter.drawText(20, baseline, QStringLiteral(u"今天的课程 Today's lessons 星期一 Monday 12:30"));
            baseline += 30;
        }
        if (m_reported)
            return;
        m_reported = true;
        reportPaintedAndQuit("floor");
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char *argv[])
{
    warmUpInBackground();
    QApplication app(argc, argv);
    FloorWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(1280, 800);

    // The client draws vector pictures; a renderer made here keeps Qt Svg linked and loaded.
    QSvgRenderer pictures;
    Q_UNUSED(pictures);

    int waiting = 2;
    auto arrived = [&] {
        if (--waiting == 0)
            window.show();
    };
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(qEnvironmentVariable("HARBORVALE_FLOOR_URL"))));
    QObject::connect(reply, &QNetworkReply::finished, &app, arrived);
    auto *read = new QKeychain::ReadPasswordJob(QStringLiteral("harborvale"), &app);
    read->setKey(QStringLiteral("authorization"));
    QObject::connect(read, &QKeychain::Job::finished, &app, arrived);
    read->start();
    return app.exec();
}

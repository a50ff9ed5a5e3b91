// The yardstick of the start-up benchmark: a bare Qt Widgets window of 1280×800 that prints
// "harborvale-start: window <resident KiB>" (and the same as "harborvale-idle:") once it has
// painted, and quits.

#include "report_painted.h"

#include <QApplication>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (m_reported)
            return;
        m_reported = true;
        reportPaintedAndQuit("window");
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

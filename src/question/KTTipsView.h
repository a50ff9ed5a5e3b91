#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

// The card in the middle of the tip: a title and one line of text.
class KTTipsInfoView : public QWidget {
    Q_OBJECT
public:
    KTTipsInfoView(const QString &tips, const QString &info, QWidget *parent = nullptr);
    QLabel *txtTips() const { return m_txtTips; }
    QLabel *txtInfo() const { return m_txtInfo; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_txtTips = nullptr;
    QLabel *m_txtInfo = nullptr;
};

// A dimmed overlay over the current window's content with the tip's card. It closes 3 s after
// it appeared or at the first press beside the card, and then deletes itself. Nobody waits
// for it: the screen under it may be replaced meanwhile (the tip then goes with its window).
class KTTipsView : public QWidget {
    Q_OBJECT
public:
    KTTipsView(const QString &tips, const QString &info, QWidget *parent = nullptr);

    KTTipsInfoView *tipsInfoView() const { return m_tipsInfoView; }
    bool isOpen() const { return m_open; }

    // Shows the tip over the current window's root screen and returns at once. A tip already
    // open shows the new texts for 3 s more instead of a second overlay. Without a window
    // nothing is shown and it returns nullptr.
    static KTTipsView *showTip(const QString &tips, const QString &info);
    // The tip now open, if any.
    static KTTipsView *current();

    void closeTip();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    KTTipsInfoView *m_tipsInfoView = nullptr;
    QTimer m_closeTimer;
    bool m_open = false;
};

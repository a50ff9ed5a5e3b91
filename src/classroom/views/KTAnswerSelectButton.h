#pragma once

#include "shell/KTButton.h"

// A key of the quiz keypad: its picture shows pressed while the mouse is down, and every
// release, wherever it happens, sends `keyReleased` on a later turn of the event loop. It
// never shows a chosen state; the quiz's display shows the answer.
class KTAnswerSelectButton : public KTButton {
    Q_OBJECT
public:
    explicit KTAnswerSelectButton(const QString &title, QWidget *parent = nullptr);

    // The option id the key answers with; keys of the fill-in keypad have none.
    bool hasTag() const { return m_hasTag; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag);
    // Stretched over the key on both axes, else scaled proportionally.
    void setFillsImage(bool fills);
    bool fillsImage() const { return m_fillsImage; }
    // The picture now shown: "Live_ClickerNotpress" or "Live_ClickerPress".
    QString imageName() const { return m_imageName; }

signals:
    void keyReleased(KTAnswerSelectButton *key);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showImage(const QString &name);

    QString m_imageName;
    qint64 m_tag = 0;
    bool m_hasTag = false;
    bool m_fillsImage = false;
};

#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

// One chat line: 1 a member entered the room, 2 a message from the room, 3 the student's own.
struct KTBroadcastModel {
    qint64 type = 0;
    QString message;
    QString userName;
};

// The row of one chat line, made once when the line arrives and kept for the screen's life.
// Names and messages come from other people and are shown as plain text whatever they hold.
class KTBroadcastTableCellView : public QWidget {
    Q_OBJECT
public:
    explicit KTBroadcastTableCellView(const KTBroadcastModel &model, QWidget *parent = nullptr);

    const KTBroadcastModel &model() const { return m_model; }
    // txtMsg for a message line (types 2 and 3), txtPlayerIn for any other.
    QLabel *textLabel() const { return m_text; }
    // The text a reader sees, without its colours.
    QString plainText() const;

    // An own line whose sending failed says so after its text.
    void setSendFailed(bool failed);
    bool sendFailed() const { return m_sendFailed; }

    // Height of the row in a chat table `tableWidth` wide: the lines its text needs at the wrap
    // width, each as high as the message alone, and 16 more.
    int rowHeight(int tableWidth) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateText();

    KTBroadcastModel m_model;
    QPointer<QLabel> m_text;
    bool m_sendFailed = false;
};

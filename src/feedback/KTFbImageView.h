#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

class QTimer;

// A picked picture as a thumbnail that fills its view (cut at the longer side). The picture
// is read once, when the thumbnail is made. A click announces the picture through
// "kNotification_qDisplay" 0.25 s later (several clicks within that time: one, after the last).
class KTFbImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDisplayDelayMs = 250;

    explicit KTFbImageView(const QUrl &url, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    QImage image() const { return m_image; }
    // The picture's pixels, equal for two files that hold the same picture; empty when the
    // file could not be read, which then equals no other picture.
    QByteArray data() const { return m_data; }
    QPushButton *btnDelete() const { return m_btnDelete; }
    void setBtnDelete(QPushButton *button) { m_btnDelete = button; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void postDisplayNoti();

    QUrl m_url;
    QImage m_image;
    QByteArray m_data;
    QPointer<QPushButton> m_btnDelete;
    QTimer *m_displayTimer;
};

// The thumbnail of a picked picture, for the feedback screen.
KTFbImageView *makeFeedbackThumbnail(const QUrl &url, QWidget *parent);

#pragma once

#include "question/KTQClickableView.h"

#include <QImage>
#include <QUrl>

// The picture thumbnail: the picture fills the view, keeping its proportions and cut at the
// longer side. A local picture is read at once; a web picture arrives later and the view is
// blank until then. A click announces the picture through "kNotification_qDisplay".
class KTQImageView : public KTQClickableView {
    Q_OBJECT
public:
    explicit KTQImageView(const QUrl &url, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    QImage image() const { return m_image; }
    // The picture's pixels; empty until a picture is there, and empty data equals nothing.
    QByteArray data() const { return m_data; }
    // Whether both hold the same picture.
    bool sameData(const KTQImageView *other) const;

    // Rounds the corners; the picture and the border are cut to them.
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    // This thumbnail starts a row in the page's picture flow.
    bool bNextNewline() const { return m_bNextNewline; }
    void setBNextNewline(bool value) { m_bNextNewline = value; }

signals:
    void imageLoaded();

protected:
    QVariantMap displayInfo() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setPicture(const QImage &image);

    QUrl m_url;
    QImage m_image;
    QByteArray m_data;
    bool m_bNextNewline = false;
    qreal m_cornerRadius = 0;
};

#pragma once

#include "question/KTQClickableView.h"

#include <QImage>
#include <QUrl>

// The picture thumbnail: the picture fills the view, keeping its proportions and cut at the
// longer side. A local picture is read at once; a web picture arrives later and the view is
// blank until then. A click announces the picture through "kNotification_qDisplay".
//
// Only a thumbnail-sized copy of the picture is kept (a photo of many megapixels would
// otherwise stay in memory whole for as long as its page lives); whoever needs the picture
// itself, like the upload, reads it from `url`.
class KTQImageView : public KTQClickableView {
    Q_OBJECT
public:
    // The picture is kept just large enough to cover this square, at twice the size of the
    // largest thumbnail for screens of double density.
    static constexpr int kKeptSide = 320;

    explicit KTQImageView(const QUrl &url, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    // The picture as shown, at most as large as needed to cover kKeptSide square.
    QImage image() const { return m_image; }
    // A digest of the picture's file (for a web picture, of the bytes fetched), which tells a
    // picture already shown under another name: empty until the picture has been read, and
    // empty data equals nothing.
    // A local file is read for it when first asked (pages are built far more often than
    // pictures are compared).
    QByteArray data() const;
    // Whether both hold the same picture file.
    bool sameData(const KTQImageView *other) const;
    // The digest that `data` holds for a local file, without reading the picture; empty when
    // the file cannot be read.
    static QByteArray fileDigest(const QUrl &url);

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
    mutable QByteArray m_data;
    mutable bool m_fileDigested = false;
    bool m_bNextNewline = false;
    qreal m_cornerRadius = 0;
};

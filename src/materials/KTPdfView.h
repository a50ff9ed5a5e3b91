#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPdfDocument>
#include <QPointer>

// The pages of a PDF document one below the other, scrolled vertically. It scales the pages to
// the width of the view by itself (autoScales) until a scale factor is set; each page can be
// turned on its own. `currentPage` is the page at the middle of the view, and pageChanged
// follows every change of it, also one made by scrolling.
class KTPdfView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kPageSpacing = 10;
    static constexpr int kMargin = 10;

    explicit KTPdfView(QWidget *parent = nullptr);

    // Null detaches the document; the view does not own it.
    void setDocument(QPdfDocument *document);
    QPdfDocument *document() const { return m_document; }
    int pageCount() const;
    int currentPage() const { return m_currentPage; }

    bool autoScales() const { return m_autoScales; }
    void setAutoScales(bool on);
    // Pixels per PDF point. Setting it ends the automatic fitting.
    qreal scaleFactor() const { return m_scale; }
    void setScaleFactor(qreal scale);

    // Clockwise, 0, 90, 180 or 270.
    int pageRotation(int page) const { return m_rotation.value(page, 0); }
    void setPageRotation(int page, int degrees);

    // Lays the pages out again for the current width, rotations and scale.
    void layoutDocumentView();
    void goToFirstPage();
    void goToPage(int page);
    // Where a page lies in the scrolled document, in pixels.
    QRect pageRect(int page) const;

signals:
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF pagePoints(int page) const;
    void updateCurrentPage();
    QImage renderedPage(int page, const QSize &size);

    QPointer<QPdfDocument> m_document;
    QHash<int, int> m_rotation;
    QList<QRect> m_pages;
    QHash<int, QImage> m_cache;
    qreal m_scale = 1.0;
    bool m_autoScales = true;
    int m_currentPage = -1;
    int m_documentHeight = 0;
};

#pragma once

#include "KTPdfTileCache.h"
#include "KTPdfTileRenderer.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPdfDocument>
#include <QPointer>
#include <memory>

// The pages of a PDF document one below the other, scrolled vertically. It scales the pages to
// the width of the view by itself (autoScales) until a scale factor is set; each page can be
// turned on its own. `currentPage` is the page at the middle of the view, and pageChanged
// follows every change of it, also one made by scrolling.
//
// Only what is in sight is drawn, in square tiles rendered off the interface thread and kept
// within a budget of about two screens of the screen the view is on; until a tile is there,
// the tiles of another scale stand in for it, stretched, or the blank page. Leaving never
// waits for a render: the renderer finishes the one under way by itself.
class KTPdfView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kPageSpacing = 10;
    static constexpr int kMargin = 10;
    static constexpr int kTileSize = KTPdfTileRenderer::kTileSize;

    explicit KTPdfView(QWidget *parent = nullptr);
    ~KTPdfView() override;

    // Null detaches the document; the view does not own it. The pages are rendered from a copy
    // the view opens from `fileName`, the file `document` was read from.
    void setDocument(QPdfDocument *document, const QString &fileName = QString());
    // Closes a document the view no longer shows without waiting for a render under way,
    // which holds the library's one lock that closing takes.
    void closeDocument(std::unique_ptr<QPdfDocument> document);
    QPdfDocument *document() const { return m_document; }
    int pageCount() const;
    int currentPage() const { return m_currentPage; }

    bool autoScales() const { return m_autoScales; }
    void setAutoScales(bool on);
    // Pixels per PDF point. Setting it ends the automatic fitting. Without pages there is
    // nothing to scale, and the scale is held within what the pages allow whenever they change.
    qreal scaleFactor() const { return m_scale; }
    void setScaleFactor(qreal scale);

    // Clockwise, 0, 90, 180 or 270.
    int pageRotation(int page) const { return m_rotation.value(page, 0); }
    void setPageRotation(int page, int degrees);

    // Lays the pages out again for the current width, rotations and scale; the point at the
    // middle of the view stays where it is on its page.
    void layoutDocumentView();
    void goToFirstPage();
    void goToPage(int page);
    // Where a page lies in the scrolled document, in pixels.
    QRect pageRect(int page) const;

    // The rendered tiles, and whether the last paint found every tile in sight rendered at the
    // current scale (nothing moved since).
    const KTPdfTileCache &tiles() const { return m_tiles; }
    bool isFullyRendered() const { return m_fullyRendered; }

signals:
    void pageChanged(int page);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void readPagePoints();
    QSizeF pagePoints(int page) const;
    QSize devicePageSize(int page, qreal deviceScale) const;
    qreal deviceScale() const { return m_scale * devicePixelRatioF(); }
    qreal maxScaleFactor() const;
    bool isCurrent(const KTPdfTileKey &key) const;
    void updateCurrentPage();
    void updateBudget();
    void noteDropped();
    void drawStandIns(QPainter &painter, int page, const QRect &target, const QRect &missing,
                      QSet<KTPdfTileKey> &drawn);
    void tilesRendered(const QList<KTPdfTileRenderer::Tile> &tiles);

    QPointer<QPdfDocument> m_document;
    QList<QSizeF> m_points; // of each page, upright
    QHash<int, int> m_rotation;
    QList<QRect> m_pages;
    qreal m_scale = 1.0;
    bool m_autoScales = true;
    int m_currentPage = -1;
    int m_documentHeight = 0;
    quint64 m_opening = 0;
    KTPdfTileCache m_tiles;
    qreal m_budgetRatio = 0; // the device pixel ratio the budget was worked out for
    quint64 m_droppedSeen = 0;
    bool m_fullyRendered = false;
    KTPdfTileRenderer *m_renderer; // released, not deleted: it may still be rendering
};

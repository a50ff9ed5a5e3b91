#pragma once

#include <QColor>
#include <QWidget>

// A one-line text drawn in a body colour with an outline in an edge colour; half of the
// outline's width lies outside the glyphs. Clicks go through it to what lies below.
class KTColorEdgeTextField : public QWidget {
    Q_OBJECT
public:
    KTColorEdgeTextField(const QColor &colorBody, const QColor &colorEdge, qint64 edgeWidth,
                         QWidget *parent = nullptr);

    QColor colorBody() const { return m_colorBody; }
    void setColorBody(const QColor &color);
    QColor colorEdge() const { return m_colorEdge; }
    void setColorEdge(const QColor &color);
    qint64 edgeWidth() const { return m_edgeWidth; }
    void setEdgeWidth(qint64 width);

    QString text() const { return m_text; }
    void setText(const QString &text);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // The text's own size with its outline.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_colorBody;
    QColor m_colorEdge;
    qint64 m_edgeWidth = 0;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignCenter;
};

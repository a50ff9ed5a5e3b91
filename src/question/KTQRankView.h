#pragma once

#include <QWidget>

class QLabel;

// The teacher's rating: "Rating:", one star per point out of five, and the value. A rating
// outside 0 to 5 is drawn as the nearest end of the scale.
class KTQRankView : public QWidget {
    Q_OBJECT
public:
    explicit KTQRankView(qint64 rank, QWidget *parent = nullptr);

    qint64 rank() const { return m_rank; }
    // The stars drawn: yellow first, then grey; always five.
    int yellowStars() const;
    int grayStars() const { return 5 - yellowStars(); }
    QLabel *txtTitle() const { return m_txtTitle; }
    QLabel *txtRank() const { return m_txtRank; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    qint64 m_rank = 0;
    QLabel *m_txtTitle = nullptr;
    QLabel *m_txtRank = nullptr;
    QList<QLabel *> m_stars;
};

#pragma once

#include <QWidget>

// The label on the teacher's comment ribbon, drawn at 45 degrees across the corner.
class KTQRankLabelView : public QWidget {
    Q_OBJECT
public:
    explicit KTQRankLabelView(const QString &label, QWidget *parent = nullptr);
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

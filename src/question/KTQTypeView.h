#pragma once

#include <QWidget>

// The question-kind badge: the kind's name in orange on white with an orange border.
class KTQTypeView : public QWidget {
    Q_OBJECT
public:
    explicit KTQTypeView(const QString &strType, QWidget *parent = nullptr);
    QString strType() const { return m_strType; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_strType;
};

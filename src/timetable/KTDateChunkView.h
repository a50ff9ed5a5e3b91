#pragma once

#include "shell/KTBaseView.h"

#include <QColor>
#include <QPointer>
#include <memory>

class KTDateModel;
class QLabel;

// The cell of one day in the seven-day strip: day number, weekday and lesson count. Make it
// with KTBaseView::create<KTDateChunkView>(model, option).
class KTDateChunkView : public KTBaseView {
    Q_OBJECT
public:
    // The look.
    enum Option : quint64 { Normal = 0, Selected = 1, Today = 2 };

    KTDateChunkView(std::shared_ptr<KTDateModel> model, quint64 option, QWidget *parent = nullptr);
    ~KTDateChunkView() override;

    std::shared_ptr<KTDateModel> model() const { return m_model; }
    // Stores the day and writes its texts in the current interface language.
    void setModel(std::shared_ptr<KTDateModel> model);
    quint64 option() const { return m_option; }
    // Applies the look of 0, 1 or 2; any other value is stored and changes nothing.
    void setOption(quint64 option);

    QLabel *dayTextField();
    QLabel *weekTextField();
    QLabel *lessonCountTextField();
    // The background of the look in force.
    QColor backgroundColor() const { return m_background; }

protected:
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void frameDidChange(QObject *object);
    QLabel *makeTextField();

    std::shared_ptr<KTDateModel> m_model;
    quint64 m_option = Normal;
    QColor m_background = Qt::white;
    QPointer<QWidget> m_upperBox;
    QPointer<QLabel> m_dayTextField;
    QPointer<QLabel> m_weekTextField;
    QPointer<QLabel> m_lessonCountTextField;
};

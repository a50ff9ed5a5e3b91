#pragma once

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class KTDatePickerModel;
class KTRoundedView;
class QLabel;

// One day cell of the month picker: the day number on a coloured square and a dot when the
// student has a lesson that day. Each record it is given sends the lesson query for its day;
// a reply is applied only while the cell still shows that day.
class KTDatePickerItem : public QWidget {
    Q_OBJECT
public:
    explicit KTDatePickerItem(QWidget *parent = nullptr);
    ~KTDatePickerItem() override;

    std::shared_ptr<KTDatePickerModel> model() const { return m_model; }
    // Shows the record; null is ignored.
    void setModel(std::shared_ptr<KTDatePickerModel> model);
    bool isSelected() const { return m_selected; }
    // The selection look; called by the grid whenever the selection of this cell changes.
    void setSelected(bool selected);
    // Says which day is today, read at each change of look; the system clock when empty.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    KTRoundedView *containerView();
    QLabel *titleTextField();
    KTRoundedView *tipView();

private:
    void loadView();
    void p__setTip(const QDateTime &date);
    void setTitleColor(const QColor &color);
    bool showsToday() const;

    bool m_isViewLayouted = false;
    bool m_selected = false;
    std::shared_ptr<KTDatePickerModel> m_model;
    std::function<QDateTime()> m_clock;
    QPointer<KTRoundedView> m_containerView;
    QPointer<QLabel> m_titleTextField;
    QPointer<KTRoundedView> m_tipView;
};

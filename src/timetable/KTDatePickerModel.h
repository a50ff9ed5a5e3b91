#pragma once

#include "shell/KTBaseModel.h"

#include <QDateTime>

// One cell of the month picker: a day and whether it belongs to the shown month and can be
// chosen. Made only by the picker, never read from JSON (its fields are no properties).
class KTDatePickerModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTDatePickerModel)

public:
    KTDatePickerModel(const QDateTime &date, bool enable);

    bool enable() const { return m_enable; }
    void setEnable(bool value) { m_enable = value; }
    // The start of the day, 00:00 local time.
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &value) { m_date = value; }

private:
    bool m_enable = false;
    QDateTime m_date;
};

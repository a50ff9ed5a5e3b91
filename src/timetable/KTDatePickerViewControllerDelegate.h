#pragma once

#include <QDateTime>

// The owner of the month picker: hears the day chosen in it (its start, 00:00 local time).
class KTDatePickerViewControllerDelegate {
public:
    virtual ~KTDatePickerViewControllerDelegate() = default;
    virtual void dateSelectChanged(const QDateTime &date) = 0;
};

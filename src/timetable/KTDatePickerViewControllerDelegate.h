#pragma once

#include "platform/KTWeakDelegate.h"

#include <QDateTime>

// The owner of the month picker: hears the day chosen in it (its start, 00:00 local time).
class KTDatePickerViewControllerDelegate : public KTDelegate {
public:
    virtual void dateSelectChanged(const QDateTime &date) = 0;
};

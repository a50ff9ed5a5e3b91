/*
 * Stores the picker cell's day and its enable flag.
 */
#include "KTDatePickerModel.h"

KT_REGISTER_MODEL(KTDatePickerModel)

KTDatePickerModel::KTDatePickerModel(const QDateTime &date, bool enable)
    : m_enable(enable), m_date(date)
{
}

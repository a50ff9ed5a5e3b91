#pragma once

#include "shell/KTBaseModel.h"

// The cups of one account in the lesson, from an element of the cup list (keys "cupCount" and
// "userId") or made by a cup event. Numbers come as numbers or as decimal text.
class KTCupRecordModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTCupRecordModel)
    Q_CLASSINFO("KTJsonKey:cupCount", "cupCount")
    Q_CLASSINFO("KTJsonKey:userId", "userId")
    Q_PROPERTY(qint64 cupCount MEMBER m_cupCount)
    Q_PROPERTY(qint64 userId MEMBER m_userId)

public:
    qint64 cupCount() const { return m_cupCount; }
    void setCupCount(qint64 value) { m_cupCount = value; }
    // The account id.
    qint64 userId() const { return m_userId; }
    void setUserId(qint64 value) { m_userId = value; }

private:
    qint64 m_cupCount = 0;
    qint64 m_userId = 0;
};

#pragma once

#include "shell/KTBaseModel.h"

// One member of the class room as the signalling member lists give it: the account id beside
// the player id in the video call. The keys are "UserId" and "PlayId", capitals included; ids
// come as numbers or as decimal text.
class KTUserListModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTUserListModel)
    Q_CLASSINFO("KTJsonKey:UserId", "UserId")
    Q_CLASSINFO("KTJsonKey:PlayId", "PlayId")
    Q_PROPERTY(qint64 UserId MEMBER m_UserId)
    Q_PROPERTY(qint64 PlayId MEMBER m_PlayId)

public:
    // The member's account id.
    qint64 UserId() const { return m_UserId; }
    void setUserId(qint64 value) { m_UserId = value; }
    // The member's player id in the video call.
    qint64 PlayId() const { return m_PlayId; }
    void setPlayId(qint64 value) { m_PlayId = value; }

private:
    qint64 m_UserId = 0;
    qint64 m_PlayId = 0;
};

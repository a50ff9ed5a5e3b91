#pragma once

#include "shell/KTBaseModel.h"

// The signed-in user. One shared record for the whole run; REST replies are read into fresh
// records and copied into it.
class KTUserModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTUserModel)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString username MEMBER m_username)
    Q_PROPERTY(QString avatar MEMBER m_avatar)
    Q_PROPERTY(QString nickname MEMBER m_nickname)
    Q_PROPERTY(QString mobile MEMBER m_mobile)
    Q_PROPERTY(QString email MEMBER m_email)
    Q_PROPERTY(qint64 age MEMBER m_age)
    Q_PROPERTY(QString sex MEMBER m_sex)
    Q_PROPERTY(QString address MEMBER m_address)
    Q_PROPERTY(qint64 playerId MEMBER m_playerId)

public:
    static KTUserModel &sharedInstance();

    // Copies every field but `playerId` from `source`; a null source empties them.
    void copyFromModel(const KTUserModel *source);

    qint64 id() const { return m_id; }
    void setId(qint64 value) { m_id = value; }
    QString username() const { return m_username; }
    void setUsername(const QString &value) { m_username = value; }
    QString avatar() const { return m_avatar; }
    void setAvatar(const QString &value) { m_avatar = value; }
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &value) { m_nickname = value; }
    QString mobile() const { return m_mobile; }
    void setMobile(const QString &value) { m_mobile = value; }
    QString email() const { return m_email; }
    void setEmail(const QString &value) { m_email = value; }
    qint64 age() const { return m_age; }
    void setAge(qint64 value) { m_age = value; }
    QString sex() const { return m_sex; }
    void setSex(const QString &value) { m_sex = value; }
    QString address() const { return m_address; }
    void setAddress(const QString &value) { m_address = value; }
    // The user's participant id in the video meeting, set after its login.
    qint64 playerId() const { return m_playerId; }
    void setPlayerId(qint64 value) { m_playerId = value; }

private:
    qint64 m_id = 0;
    QString m_username;
    QString m_avatar;
    QString m_nickname;
    QString m_mobile;
    QString m_email;
    qint64 m_age = 0;
    QString m_sex;
    QString m_address;
    qint64 m_playerId = 0;
};

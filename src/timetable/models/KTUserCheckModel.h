#pragma once

#include "platform/KTJsonModel.h"

#include <QString>

// The teacher's check of one saved answer. Keys as the fields are spelled; every field is
// optional.
class KTUserCheckModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTUserCheckModel)
    Q_PROPERTY(QString content MEMBER m_content)
    Q_PROPERTY(QString createMan MEMBER m_createMan)
    Q_PROPERTY(QString createTime MEMBER m_createTime)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString imageUrls MEMBER m_imageUrls)
    Q_PROPERTY(qint64 questionId MEMBER m_questionId)
    Q_PROPERTY(qint64 rank MEMBER m_rank)
    Q_PROPERTY(QString updateTime MEMBER m_updateTime)
    Q_PROPERTY(qint64 userWorkId MEMBER m_userWorkId)

public:
    QString content() const { return m_content; }
    void setContent(const QString &value) { m_content = value; }
    QString createMan() const { return m_createMan; }
    void setCreateMan(const QString &value) { m_createMan = value; }
    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString &value) { m_createTime = value; }
    qint64 id() const { return m_id; }
    void setId(qint64 value) { m_id = value; }
    // Addresses of the teacher's pictures, joined by ",".
    QString imageUrls() const { return m_imageUrls; }
    void setImageUrls(const QString &value) { m_imageUrls = value; }
    // The question checked; a question with a check counts as checked.
    qint64 questionId() const { return m_questionId; }
    void setQuestionId(qint64 value) { m_questionId = value; }
    // Rating in stars, 0 to 5.
    qint64 rank() const { return m_rank; }
    void setRank(qint64 value) { m_rank = value; }
    QString updateTime() const { return m_updateTime; }
    void setUpdateTime(const QString &value) { m_updateTime = value; }
    qint64 userWorkId() const { return m_userWorkId; }
    void setUserWorkId(qint64 value) { m_userWorkId = value; }

private:
    QString m_content;
    QString m_createMan;
    QString m_createTime;
    qint64 m_id = 0;
    QString m_imageUrls;
    qint64 m_questionId = 0;
    qint64 m_rank = 0;
    QString m_updateTime;
    qint64 m_userWorkId = 0;
};

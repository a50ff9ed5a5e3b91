#pragma once

#include "platform/KTJsonModel.h"

#include <QString>

// The link of a homework to its lesson. Keys as the fields are spelled; every field is optional.
// The timetable attaches a homework by the raw "workLessonRelation" object of the list record,
// so no field here is read.
class KTWorkLessonRelationModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTWorkLessonRelationModel)
    Q_PROPERTY(QString createMan MEMBER m_createMan)
    Q_PROPERTY(QString createTime MEMBER m_createTime)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString lessonName MEMBER m_lessonName)
    Q_PROPERTY(QString meetingId MEMBER m_meetingId)
    Q_PROPERTY(QString updateTime MEMBER m_updateTime)
    Q_PROPERTY(qint64 workFinishStatus MEMBER m_workFinishStatus)
    Q_PROPERTY(qint64 workId MEMBER m_workId)
    Q_PROPERTY(QString workName MEMBER m_workName)

public:
    QString createMan() const { return m_createMan; }
    void setCreateMan(const QString &value) { m_createMan = value; }
    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString &value) { m_createTime = value; }
    qint64 id() const { return m_id; }
    void setId(qint64 value) { m_id = value; }
    QString lessonName() const { return m_lessonName; }
    void setLessonName(const QString &value) { m_lessonName = value; }
    // The lesson's id in decimal.
    QString meetingId() const { return m_meetingId; }
    void setMeetingId(const QString &value) { m_meetingId = value; }
    QString updateTime() const { return m_updateTime; }
    void setUpdateTime(const QString &value) { m_updateTime = value; }
    qint64 workFinishStatus() const { return m_workFinishStatus; }
    void setWorkFinishStatus(qint64 value) { m_workFinishStatus = value; }
    qint64 workId() const { return m_workId; }
    void setWorkId(qint64 value) { m_workId = value; }
    QString workName() const { return m_workName; }
    void setWorkName(const QString &value) { m_workName = value; }

private:
    QString m_createMan;
    QString m_createTime;
    qint64 m_id = 0;
    QString m_lessonName;
    QString m_meetingId;
    QString m_updateTime;
    qint64 m_workFinishStatus = 0;
    qint64 m_workId = 0;
    QString m_workName;
};

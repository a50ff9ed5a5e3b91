#pragma once

#include "platform/KTJsonModel.h"
#include "timetable/models/KTQuestionModel.h"
#include "timetable/models/KTUserWorkModel.h"
#include "timetable/models/KTWorkLessonRelationModel.h"

#include <QList>
#include <QString>

#include <memory>

// One homework with the student's work on it: an element of the homework list's "records"
// (without its questions) or the "data" of the homework detail. Keys as the fields are spelled,
// except that `workId` reads "id"; every field is optional, and date-times are kept as the texts
// the service sends.
//
// Sharing: a lesson holds its homework as std::shared_ptr (`homeworkModel`), made with
// KTJsonModel::sharedFromJson<KTHomeworkModel>; a fresh detail replaces the record instead of
// changing it. Nested records and list elements are std::shared_ptr as well, so every screen
// handed a question, an option or the student's work sees the object the homework holds (the
// option row writes `questionId` into the option it shows).
class KTHomeworkModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTHomeworkModel)
    Q_CLASSINFO("KTJsonKey:workId", "id")
    Q_PROPERTY(qint64 allLimitTime MEMBER m_allLimitTime)
    Q_PROPERTY(qint64 assistantId MEMBER m_assistantId)
    Q_PROPERTY(QString createMan MEMBER m_createMan)
    Q_PROPERTY(QString createTime MEMBER m_createTime)
    Q_PROPERTY(QString endTime MEMBER m_endTime)
    Q_PROPERTY(qint64 finishStatus MEMBER m_finishStatus)
    Q_PROPERTY(qint64 workId MEMBER m_workId)
    Q_PROPERTY(QString lessonEndTime MEMBER m_lessonEndTime)
    Q_PROPERTY(qint64 lessonId MEMBER m_lessonId)
    Q_PROPERTY(QString lessonStartTime MEMBER m_lessonStartTime)
    Q_PROPERTY(qint64 organizationId MEMBER m_organizationId)
    Q_PROPERTY(qint64 publishStatus MEMBER m_publishStatus)
    Q_PROPERTY(QString publishTime MEMBER m_publishTime)
    Q_PROPERTY(QList<std::shared_ptr<KTQuestionModel>> qmsQuestionList MEMBER m_qmsQuestionList)
    Q_PROPERTY(qint64 questionCount MEMBER m_questionCount)
    Q_PROPERTY(qint64 schoolId MEMBER m_schoolId)
    Q_PROPERTY(QString schoolName MEMBER m_schoolName)
    Q_PROPERTY(qint64 subjectQuestionCount MEMBER m_subjectQuestionCount)
    Q_PROPERTY(QString teacherAvatar MEMBER m_teacherAvatar)
    Q_PROPERTY(QString teacherName MEMBER m_teacherName)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(qint64 unCheckCount MEMBER m_unCheckCount)
    Q_PROPERTY(qint64 unFinishCount MEMBER m_unFinishCount)
    Q_PROPERTY(QString updateTime MEMBER m_updateTime)
    Q_PROPERTY(qint64 userId MEMBER m_userId)
    Q_PROPERTY(std::shared_ptr<KTUserWorkModel> userWork MEMBER m_userWork)
    Q_PROPERTY(QList<std::shared_ptr<KTUserWorkModel>> userWorkList MEMBER m_userWorkList)
    Q_PROPERTY(std::shared_ptr<KTWorkLessonRelationModel> workLessonRelation MEMBER m_workLessonRelation)

public:
    qint64 allLimitTime() const { return m_allLimitTime; }
    void setAllLimitTime(qint64 value) { m_allLimitTime = value; }
    qint64 assistantId() const { return m_assistantId; }
    void setAssistantId(qint64 value) { m_assistantId = value; }
    QString createMan() const { return m_createMan; }
    void setCreateMan(const QString &value) { m_createMan = value; }
    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString &value) { m_createTime = value; }
    // Deadline, "yyyy-MM-dd'T'HH:mm:ssZ"; see KTHomeworkDeadlineText.
    QString endTime() const { return m_endTime; }
    void setEndTime(const QString &value) { m_endTime = value; }
    // -2 expired, -1 not started, 0 not completed, 1 awaiting the teacher's check, 2 checked.
    qint64 finishStatus() const { return m_finishStatus; }
    void setFinishStatus(qint64 value) { m_finishStatus = value; }
    // The homework's id (JSON "id").
    qint64 workId() const { return m_workId; }
    void setWorkId(qint64 value) { m_workId = value; }
    QString lessonEndTime() const { return m_lessonEndTime; }
    void setLessonEndTime(const QString &value) { m_lessonEndTime = value; }
    qint64 lessonId() const { return m_lessonId; }
    void setLessonId(qint64 value) { m_lessonId = value; }
    QString lessonStartTime() const { return m_lessonStartTime; }
    void setLessonStartTime(const QString &value) { m_lessonStartTime = value; }
    qint64 organizationId() const { return m_organizationId; }
    void setOrganizationId(qint64 value) { m_organizationId = value; }
    qint64 publishStatus() const { return m_publishStatus; }
    void setPublishStatus(qint64 value) { m_publishStatus = value; }
    QString publishTime() const { return m_publishTime; }
    void setPublishTime(const QString &value) { m_publishTime = value; }
    // The questions in display order: question n is element n - 1. Only the detail carries them.
    QList<std::shared_ptr<KTQuestionModel>> qmsQuestionList() const { return m_qmsQuestionList; }
    void setQmsQuestionList(const QList<std::shared_ptr<KTQuestionModel>> &value) { m_qmsQuestionList = value; }
    qint64 questionCount() const { return m_questionCount; }
    void setQuestionCount(qint64 value) { m_questionCount = value; }
    qint64 schoolId() const { return m_schoolId; }
    void setSchoolId(qint64 value) { m_schoolId = value; }
    QString schoolName() const { return m_schoolName; }
    void setSchoolName(const QString &value) { m_schoolName = value; }
    qint64 subjectQuestionCount() const { return m_subjectQuestionCount; }
    void setSubjectQuestionCount(qint64 value) { m_subjectQuestionCount = value; }
    QString teacherAvatar() const { return m_teacherAvatar; }
    void setTeacherAvatar(const QString &value) { m_teacherAvatar = value; }
    QString teacherName() const { return m_teacherName; }
    void setTeacherName(const QString &value) { m_teacherName = value; }
    QString title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    qint64 unCheckCount() const { return m_unCheckCount; }
    void setUnCheckCount(qint64 value) { m_unCheckCount = value; }
    qint64 unFinishCount() const { return m_unFinishCount; }
    void setUnFinishCount(qint64 value) { m_unFinishCount = value; }
    QString updateTime() const { return m_updateTime; }
    void setUpdateTime(const QString &value) { m_updateTime = value; }
    qint64 userId() const { return m_userId; }
    void setUserId(qint64 value) { m_userId = value; }
    // The student's work; null before any answer.
    std::shared_ptr<KTUserWorkModel> userWork() const { return m_userWork; }
    void setUserWork(const std::shared_ptr<KTUserWorkModel> &value) { m_userWork = value; }
    QList<std::shared_ptr<KTUserWorkModel>> userWorkList() const { return m_userWorkList; }
    void setUserWorkList(const QList<std::shared_ptr<KTUserWorkModel>> &value) { m_userWorkList = value; }
    std::shared_ptr<KTWorkLessonRelationModel> workLessonRelation() const { return m_workLessonRelation; }
    void setWorkLessonRelation(const std::shared_ptr<KTWorkLessonRelationModel> &value) { m_workLessonRelation = value; }

private:
    qint64 m_allLimitTime = 0;
    qint64 m_assistantId = 0;
    QString m_createMan;
    QString m_createTime;
    QString m_endTime;
    qint64 m_finishStatus = 0;
    qint64 m_workId = 0;
    QString m_lessonEndTime;
    qint64 m_lessonId = 0;
    QString m_lessonStartTime;
    qint64 m_organizationId = 0;
    qint64 m_publishStatus = 0;
    QString m_publishTime;
    QList<std::shared_ptr<KTQuestionModel>> m_qmsQuestionList;
    qint64 m_questionCount = 0;
    qint64 m_schoolId = 0;
    QString m_schoolName;
    qint64 m_subjectQuestionCount = 0;
    QString m_teacherAvatar;
    QString m_teacherName;
    QString m_title;
    qint64 m_unCheckCount = 0;
    qint64 m_unFinishCount = 0;
    QString m_updateTime;
    qint64 m_userId = 0;
    std::shared_ptr<KTUserWorkModel> m_userWork;
    QList<std::shared_ptr<KTUserWorkModel>> m_userWorkList;
    std::shared_ptr<KTWorkLessonRelationModel> m_workLessonRelation;
};

// The text of a homework state in the interface language: -2 "EXPIRED", -1 "NOTSTARTED",
// 0 "NOTCOMPLETED", 1 "NOTCHECKED", 2 "CHECKED"; any other value gives the empty text.
QString KTHomeworkStatusText(qint64 status);

// A deadline "yyyy-MM-dd'T'HH:mm:ssZ", its offset written "+0800", "+08:00", "+08" or "Z", as
// "yyyy-MM-dd HH:mm" in the system time zone. A missing deadline, or a text of any other form
// or with an impossible date, time or offset, gives the empty text.
QString KTHomeworkDeadlineText(const QString &deadline);

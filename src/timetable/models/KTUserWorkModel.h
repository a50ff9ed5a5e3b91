/*
 * Holds one student's work on a homework as a Qt gadget whose properties KTJsonModel fills by key.
 * Two nested lists carry the saved answers and the teacher's checks, each element a shared pointer
 * to its own gadget; the .cpp registers both nested types next to this one, so parsing a work
 * record fills the answers, their attachments and the checks in one pass. Nothing here links an
 * answer to its check; both carry questionId and userWorkId, which is how they can be matched.
 * Getters return copies of lists whose pointers are shared with the stored record.
 */
#pragma once

#include "platform/KTJsonModel.h"
#include "timetable/models/KTUserAnswerModel.h"
#include "timetable/models/KTUserCheckModel.h"

#include <QList>
#include <QString>

#include <memory>

// The student's work on one homework. Keys as the fields are spelled (`workId` reads "workId");
// every field is optional.
class KTUserWorkModel : public KTJsonModel {
    // Q_GADGET exposes the properties to the meta-object system without making the record a
    // QObject, so it can be copied and held by shared pointer.
    Q_GADGET
    KT_MODEL(KTUserWorkModel)
    Q_PROPERTY(QString comment MEMBER m_comment)
    Q_PROPERTY(qint64 correctCount MEMBER m_correctCount)
    Q_PROPERTY(QString createMan MEMBER m_createMan)
    Q_PROPERTY(QString createTime MEMBER m_createTime)
    Q_PROPERTY(qint64 finishCount MEMBER m_finishCount)
    Q_PROPERTY(QString finishTime MEMBER m_finishTime)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString nickname MEMBER m_nickname)
    Q_PROPERTY(qint64 questionCount MEMBER m_questionCount)
    Q_PROPERTY(double score MEMBER m_score)
    Q_PROPERTY(qint64 status MEMBER m_status)
    Q_PROPERTY(double subjectAvgScore MEMBER m_subjectAvgScore)
    Q_PROPERTY(QString tags MEMBER m_tags)
    Q_PROPERTY(QString teacherIcon MEMBER m_teacherIcon)
    Q_PROPERTY(qint64 teacherId MEMBER m_teacherId)
    Q_PROPERTY(QString teacherName MEMBER m_teacherName)
    Q_PROPERTY(QString updateTime MEMBER m_updateTime)
    Q_PROPERTY(QList<std::shared_ptr<KTUserAnswerModel>> userAnswerList MEMBER m_userAnswerList)
    Q_PROPERTY(QList<std::shared_ptr<KTUserCheckModel>> userCheckList MEMBER m_userCheckList)
    Q_PROPERTY(qint64 userId MEMBER m_userId)
    Q_PROPERTY(QString userName MEMBER m_userName)
    Q_PROPERTY(qint64 workId MEMBER m_workId)
    Q_PROPERTY(qint64 wrongCount MEMBER m_wrongCount)

public:
    QString comment() const { return m_comment; }
    void setComment(const QString &value) { m_comment = value; }
    qint64 correctCount() const { return m_correctCount; }
    void setCorrectCount(qint64 value) { m_correctCount = value; }
    QString createMan() const { return m_createMan; }
    void setCreateMan(const QString &value) { m_createMan = value; }
    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString &value) { m_createTime = value; }
    qint64 finishCount() const { return m_finishCount; }
    void setFinishCount(qint64 value) { m_finishCount = value; }
    QString finishTime() const { return m_finishTime; }
    void setFinishTime(const QString &value) { m_finishTime = value; }
    // The work's id: "userWorkId" of the saved answers and the id of the work-status update.
    qint64 id() const { return m_id; }
    // Distinct from workId: id names this student's work, while workId names the homework that
    // many students' works share.
    void setId(qint64 value) { m_id = value; }
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &value) { m_nickname = value; }
    qint64 questionCount() const { return m_questionCount; }
    void setQuestionCount(qint64 value) { m_questionCount = value; }
    // Star score.
    double score() const { return m_score; }
    // Stored as a double, so half stars or averages survive parsing; nothing here rounds them.
    void setScore(double value) { m_score = value; }
    qint64 status() const { return m_status; }
    void setStatus(qint64 value) { m_status = value; }
    // The score shown on the result sheet.
    double subjectAvgScore() const { return m_subjectAvgScore; }
    void setSubjectAvgScore(double value) { m_subjectAvgScore = value; }
    QString tags() const { return m_tags; }
    void setTags(const QString &value) { m_tags = value; }
    // Address of the teacher's picture.
    QString teacherIcon() const { return m_teacherIcon; }
    void setTeacherIcon(const QString &value) { m_teacherIcon = value; }
    // Sent with the work-status update.
    qint64 teacherId() const { return m_teacherId; }
    void setTeacherId(qint64 value) { m_teacherId = value; }
    QString teacherName() const { return m_teacherName; }
    void setTeacherName(const QString &value) { m_teacherName = value; }
    QString updateTime() const { return m_updateTime; }
    void setUpdateTime(const QString &value) { m_updateTime = value; }
    // The saved answers.
    QList<std::shared_ptr<KTUserAnswerModel>> userAnswerList() const { return m_userAnswerList; }
    // Replaces the whole list; each answer object is then shared with the caller.
    void setUserAnswerList(const QList<std::shared_ptr<KTUserAnswerModel>> &value) { m_userAnswerList = value; }
    // The teacher's checks of the saved answers.
    QList<std::shared_ptr<KTUserCheckModel>> userCheckList() const { return m_userCheckList; }
    // Replaces the whole list; checks are not reordered or matched to answers here.
    void setUserCheckList(const QList<std::shared_ptr<KTUserCheckModel>> &value) { m_userCheckList = value; }
    qint64 userId() const { return m_userId; }
    void setUserId(qint64 value) { m_userId = value; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &value) { m_userName = value; }
    // The homework's id, sent with the work-status update.
    qint64 workId() const { return m_workId; }
    void setWorkId(qint64 value) { m_workId = value; }
    qint64 wrongCount() const { return m_wrongCount; }
    void setWrongCount(qint64 value) { m_wrongCount = value; }

private:
    QString m_comment;
    qint64 m_correctCount = 0;
    QString m_createMan;
    QString m_createTime;
    qint64 m_finishCount = 0;
    QString m_finishTime;
    // Defaults to 0, so a work not yet read from the server reports id 0 until set.
    qint64 m_id = 0;
    QString m_nickname;
    qint64 m_questionCount = 0;
    double m_score = 0;
    qint64 m_status = 0;
    double m_subjectAvgScore = 0;
    QString m_tags;
    QString m_teacherIcon;
    qint64 m_teacherId = 0;
    QString m_teacherName;
    QString m_updateTime;
    // Empty until filled; a work with no saved answers keeps an empty list.
    QList<std::shared_ptr<KTUserAnswerModel>> m_userAnswerList;
    // A question that has an entry here counts as checked, so an empty list means nothing has been
    // checked yet.
    QList<std::shared_ptr<KTUserCheckModel>> m_userCheckList;
    qint64 m_userId = 0;
    QString m_userName;
    // Defaults to 0 like the other ids, so an unset homework id reads the same as id 0.
    qint64 m_workId = 0;
    qint64 m_wrongCount = 0;
};

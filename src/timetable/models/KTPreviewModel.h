#pragma once

#include "platform/KTJsonModel.h"
#include "timetable/models/KTPreviewItemModel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

// The course preview of one lesson: an element of the course-preview query's "records". Keys as
// the fields are spelled; every field is optional and dates are read as points in time.
//
// Sharing: a lesson holds its preview as std::shared_ptr (`previewModel`), made with
// KTJsonModel::sharedFromJson<KTPreviewModel>, and `previewList` holds its items as
// std::shared_ptr, so the material list that marks an item opened changes the very item the
// lesson's card reads.
class KTPreviewModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTPreviewModel)
    Q_PROPERTY(qint64 coursewareId MEMBER m_coursewareId)
    Q_PROPERTY(qint64 coursewareResourceId MEMBER m_coursewareResourceId)
    Q_PROPERTY(QDateTime endTime MEMBER m_endTime)
    Q_PROPERTY(qint64 expired MEMBER m_expired)
    Q_PROPERTY(qint64 lessonId MEMBER m_lessonId)
    Q_PROPERTY(QString lessonName MEMBER m_lessonName)
    Q_PROPERTY(QList<std::shared_ptr<KTPreviewItemModel>> previewList MEMBER m_previewList)
    Q_PROPERTY(qint64 previewed MEMBER m_previewed)
    Q_PROPERTY(QDateTime startTime MEMBER m_startTime)
    Q_PROPERTY(QString teacherAvatar MEMBER m_teacherAvatar)
    Q_PROPERTY(qint64 teacherId MEMBER m_teacherId)
    Q_PROPERTY(QString teacherName MEMBER m_teacherName)

public:
    qint64 coursewareId() const { return m_coursewareId; }
    void setCoursewareId(qint64 value) { m_coursewareId = value; }
    qint64 coursewareResourceId() const { return m_coursewareResourceId; }
    void setCoursewareResourceId(qint64 value) { m_coursewareResourceId = value; }
    QDateTime endTime() const { return m_endTime; }
    void setEndTime(const QDateTime &value) { m_endTime = value; }
    qint64 expired() const { return m_expired; }
    void setExpired(qint64 value) { m_expired = value; }
    qint64 lessonId() const { return m_lessonId; }
    void setLessonId(qint64 value) { m_lessonId = value; }
    QString lessonName() const { return m_lessonName; }
    void setLessonName(const QString &value) { m_lessonName = value; }
    // The materials in display order; an absent list reads as empty.
    QList<std::shared_ptr<KTPreviewItemModel>> previewList() const { return m_previewList; }
    void setPreviewList(const QList<std::shared_ptr<KTPreviewItemModel>> &value) { m_previewList = value; }
    qint64 previewed() const { return m_previewed; }
    void setPreviewed(qint64 value) { m_previewed = value; }
    QDateTime startTime() const { return m_startTime; }
    void setStartTime(const QDateTime &value) { m_startTime = value; }
    QString teacherAvatar() const { return m_teacherAvatar; }
    void setTeacherAvatar(const QString &value) { m_teacherAvatar = value; }
    qint64 teacherId() const { return m_teacherId; }
    void setTeacherId(qint64 value) { m_teacherId = value; }
    QString teacherName() const { return m_teacherName; }
    void setTeacherName(const QString &value) { m_teacherName = value; }

private:
    qint64 m_coursewareId = 0;
    qint64 m_coursewareResourceId = 0;
    QDateTime m_endTime;
    qint64 m_expired = 0;
    qint64 m_lessonId = 0;
    QString m_lessonName;
    QList<std::shared_ptr<KTPreviewItemModel>> m_previewList;
    qint64 m_previewed = 0;
    QDateTime m_startTime;
    QString m_teacherAvatar;
    qint64 m_teacherId = 0;
    QString m_teacherName;
};

#pragma once

#include "shell/KTBaseModel.h"
#include "timetable/models/KTHomeworkModel.h"
#include "timetable/models/KTPlayBackModel.h"
#include "timetable/models/KTPreviewModel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

// One scheduled lesson of the signed-in student, read from an element of the lesson query's
// "records" under the snake_case rule (`beginTime` reads "begin_time"). Every field is optional;
// ids come as numbers or as texts of digits.
//
// Sharing: the timetable's list and every screen that a card opens hold one lesson as
// std::shared_ptr<KTLessonModel> (KTJsonModel::sharedFromJson<KTLessonModel>), so that a homework
// record attached later (the homework button replaces `homeworkModel`) is seen by every holder.
// Nested records are shared references as well: `videoList` holds its recordings, and
// `homeworkModel` and `previewModel` point at the records the timetable attaches; these two are
// never read from JSON. Copying a lesson copies the references: the copy shares its nested
// records with the original.
class KTLessonModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTLessonModel)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(QString cover MEMBER m_cover)
    Q_PROPERTY(QDateTime beginTime MEMBER m_beginTime)
    Q_PROPERTY(QDateTime endTime MEMBER m_endTime)
    Q_PROPERTY(qint64 duration MEMBER m_duration)
    Q_PROPERTY(qint64 equipmentId MEMBER m_equipmentId)
    Q_PROPERTY(QString equipmentName MEMBER m_equipmentName)
    Q_PROPERTY(QString callNumber MEMBER m_callNumber)
    Q_PROPERTY(QString teacherCallNumber MEMBER m_teacherCallNumber)
    Q_PROPERTY(QString meetingRoomNumber MEMBER m_meetingRoomNumber)
    Q_PROPERTY(qint64 teacherId MEMBER m_teacherId)
    Q_PROPERTY(QString teacherName MEMBER m_teacherName)
    Q_PROPERTY(QString avatar MEMBER m_avatar)
    Q_PROPERTY(QString status MEMBER m_status)
    Q_PROPERTY(bool isInteractive MEMBER m_isInteractive)
    Q_PROPERTY(QList<std::shared_ptr<KTPlayBackModel>> videoList MEMBER m_videoList)
    Q_PROPERTY(QList<qint64> spectator_student_id_list MEMBER m_spectator_student_id_list)
    Q_PROPERTY(QString hls MEMBER m_hls)

public:
    qint64 id() const { return m_id; }
    void setId(qint64 value) { m_id = value; }
    QString name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }
    // Address of the cover picture.
    QString cover() const { return m_cover; }
    void setCover(const QString &value) { m_cover = value; }
    QDateTime beginTime() const { return m_beginTime; }
    void setBeginTime(const QDateTime &value) { m_beginTime = value; }
    QDateTime endTime() const { return m_endTime; }
    void setEndTime(const QDateTime &value) { m_endTime = value; }
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 value) { m_duration = value; }
    qint64 equipmentId() const { return m_equipmentId; }
    void setEquipmentId(qint64 value) { m_equipmentId = value; }
    QString equipmentName() const { return m_equipmentName; }
    void setEquipmentName(const QString &value) { m_equipmentName = value; }
    // Call number of the lesson's conference; may be absent.
    QString callNumber() const { return m_callNumber; }
    void setCallNumber(const QString &value) { m_callNumber = value; }
    // The teacher's call number; may be absent.
    QString teacherCallNumber() const { return m_teacherCallNumber; }
    void setTeacherCallNumber(const QString &value) { m_teacherCallNumber = value; }
    // The meeting room the live classroom dials.
    QString meetingRoomNumber() const { return m_meetingRoomNumber; }
    void setMeetingRoomNumber(const QString &value) { m_meetingRoomNumber = value; }
    qint64 teacherId() const { return m_teacherId; }
    void setTeacherId(qint64 value) { m_teacherId = value; }
    QString teacherName() const { return m_teacherName; }
    void setTeacherName(const QString &value) { m_teacherName = value; }
    // Address of the teacher's picture.
    QString avatar() const { return m_avatar; }
    void setAvatar(const QString &value) { m_avatar = value; }
    // "in_class" while the lesson runs, "over_class" once it has ended; anything else, or nothing,
    // means not started.
    QString status() const { return m_status; }
    void setStatus(const QString &value) { m_status = value; }
    // True: an interactive live class; false: watched as a live or HLS stream.
    bool isInteractive() const { return m_isInteractive; }
    void setIsInteractive(bool value) { m_isInteractive = value; }
    // Recordings of a finished lesson; the last one is played.
    QList<std::shared_ptr<KTPlayBackModel>> videoList() const { return m_videoList; }
    void setVideoList(const QList<std::shared_ptr<KTPlayBackModel>> &value) { m_videoList = value; }
    // Ids of the students who may only watch. Elements come as numbers or as texts of digits; an
    // element without an integer reading is left out.
    QList<qint64> spectator_student_id_list() const { return m_spectator_student_id_list; }
    void setSpectator_student_id_list(const QList<qint64> &value) { m_spectator_student_id_list = value; }
    // The lesson's own HLS playlist address; null or empty when it has none.
    QString hls() const { return m_hls; }
    void setHls(const QString &value) { m_hls = value; }
    // The lesson's homework, attached by the timetable; null when it has none.
    std::shared_ptr<KTHomeworkModel> homeworkModel() const { return m_homeworkModel; }
    void setHomeworkModel(const std::shared_ptr<KTHomeworkModel> &value) { m_homeworkModel = value; }
    // The lesson's course materials, attached by the timetable; null when it has none.
    std::shared_ptr<KTPreviewModel> previewModel() const { return m_previewModel; }
    void setPreviewModel(const std::shared_ptr<KTPreviewModel> &value) { m_previewModel = value; }

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_cover;
    QDateTime m_beginTime;
    QDateTime m_endTime;
    qint64 m_duration = 0;
    qint64 m_equipmentId = 0;
    QString m_equipmentName;
    QString m_callNumber;
    QString m_teacherCallNumber;
    QString m_meetingRoomNumber;
    qint64 m_teacherId = 0;
    QString m_teacherName;
    QString m_avatar;
    QString m_status;
    bool m_isInteractive = false;
    QList<std::shared_ptr<KTPlayBackModel>> m_videoList;
    QList<qint64> m_spectator_student_id_list;
    QString m_hls;
    // Attached by the timetable, so not properties: no JSON fills them.
    std::shared_ptr<KTHomeworkModel> m_homeworkModel;
    std::shared_ptr<KTPreviewModel> m_previewModel;
};

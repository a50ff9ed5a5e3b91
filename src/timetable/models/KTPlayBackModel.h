/*
 * Describes one recording of a finished lesson as read from JSON. The JSON reader fills the
 * members through the Q_PROPERTY list, and the getters and setters give the rest of the client
 * plain access. Lessons hold these as std::shared_ptr, so every holder sees one recording.
 */
#pragma once

#include "shell/KTBaseModel.h"

#include <QString>

// One recording of a finished lesson, an element of KTLessonModel::videoList. snake_case keys
// ("video_url"); every field is optional.
class KTPlayBackModel : public KTBaseModel {
    // Q_GADGET gives the type a static meta-object without making it a QObject, so it stays
    // copyable and its properties can still be listed by name.
    Q_GADGET
    KT_MODEL(KTPlayBackModel)
    Q_PROPERTY(QString bitrate MEMBER m_bitrate)
    Q_PROPERTY(QString coverPath MEMBER m_coverPath)
    Q_PROPERTY(QString definition MEMBER m_definition)
    Q_PROPERTY(qint64 duration MEMBER m_duration)
    Q_PROPERTY(QString fileName MEMBER m_fileName)
    Q_PROPERTY(QString format MEMBER m_format)
    Q_PROPERTY(qint64 fps MEMBER m_fps)
    Q_PROPERTY(qint64 height MEMBER m_height)
    Q_PROPERTY(qint64 width MEMBER m_width)
    Q_PROPERTY(QString videoUrl MEMBER m_videoUrl)

public:
    // Bitrate and the other descriptive texts are kept as sent; nothing here parses them.
    QString bitrate() const { return m_bitrate; }
    void setBitrate(const QString &value) { m_bitrate = value; }
    QString coverPath() const { return m_coverPath; }
    void setCoverPath(const QString &value) { m_coverPath = value; }
    QString definition() const { return m_definition; }
    void setDefinition(const QString &value) { m_definition = value; }
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 value) { m_duration = value; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &value) { m_fileName = value; }
    QString format() const { return m_format; }
    void setFormat(const QString &value) { m_format = value; }
    qint64 fps() const { return m_fps; }
    void setFps(qint64 value) { m_fps = value; }
    qint64 height() const { return m_height; }
    void setHeight(qint64 value) { m_height = value; }
    qint64 width() const { return m_width; }
    void setWidth(qint64 value) { m_width = value; }
    // Where the recording is: a value beginning with "http" is a network address, any other a path
    // of a local file.
    QString videoUrl() const { return m_videoUrl; }
    // Stores any text as given; no http check is made here.
    void setVideoUrl(const QString &value) { m_videoUrl = value; }

private:
    // The MEMBER properties write these members directly, so filling from JSON skips the setters
    // and an absent key keeps the default.
    QString m_bitrate;
    QString m_coverPath;
    QString m_definition;
    // An absent key and a sent 0 both read as 0.
    qint64 m_duration = 0;
    QString m_fileName;
    QString m_format;
    qint64 m_fps = 0;
    qint64 m_height = 0;
    qint64 m_width = 0;
    QString m_videoUrl;
};

#pragma once

#include "platform/KTJsonModel.h"

#include <QDateTime>
#include <QString>

// One course material of a lesson's preview. Keys as the fields are spelled; every field is
// optional and dates are read as points in time. Held by std::shared_ptr in its preview's
// `previewList`; `setPreviewed` is the one writer the client calls, and every holder sees it.
class KTPreviewItemModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTPreviewItemModel)
    Q_PROPERTY(QDateTime createTime MEMBER m_createTime)
    Q_PROPERTY(qint64 lessonResourceId MEMBER m_lessonResourceId)
    Q_PROPERTY(QString fileType MEMBER m_fileType)
    Q_PROPERTY(qint64 lessonId MEMBER m_lessonId)
    Q_PROPERTY(qint64 previewed MEMBER m_previewed)
    Q_PROPERTY(QString resourceDescription MEMBER m_resourceDescription)
    Q_PROPERTY(QString resourceFileName MEMBER m_resourceFileName)
    Q_PROPERTY(QString resourceName MEMBER m_resourceName)
    Q_PROPERTY(QString resourcePath MEMBER m_resourcePath)

public:
    QDateTime createTime() const { return m_createTime; }
    void setCreateTime(const QDateTime &value) { m_createTime = value; }
    // The material's id, sent with the report of its opening.
    qint64 lessonResourceId() const { return m_lessonResourceId; }
    void setLessonResourceId(qint64 value) { m_lessonResourceId = value; }
    // "video", "audio", "pdf", "img", "H5" (web page), "ppt", "word", "excel" or "other".
    QString fileType() const { return m_fileType; }
    void setFileType(const QString &value) { m_fileType = value; }
    // The lesson of the material, sent with the report of its opening.
    qint64 lessonId() const { return m_lessonId; }
    void setLessonId(qint64 value) { m_lessonId = value; }
    // 0 until the student has opened the material, 1 once the opening is reported; any non-zero
    // value counts as opened.
    qint64 previewed() const { return m_previewed; }
    void setPreviewed(qint64 value) { m_previewed = value; }
    QString resourceDescription() const { return m_resourceDescription; }
    void setResourceDescription(const QString &value) { m_resourceDescription = value; }
    // File name of a local copy in the user's Downloads folder.
    QString resourceFileName() const { return m_resourceFileName; }
    void setResourceFileName(const QString &value) { m_resourceFileName = value; }
    QString resourceName() const { return m_resourceName; }
    void setResourceName(const QString &value) { m_resourceName = value; }
    QString resourcePath() const { return m_resourcePath; }
    void setResourcePath(const QString &value) { m_resourcePath = value; }

private:
    QDateTime m_createTime;
    qint64 m_lessonResourceId = 0;
    QString m_fileType;
    qint64 m_lessonId = 0;
    qint64 m_previewed = 0;
    QString m_resourceDescription;
    QString m_resourceFileName;
    QString m_resourceName;
    QString m_resourcePath;
};

#pragma once

#include "platform/KTJsonModel.h"

#include <QString>

// One medium of a saved answer. Keys as the fields are spelled, except that `qDescription` reads
// "description"; every field is optional.
class KTUserAnswerAttachFileDOModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTUserAnswerAttachFileDOModel)
    Q_CLASSINFO("KTJsonKey:qDescription", "description")
    Q_PROPERTY(QString createMan MEMBER m_createMan)
    Q_PROPERTY(QString createTime MEMBER m_createTime)
    Q_PROPERTY(QString qDescription MEMBER m_qDescription)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(QString path MEMBER m_path)
    Q_PROPERTY(QString type MEMBER m_type)
    Q_PROPERTY(QString updateTime MEMBER m_updateTime)
    Q_PROPERTY(qint64 userAnswerId MEMBER m_userAnswerId)

public:
    QString createMan() const { return m_createMan; }
    void setCreateMan(const QString &value) { m_createMan = value; }
    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString &value) { m_createTime = value; }
    QString qDescription() const { return m_qDescription; }
    void setQDescription(const QString &value) { m_qDescription = value; }
    qint64 id() const { return m_id; }
    void setId(qint64 value) { m_id = value; }
    // File name shown on the chip.
    QString name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }
    QString path() const { return m_path; }
    void setPath(const QString &value) { m_path = value; }
    // "img" a picture, "audio" a voice recording; any other value a file ("ppt", "word", "excel",
    // "pdf", "video").
    QString type() const { return m_type; }
    void setType(const QString &value) { m_type = value; }
    QString updateTime() const { return m_updateTime; }
    void setUpdateTime(const QString &value) { m_updateTime = value; }
    qint64 userAnswerId() const { return m_userAnswerId; }
    void setUserAnswerId(qint64 value) { m_userAnswerId = value; }

private:
    QString m_createMan;
    QString m_createTime;
    QString m_qDescription;
    qint64 m_id = 0;
    QString m_name;
    QString m_path;
    QString m_type;
    QString m_updateTime;
    qint64 m_userAnswerId = 0;
};

#pragma once

#include "platform/KTJsonModel.h"

#include <QString>

// One file attached to a homework question. Keys as the fields are spelled, except that
// `qDescription` reads "description"; every field is optional.
class KTAttachFileModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTAttachFileModel)
    Q_CLASSINFO("KTJsonKey:qDescription", "description")
    Q_PROPERTY(QString qDescription MEMBER m_qDescription)
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(QString path MEMBER m_path)
    Q_PROPERTY(QString type MEMBER m_type)

public:
    QString qDescription() const { return m_qDescription; }
    void setQDescription(const QString &value) { m_qDescription = value; }
    // File name as stored, possibly with percent escapes.
    QString name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }
    QString path() const { return m_path; }
    void setPath(const QString &value) { m_path = value; }
    QString type() const { return m_type; }
    void setType(const QString &value) { m_type = value; }

private:
    QString m_qDescription;
    QString m_name;
    QString m_path;
    QString m_type;
};

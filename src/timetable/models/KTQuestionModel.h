#pragma once

#include "platform/KTJsonModel.h"
#include "timetable/models/KTAttachFileModel.h"
#include "timetable/models/KTOpitionsModel.h"

#include <QList>
#include <QString>

#include <memory>

// One homework question. Keys as the fields are spelled, except that `qDescription` reads
// "description"; every field is optional, an absent list reads as empty. Options and attachments
// are shared with every holder of the question.
class KTQuestionModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTQuestionModel)
    Q_CLASSINFO("KTJsonKey:qDescription", "description")
    Q_PROPERTY(QString analysis MEMBER m_analysis)
    Q_PROPERTY(QList<std::shared_ptr<KTAttachFileModel>> attachFileList MEMBER m_attachFileList)
    Q_PROPERTY(qint64 attribute MEMBER m_attribute)
    Q_PROPERTY(QString qDescription MEMBER m_qDescription)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString imageUrls MEMBER m_imageUrls)
    Q_PROPERTY(QString knowledgePoints MEMBER m_knowledgePoints)
    Q_PROPERTY(qint64 level MEMBER m_level)
    Q_PROPERTY(QList<std::shared_ptr<KTOpitionsModel>> optionList MEMBER m_optionList)
    Q_PROPERTY(qint64 organizationId MEMBER m_organizationId)
    Q_PROPERTY(qint64 type MEMBER m_type)

public:
    // Explanation shown with the question after an answer is saved.
    QString analysis() const { return m_analysis; }
    void setAnalysis(const QString &value) { m_analysis = value; }
    // Files attached to the question.
    QList<std::shared_ptr<KTAttachFileModel>> attachFileList() const { return m_attachFileList; }
    void setAttachFileList(const QList<std::shared_ptr<KTAttachFileModel>> &value) { m_attachFileList = value; }
    qint64 attribute() const { return m_attribute; }
    void setAttribute(qint64 value) { m_attribute = value; }
    QString qDescription() const { return m_qDescription; }
    void setQDescription(const QString &value) { m_qDescription = value; }
    qint64 id() const { return m_id; }
    void setId(qint64 value) { m_id = value; }
    // Addresses of the question's pictures, joined by ",".
    QString imageUrls() const { return m_imageUrls; }
    void setImageUrls(const QString &value) { m_imageUrls = value; }
    QString knowledgePoints() const { return m_knowledgePoints; }
    void setKnowledgePoints(const QString &value) { m_knowledgePoints = value; }
    qint64 level() const { return m_level; }
    void setLevel(qint64 value) { m_level = value; }
    // Answer options in display order.
    QList<std::shared_ptr<KTOpitionsModel>> optionList() const { return m_optionList; }
    void setOptionList(const QList<std::shared_ptr<KTOpitionsModel>> &value) { m_optionList = value; }
    qint64 organizationId() const { return m_organizationId; }
    void setOrganizationId(qint64 value) { m_organizationId = value; }
    // Kind: 0 single choice, 1 multiple choice, 2 true or false, 3 fill-in, 8 comprehensive.
    qint64 type() const { return m_type; }
    void setType(qint64 value) { m_type = value; }

private:
    QString m_analysis;
    QList<std::shared_ptr<KTAttachFileModel>> m_attachFileList;
    qint64 m_attribute = 0;
    QString m_qDescription;
    qint64 m_id = 0;
    QString m_imageUrls;
    QString m_knowledgePoints;
    qint64 m_level = 0;
    QList<std::shared_ptr<KTOpitionsModel>> m_optionList;
    qint64 m_organizationId = 0;
    qint64 m_type = 0;
};

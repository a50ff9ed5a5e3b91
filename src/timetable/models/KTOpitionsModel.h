#pragma once

#include "platform/KTJsonModel.h"

#include <QString>

// One answer option of a choice or true-or-false question. Keys as the fields are spelled, except
// that `qDescription` reads "description"; every field is optional. Held by std::shared_ptr in
// its question's `optionList`: `questionId`, which the option row writes, is seen there.
class KTOpitionsModel : public KTJsonModel {
    Q_GADGET
    KT_MODEL(KTOpitionsModel)
    Q_CLASSINFO("KTJsonKey:qDescription", "description")
    Q_PROPERTY(qint64 correctStatus MEMBER m_correctStatus)
    Q_PROPERTY(QString qDescription MEMBER m_qDescription)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(qint64 questionId MEMBER m_questionId)

public:
    // 1 marks the correct option, 0 a wrong one.
    qint64 correctStatus() const { return m_correctStatus; }
    void setCorrectStatus(qint64 value) { m_correctStatus = value; }
    QString qDescription() const { return m_qDescription; }
    void setQDescription(const QString &value) { m_qDescription = value; }
    // The option's id; chosen options travel as their ids.
    qint64 id() const { return m_id; }
    void setId(qint64 value) { m_id = value; }
    // The question of the option; the question page's option row writes it.
    qint64 questionId() const { return m_questionId; }
    void setQuestionId(qint64 value) { m_questionId = value; }

private:
    qint64 m_correctStatus = 0;
    QString m_qDescription;
    qint64 m_id = 0;
    qint64 m_questionId = 0;
};

/*
 * Holds one saved answer as a Qt gadget that KTJsonModel fills and reads through the declared
 * properties, each bound straight to its member. The attachFileList property nests attach-file
 * records held by shared pointer; their type registers in the matching .cpp, so parsing an answer
 * can fill the whole tree. Getters return by value, but a copied list still holds the same
 * pointers, so an element changed through a getter's result changes the stored record.
 */
#pragma once

#include "platform/KTJsonModel.h"
#include "timetable/models/KTUserAnswerAttachFileDOModel.h"

#include <QList>
#include <QString>

#include <memory>

// The student's saved answer of one question. Keys as the fields are spelled; every field is
// optional.
class KTUserAnswerModel : public KTJsonModel {
    // Q_GADGET gives the class a meta-object without QObject, so the properties can be listed and
    // set by name, but it has no signals and no parent ownership.
    Q_GADGET
    KT_MODEL(KTUserAnswerModel)
    Q_PROPERTY(QList<std::shared_ptr<KTUserAnswerAttachFileDOModel>> attachFileList MEMBER m_attachFileList)
    Q_PROPERTY(QString audioUrl MEMBER m_audioUrl)
    Q_PROPERTY(QString content MEMBER m_content)
    Q_PROPERTY(qint64 correctStatus MEMBER m_correctStatus)
    Q_PROPERTY(QString createMan MEMBER m_createMan)
    Q_PROPERTY(QString createTime MEMBER m_createTime)
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString imageUrls MEMBER m_imageUrls)
    Q_PROPERTY(QString optionIds MEMBER m_optionIds)
    Q_PROPERTY(QString optionText MEMBER m_optionText)
    Q_PROPERTY(qint64 questionId MEMBER m_questionId)
    Q_PROPERTY(qint64 questionType MEMBER m_questionType)
    Q_PROPERTY(QString updateTime MEMBER m_updateTime)
    Q_PROPERTY(qint64 userId MEMBER m_userId)
    Q_PROPERTY(qint64 userWorkId MEMBER m_userWorkId)
    Q_PROPERTY(QString videoUrl MEMBER m_videoUrl)

public:
    // Pictures, voice recordings and files of a comprehensive answer.
    QList<std::shared_ptr<KTUserAnswerAttachFileDOModel>> attachFileList() const { return m_attachFileList; }
    // Replaces the whole list; the caller and this record then share each attach-file object, and
    // neither owns it alone.
    void setAttachFileList(const QList<std::shared_ptr<KTUserAnswerAttachFileDOModel>> &value) { m_attachFileList = value; }
    QString audioUrl() const { return m_audioUrl; }
    void setAudioUrl(const QString &value) { m_audioUrl = value; }
    // Text of a comprehensive answer.
    QString content() const { return m_content; }
    void setContent(const QString &value) { m_content = value; }
    // 1 when the answer is right.
    qint64 correctStatus() const { return m_correctStatus; }
    void setCorrectStatus(qint64 value) { m_correctStatus = value; }
    QString createMan() const { return m_createMan; }
    void setCreateMan(const QString &value) { m_createMan = value; }
    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString &value) { m_createTime = value; }
    // The answer's id; a comprehensive answer sent again updates the answer of this id.
    qint64 id() const { return m_id; }
    void setId(qint64 value) { m_id = value; }
    // Picture addresses, joined by ",".
    QString imageUrls() const { return m_imageUrls; }
    // For example, "a.png,b.png" stands for two pictures; an empty string stands for none.
    void setImageUrls(const QString &value) { m_imageUrls = value; }
    // Ids of the chosen options in decimal, joined by ",".
    QString optionIds() const { return m_optionIds; }
    // For example, options 12 and 15 read "12,15"; the ids stay as text and are not parsed here.
    void setOptionIds(const QString &value) { m_optionIds = value; }
    // Text of a fill-in answer.
    QString optionText() const { return m_optionText; }
    void setOptionText(const QString &value) { m_optionText = value; }
    qint64 questionId() const { return m_questionId; }
    void setQuestionId(qint64 value) { m_questionId = value; }
    qint64 questionType() const { return m_questionType; }
    void setQuestionType(qint64 value) { m_questionType = value; }
    QString updateTime() const { return m_updateTime; }
    void setUpdateTime(const QString &value) { m_updateTime = value; }
    qint64 userId() const { return m_userId; }
    void setUserId(qint64 value) { m_userId = value; }
    qint64 userWorkId() const { return m_userWorkId; }
    void setUserWorkId(qint64 value) { m_userWorkId = value; }
    QString videoUrl() const { return m_videoUrl; }
    void setVideoUrl(const QString &value) { m_videoUrl = value; }

private:
    // Empty by default; an answer without attachments keeps an empty list, not null entries.
    QList<std::shared_ptr<KTUserAnswerAttachFileDOModel>> m_attachFileList;
    QString m_audioUrl;
    QString m_content;
    // Numeric members default to 0, so an unset value can't be told apart from an explicit 0.
    qint64 m_correctStatus = 0;
    QString m_createMan;
    QString m_createTime;
    qint64 m_id = 0;
    QString m_imageUrls;
    QString m_optionIds;
    QString m_optionText;
    qint64 m_questionId = 0;
    qint64 m_questionType = 0;
    QString m_updateTime;
    qint64 m_userId = 0;
    qint64 m_userWorkId = 0;
    QString m_videoUrl;
};

#pragma once

#include "shell/KTBaseModel.h"

#include <XYLinkSDK/XYLinkSDKLayoutInfo.h>

#include <QList>
#include <QString>

#include <memory>

// One participant's video in the meeting. Made by XYLinkUtil in two kinds: roster records
// (participant id, call number and device id; the classroom adds the teacher mark and the
// requested size) and stream records (the SDK's layout info and the call number). The classroom
// sets the stage and cup fields. Never read from or written to JSON.
//
// Records are shared by reference (KTVideoModelPtr): the classroom marks and sizes the very
// records that XYLinkUtil then keeps as teacher, content, on-stage and window entries, and the
// video tiles hold the same records as the service.
class KTVideoModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTVideoModel)
    Q_PROPERTY(qint64 participantId MEMBER m_participantId)
    Q_PROPERTY(qint64 width MEMBER m_width)
    Q_PROPERTY(qint64 height MEMBER m_height)
    Q_PROPERTY(QString callNumber MEMBER m_callNumber)
    Q_PROPERTY(bool isSpeaker MEMBER m_isSpeaker)
    Q_PROPERTY(bool isUpPlatform MEMBER m_isUpPlatform)
    Q_PROPERTY(qint64 cupNum MEMBER m_cupNum)
    Q_PROPERTY(bool isMainUpPlatform MEMBER m_isMainUpPlatform)
    Q_PROPERTY(QString deviceId MEMBER m_deviceId)

public:
    // The participant's id in the SDK.
    qint64 participantId() const { return m_participantId; }
    void setParticipantId(qint64 value) { m_participantId = value; }
    // The video size requested for this participant.
    qint64 width() const { return m_width; }
    void setWidth(qint64 value) { m_width = value; }
    qint64 height() const { return m_height; }
    void setHeight(qint64 value) { m_height = value; }
    // The participant's call number; empty when no roster named the participant.
    QString callNumber() const { return m_callNumber; }
    void setCallNumber(const QString &value) { m_callNumber = value; }
    // The teacher.
    bool isSpeaker() const { return m_isSpeaker; }
    void setIsSpeaker(bool value) { m_isSpeaker = value; }
    // The SDK's record of the participant's video stream, shared with the SDK's video views.
    XYLinkSDKLayoutInfoPtr layoutInfo() const { return m_layoutInfo; }
    void setLayoutInfo(XYLinkSDKLayoutInfoPtr value) { m_layoutInfo = std::move(value); }
    // Shown on stage.
    bool isUpPlatform() const { return m_isUpPlatform; }
    void setIsUpPlatform(bool value) { m_isUpPlatform = value; }
    // Cups awarded to the participant.
    qint64 cupNum() const { return m_cupNum; }
    void setCupNum(qint64 value) { m_cupNum = value; }
    // The record of the own on-stage tile.
    bool isMainUpPlatform() const { return m_isMainUpPlatform; }
    void setIsMainUpPlatform(bool value) { m_isMainUpPlatform = value; }
    // The participant's device id in the SDK.
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &value) { m_deviceId = value; }

private:
    qint64 m_participantId = 0;
    qint64 m_width = 0;
    qint64 m_height = 0;
    QString m_callNumber;
    bool m_isSpeaker = false;
    XYLinkSDKLayoutInfoPtr m_layoutInfo;
    bool m_isUpPlatform = false;
    qint64 m_cupNum = 0;
    bool m_isMainUpPlatform = false;
    QString m_deviceId;
};

using KTVideoModelPtr = std::shared_ptr<KTVideoModel>;

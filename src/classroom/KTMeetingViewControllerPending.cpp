// Entry points of the classroom that the video arrangement, the stage, the cups and countdown,
// the quiz, the web page and the feedback popover fill in. Until then they do the least that
// keeps the class running.
#include "KTMeetingViewController.h"

// ---- Video arrangement ----
void KTMeetingViewController::rosterChanged(const QList<KTVideoModelPtr> &) {}
void KTMeetingViewController::videoStreamChanged(const QList<KTVideoModelPtr> &) {}
void KTMeetingViewController::clickSpeakVideoView() {}
void KTMeetingViewController::e__scroll(QObject *) {}
KTVideoModelPtr KTMeetingViewController::localVideoModel()
{
    if (!m_localVideoModel) {
        m_localVideoModel = std::make_shared<KTVideoModel>();
        m_localVideoModel->setLayoutInfo(std::make_shared<XYLinkSDKLayoutInfo>());
    }
    return m_localVideoModel;
}
void KTMeetingViewController::windowWillStartResize() {}
void KTMeetingViewController::windowDidEndResize() {}
void KTMeetingViewController::frameDidChange(const KTNotification &) {}
void KTMeetingViewController::reloadLocalVideoView() {}
void KTMeetingViewController::reloadUpPlatformVideoView() {}
KTVideoModelPtr KTMeetingViewController::upPlatformVideoModel() const { return nullptr; }

// ---- Student on stage ----
void KTMeetingViewController::layoutUpPlatform(qint64) {}
void KTMeetingViewController::upPlatform(qint64) {}
void KTMeetingViewController::downPlatform(qint64) {}
qint64 KTMeetingViewController::obtainUpPlatformPlayerId() { return 0; }
QList<qint64> KTMeetingViewController::convertUpPlatformArrToPlayerIdArr(const QList<KTUpPlatformEntry> &)
{
    return {};
}

// ---- Cups and countdown ----
void KTMeetingViewController::showCupAnimation(const QJsonObject &) {}
void KTMeetingViewController::playCupAudio() {}
void KTMeetingViewController::showCountDownAnimation(qint64) {}
QString KTMeetingViewController::countDownTime(qint32) { return {}; }
void KTMeetingViewController::cancelCountDownAnimation() {}
void KTMeetingViewController::playAudioClock() {}

// ---- Quiz and web page ----
void KTMeetingViewController::displayAnswerView(const std::shared_ptr<KTAnswerModel> &) {}
void KTMeetingViewController::closeAnswerView() {}
void KTMeetingViewController::submitStatus(const KTNotification &) {}
void KTMeetingViewController::displayHTMLView(const QString &) {}
void KTMeetingViewController::closeHTMLView() {}
void KTMeetingViewController::closeHTMLView(const KTNotification &) { closeHTMLView(); }

// ---- Feedback popover ----
void KTMeetingViewController::e__feedback(QObject *) {}

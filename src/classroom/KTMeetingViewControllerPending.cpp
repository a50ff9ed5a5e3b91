// Entry points of the classroom that the video arrangement, the stage, the cups and countdown,
// the quiz, the web page and the feedback popover fill in. Until then they do the least that
// keeps the class running.
#include "KTMeetingViewController.h"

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

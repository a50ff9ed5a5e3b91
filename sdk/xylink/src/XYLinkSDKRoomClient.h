#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;

// Asks the meeting service's room address who is in a call that has just connected, reports
// them as the call's roster, answers layout requests with their streams, and ends the call as
// course over when the service's time for it runs out.
class XYLinkSDKRoomClient : public QObject {
    Q_OBJECT
public:
    static XYLinkSDKRoomClient &instance();

    // A call to `number` connected; nothing happens when no room address is set.
    void callStarted(const QString &number);
    // The call ended (or the SDK was reset): a reply or an end still pending is dropped.
    void callEnded();

    // Whether the participants now known came from the room service (their videos are live).
    bool isServing() const { return m_serving; }

signals:
    void servingChanged(bool serving);

private:
    XYLinkSDKRoomClient();
    void setServing(bool serving);

    QNetworkAccessManager *m_network = nullptr;
    quint64 m_call = 0;
    bool m_serving = false;
};

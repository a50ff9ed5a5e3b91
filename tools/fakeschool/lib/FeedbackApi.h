#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>

namespace fake {

class RestServer;

// The app feedback family: POST "/learn/api/v1/back/feedback/saveFeedBack" keeps what a
// signed-in student sent, each value a text; the program prints it, tests read it.
class FeedbackApi : public QObject {
    Q_OBJECT
public:
    struct Feedback {
        qint64 userId = 0;
        QJsonObject body; // the seven texts as sent
    };

    // Installs the route on `server` and returns the family, which lives as long as the server.
    static FeedbackApi *install(RestServer &server);
    static FeedbackApi *of(RestServer &server);

    const QList<Feedback> &feedbacks() const { return m_feedbacks; }
    void clear() { m_feedbacks.clear(); }

signals:
    void received(const fake::FeedbackApi::Feedback &feedback);

private:
    explicit FeedbackApi(QObject *parent) : QObject(parent) {}

    QList<Feedback> m_feedbacks;
};

} // namespace fake

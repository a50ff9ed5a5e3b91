#pragma once

#include "SchoolData.h"
#include "SignalServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace fake {

// The demo class of the running interactive lesson: the other members of its room. The
// video-meeting stand-in uses the same player ids for their videos.
namespace democlass {
inline constexpr qint64 kTeacherUserId = 6000000001;
inline constexpr qint64 kTeacherPlayerId = 9100001;
inline constexpr qint64 kClassmateAUserId = 5000000201;
inline constexpr qint64 kClassmateAPlayerId = 9100002;
inline constexpr qint64 kClassmateBUserId = 5000000202;
inline constexpr qint64 kClassmateBPlayerId = 9100003;
inline constexpr qint64 kQuizPaperId = 7100000001;
inline constexpr qint64 kQuizQuestionId = 7100000011;
inline constexpr qint64 kQuizOptionIds[] = {7100000101, 7100000102, 7100000103, 7100000104};
} // namespace democlass

// Who joined, as the client's join message ("SignalInit") names the student.
struct ClassJoin {
    qint64 lessonId = 0;
    qint64 userId = 0;
    qint64 playerId = 0;
    QString username;

    // The join read from a received message; nullopt-like (lessonId 0) when it is none.
    static ClassJoin fromMessage(const QJsonObject &message);
};

// One message of the script and when it goes out, in milliseconds after the join.
struct ClassStep {
    int atMs = 0;
    QJsonObject message;
};

// What the teacher does in the demo class, step by step: the member list and open hand
// raising at once, then a cup for the student, a countdown, a quiz, a classmate on stage
// and back, and a web page.
QList<ClassStep> classScript(const ClassJoin &join, const QUrl &pageUrl);

// Plays the script on every connection that joins a running interactive lesson. A join for
// any other lesson gets nothing; a connection that closes takes its remaining steps with it.
class ClassScript : public QObject {
    Q_OBJECT
public:
    ClassScript(SignalServer &server, SchoolData &data, std::function<QUrl()> pageUrl, QObject *parent = nullptr);

    // 1 plays in real time; 0 sends every step at once (tests); 2 takes twice as long.
    void setPace(double pace) { m_pace = pace; }
    // Connections the script has answered, in the order they joined.
    QList<int> joined() const { return m_joined; }
    // Connections whose class is under way: joined and still open.
    QList<int> running() const { return m_running.keys(); }

private:
    void onMessage(const SignalMessage &message);

    SignalServer &m_server;
    SchoolData &m_data;
    std::function<QUrl()> m_pageUrl;
    double m_pace = 1.0;
    QList<int> m_joined;
    QHash<int, std::shared_ptr<QObject>> m_running;
};

} // namespace fake

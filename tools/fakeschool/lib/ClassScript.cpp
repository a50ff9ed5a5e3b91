/*
 * Turns a client's join message into a timed series of teacher events and sends them over the
 * signalling server. fromMessage reads the lesson, user and player ids and the name from a
 * SignalInit/INIT message. onMessage accepts joins only to an interactive lesson that is
 * "in_class". It then schedules every step of classScript, scaled by m_pace. Pending steps hang
 * off a per-connection context object kept in m_running. Replacing that object on a rejoin, or
 * dropping it on disconnect, destroys it, and Qt then discards its single-shot timers.
 */
#include "ClassScript.h"

#include <QJsonArray>

namespace fake {

namespace {

// JSON numbers are returned as they are. Text is cut at the first '@', so "12345@DESK" gives
// 12345. Text without '@' is kept whole, because left(-1) returns the entire string. Anything
// unparsable gives 0.
qint64 leadingNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toInteger();
    QString text = value.toString();
    // "%ld@DESK": the player id before the device mark.
    text = text.left(text.indexOf(QLatin1Char('@')));
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Every scripted message has the shape {"event": name, "data": payload}.
QJsonObject event(const char *name, const QJsonValue &data)
{
    return QJsonObject{{QStringLiteral("event"), QLatin1String(name)}, {QStringLiteral("data"), data}};
}

// Member entries of the PLAYS list carry both ids as JSON numbers.
QJsonObject member(qint64 userId, qint64 playerId)
{
    return QJsonObject{{QStringLiteral("UserId"), userId}, {QStringLiteral("PlayId"), playerId}};
}

} // namespace

// A default ClassJoin, with lessonId 0, is returned for anything that is not an INIT event;
// onMessage treats lessonId 0 as "not a join".
ClassJoin ClassJoin::fromMessage(const QJsonObject &message)
{
    const QJsonObject init = message.value(QStringLiteral("SignalInit")).toObject();
    if (init.value(QStringLiteral("event")).toString() != QLatin1String("INIT"))
        return {};
    const QJsonObject req = init.value(QStringLiteral("req")).toObject();
    ClassJoin join;
    // The room id of a class is the lesson id.
    join.lessonId = leadingNumber(req.value(QStringLiteral("roomid")));
    join.userId = leadingNumber(req.value(QStringLiteral("userid")));
    join.playerId = leadingNumber(req.value(QStringLiteral("playerid")));
    join.username = req.value(QStringLiteral("username")).toString();
    return join;
}

// The joiner's own ids close the PLAYS list and receive the CUP, so each joining student sees
// themselves; the quiz's "count" follows the number of option ids.
QList<ClassStep> classScript(const ClassJoin &join, const QUrl &pageUrl)
{
    using namespace democlass;
    const QString classmate = QString::number(kClassmateAPlayerId);
    QJsonArray options;
    for (qint64 id : kQuizOptionIds)
        options.append(id);
    const QJsonObject quiz{{"instruct", 10001}, {"answertype", 30001}, {"count", int(options.size())},
                           {"time", 20}, {"lessonid", join.lessonId}, {"questionid", kQuizQuestionId},
                           {"paperid", kQuizPaperId}, {"roomid", join.lessonId}, {"optionids", options},
                           {"correctanswer", "B"}};
    // The server writes some numbers as text and others as numbers, as the real one does.
    return {
        {0, event("PLAYS", QJsonArray{member(kTeacherUserId, kTeacherPlayerId),
                                      member(kClassmateAUserId, kClassmateAPlayerId),
                                      member(kClassmateBUserId, kClassmateBPlayerId),
                                      member(join.userId, join.playerId)})},
        {500, event("HANDUP", QJsonObject{{"playerid", "-100"}, {"instruct", 10001}})},
        {4000, event("CUP", QJsonObject{{"playerid", QString::number(join.playerId)}, {"count", 1},
                                        {"username", join.username}})},
        {9000, event("COUNTDOWN", QJsonObject{{"instruct", 10001}, {"time", 10}})},
        {22000, event("QUESTION", quiz)},
        {45000, event("PLATFORM", QJsonObject{{"instruct", 10001}, {"playerid", classmate}})},
        {55000, event("PLATFORM", QJsonObject{{"instruct", 10002}, {"playerid", classmate}})},
        {60000, event("HTML", QJsonObject{{"instruct", 10001}, {"key", pageUrl.toString()}})},
    };
}

// m_pageUrl is called at every join rather than here, so each run of the script reads the page
// address at that moment.
ClassScript::ClassScript(SignalServer &server, SchoolData &data, std::function<QUrl()> pageUrl, QObject *parent)
    : QObject(parent), m_server(server), m_data(data), m_pageUrl(std::move(pageUrl))
{
    connect(&m_server, &SignalServer::messageReceived, this, &ClassScript::onMessage);
    connect(&m_server, &SignalServer::clientDisconnected, this, [this](int connection) {
        m_running.remove(connection);
    });
}

void ClassScript::onMessage(const SignalMessage &message)
{
    const ClassJoin join = ClassJoin::fromMessage(message.json);
    // This also filters out joins whose room id could not be parsed.
    if (join.lessonId == 0)
        return;
    const Lesson *lesson = m_data.lessonById(join.lessonId);
    // Joins to other lessons are neither recorded nor answered.
    if (!lesson || !lesson->interactive || lesson->status != QLatin1String("in_class"))
        return;
    // A repeated join from the same connection is appended again.
    m_joined.append(message.connection);
    // The steps are tied to a context of this connection: a new join starts the class
    // afresh, a closed connection cancels what is left.
    auto context = std::make_shared<QObject>();
    // insert replaces any earlier context for this connection, which cancels the steps that
    // previous join still had pending.
    m_running.insert(message.connection, context);
    const int connection = message.connection;
    for (const ClassStep &step : classScript(join, m_pageUrl())) {
        const QJsonObject payload = step.message;
        // The delay is atMs times the pace, truncated to int. At pace 0.5 the quiz at 22000 ms
        // goes out after 11000 ms; at pace 0 every delay is 0.
        const int delay = int(step.atMs * m_pace);
        // Zero delays are sent synchronously in script order, so at pace 0 the whole class is sent
        // before onMessage returns.
        if (delay <= 0)
            m_server.send(connection, payload);
        else
            QTimer::singleShot(delay, context.get(), [this, connection, payload] { m_server.send(connection, payload); });
    }
}

} // namespace fake

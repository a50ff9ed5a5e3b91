#include "FakeSchool.h"

#include "AccountApi.h"
#include "FeedbackApi.h"
#include "HomeworkApi.h"
#include "ClassApi.h"
#include "LearnApi.h"
#include "LessonApi.h"
#include "WatchApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>
#include <cstdio>

namespace fake {

FakeSchool::FakeSchool(QObject *parent)
    : QObject(parent), m_rest(m_data, this), m_upload(this), m_update(this), m_hls(m_data, this), m_signal(this),
      m_class(m_signal, m_data,
              [this] { return UploadServer::fileUrl(m_upload.baseUrl(), 0, QStringLiteral("reading.html")); }, this),
      m_rooms(this)
{
    m_data.tenant = seed::seedTenant();
    m_update.setAppCode(m_data.tenant.appCode);
    AccountApi::install(m_rest);
    LessonApi::install(m_rest);
    LearnApi::install(m_rest);
    FeedbackApi::install(m_rest);
    HomeworkApi::install(m_rest);
    WatchApi::install(m_rest);
    ClassApi::install(m_rest);
    m_meetings.install(m_rest);
    installDemoControls();
    installRoomControls();
    connect(&m_rest, &RestServer::captchaSent, this, &FakeSchool::captchaSent);
}

bool FakeSchool::start()
{
    if (!(m_rest.listen() && m_upload.listen() && m_update.listen() && m_hls.listen() && m_signal.listen() && m_rooms.listen()))
        return false;
    for (const seed::File &f : seed::seedFiles())
        m_upload.store(0, f.name, f.data, f.contentType);
    m_data.students = seed::seedStudents(links());
    reseed(QDateTime::currentDateTime());
    return true;
}

void FakeSchool::reseed(const QDateTime &now)
{
    m_seededAt = now;
    const seed::Links l = links();
    m_data.lessons = seed::seedLessons(now, l);
    m_data.homeworks = seed::seedHomeworks(m_data.lessons, l);
    m_data.previews = seed::seedPreviews(m_data.lessons, l);
}

QString FakeSchool::streamUrlTemplate() const
{
    return m_hls.baseUrl().toString() + QStringLiteral("/Brightcap/%1_540P/playlist.m3u8");
}

seed::Links FakeSchool::links() const
{
    return seed::Links{m_upload.baseUrl(), m_hls.baseUrl()};
}

// For a person running the demo: send a signalling message to the classroom with
//   curl -d '{"event":"CUP","data":{…}}' http://127.0.0.1:PORT/_fakeschool/signal[?connection=N]
// and read what the client sent with a GET on the same address; sign everybody out as a token
// revoked elsewhere would with `curl -X POST http://127.0.0.1:PORT/_fakeschool/revoke`.
void FakeSchool::installDemoControls()
{
    const QString path = QStringLiteral("/_fakeschool/signal");
    m_rest.route("POST", path, [this](const HttpRequest &req) {
        QJsonObject message;
        if (!Envelope::readObject(req, &message))
            return Envelope::fail(QStringLiteral("the body must be a JSON object"));
        const QString connection = req.queryValue(QStringLiteral("connection"));
        const int sent = connection.isEmpty() ? m_signal.broadcast(message)
                                              : (m_signal.send(connection.toInt(), message) ? 1 : 0);
        return Envelope::ok(QJsonObject{{QStringLiteral("sent"), sent}});
    });
    // A token revoked elsewhere: every request signed in so far is answered 401 from now on.
    m_rest.route("POST", QStringLiteral("/_fakeschool/revoke"), [this](const HttpRequest &) {
        m_rest.revokeAllTokens();
        return Envelope::ok(QJsonObject{});
    });
    m_rest.route("GET", path, [this](const HttpRequest &) {
        QJsonArray out;
        for (const SignalMessage &m : m_signal.received())
            out.append(QJsonObject{{QStringLiteral("connection"), m.connection},
                                   {QStringLiteral("payload"), QString::fromUtf8(m.payload)}});
        return Envelope::ok(out);
    });

    // Holds the requests to the REST service or to the upload server on a path (a regular
    // expression of the whole path), unhandled and unanswered until they are released, to try
    // what the client does while an answer or an upload is on its way:
    //   curl -d '{"server":"upload","path":"/api/v1/upload"}' REST/_fakeschool/hold   (…/release)
    m_rest.route("POST", QStringLiteral("/_fakeschool/(hold|release)"), [this](const HttpRequest &req) {
        QJsonObject body;
        if (!Envelope::readObject(req, &body))
            return Envelope::fail(QStringLiteral("the body must be a JSON object"));
        const QString server = body.value(QStringLiteral("server")).toString(QStringLiteral("rest"));
        const QString pathRegex = body.value(QStringLiteral("path")).toString(QStringLiteral(".*"));
        HttpServer *target = server == QLatin1String("upload") ? static_cast<HttpServer *>(&m_upload)
                           : server == QLatin1String("rest")   ? static_cast<HttpServer *>(&m_rest)
                                                               : nullptr;
        if (!target || !QRegularExpression(pathRegex).isValid())
            return Envelope::fail(QStringLiteral("\"server\" is \"rest\" or \"upload\", \"path\" a regular expression"));
        if (req.match.captured(1) == QLatin1String("hold")) {
            // The control itself is never held.
            if (target == &m_rest && QRegularExpression(QStringLiteral("^") + pathRegex + QStringLiteral("$"))
                                         .match(QStringLiteral("/_fakeschool/release")).hasMatch())
                return Envelope::fail(QStringLiteral("that path would hold the release too"));
            target->holdRequestsTo(pathRegex);
            return Envelope::ok();
        }
        const int released = target->heldCount(pathRegex);
        target->releaseHeld(pathRegex);
        return Envelope::ok(QJsonObject{{QStringLiteral("released"), released}});
    });

    // Refuses the REST requests on a path (a regular expression of the whole path) with the
    // service's failure and a message, doing nothing they ask, to try what the client does when
    // an answer is turned away; held first, the refusal comes when they are released:
    //   curl -d '{"path":"/learn/api/v1/back/userAnswer/insert","message":"服务繁忙"}' REST/_fakeschool/refuse
    // and accepts them again with the same path to REST/_fakeschool/accept.
    m_rest.route("POST", QStringLiteral("/_fakeschool/(refuse|accept)"), [this](const HttpRequest &req) {
        QJsonObject body;
        if (!Envelope::readObject(req, &body))
            return Envelope::fail(QStringLiteral("the body must be a JSON object"));
        const QString pathRegex = body.value(QStringLiteral("path")).toString(QStringLiteral(".*"));
        const QRegularExpression whole(QStringLiteral("^") + pathRegex + QStringLiteral("$"));
        if (!whole.isValid())
            return Envelope::fail(QStringLiteral("\"path\" is a regular expression"));
        if (req.match.captured(1) == QLatin1String("accept")) {
            m_rest.acceptRequestsTo(pathRegex);
            return Envelope::ok();
        }
        if (whole.match(QStringLiteral("/_fakeschool/accept")).hasMatch())
            return Envelope::fail(QStringLiteral("that path would refuse the accept too"));
        m_rest.refuseRequestsTo(pathRegex, Envelope::fail(body.value(QStringLiteral("message")).toString(QStringLiteral("服务繁忙"))));
        return Envelope::ok();
    });
}

// For a person trying the room chat alone: visitors enter, leave and talk with
//   curl -d '{"id":"7","name":"Visitor"}' REST/_fakeschool/room/<room>/enter   (…/leave)
//   curl -d '{"id":"7","name":"Visitor","message":"hello"}' REST/_fakeschool/room/<room>/message
// and a GET on REST/_fakeschool/room/<room> lists the members and the messages.
void FakeSchool::installRoomControls()
{
    const QString room = QStringLiteral("/_fakeschool/room/([^/]+)");
    m_rest.route("POST", room + QStringLiteral("/(enter|leave|message)"), [this](const HttpRequest &req) {
        QJsonObject body;
        if (!Envelope::readObject(req, &body))
            return Envelope::fail(QStringLiteral("the body must be a JSON object"));
        const RoomRelay::Member member{body.value(QStringLiteral("id")).toString(),
                                       body.value(QStringLiteral("name")).toString()};
        if (member.id.isEmpty())
            return Envelope::fail(QStringLiteral("the body needs an \"id\""));
        const QString roomId = req.match.captured(1);
        const QString action = req.match.captured(2);
        if (action == QLatin1String("enter"))
            m_rooms.addVisitor(roomId, member);
        else if (action == QLatin1String("leave"))
            m_rooms.removeVisitor(roomId, member.id);
        else
            m_rooms.say(roomId, member, body.value(QStringLiteral("message")).toString());
        return Envelope::ok();
    });
    m_rest.route("GET", room, [this](const HttpRequest &req) {
        const QString roomId = req.match.captured(1);
        QJsonArray members;
        for (const RoomRelay::Member &m : m_rooms.members(roomId))
            members.append(QJsonObject{{QStringLiteral("id"), m.id}, {QStringLiteral("name"), m.name}});
        QJsonArray messages;
        for (const RoomRelay::Message &m : m_rooms.messages(roomId))
            messages.append(QJsonObject{{QStringLiteral("from"), m.from.id}, {QStringLiteral("message"), m.text}});
        return Envelope::ok(QJsonObject{{QStringLiteral("members"), members}, {QStringLiteral("messages"), messages}});
    });
}

bool FakeSchool::writeSettings(const QString &path) const
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return false;
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.settings-XXXXXX.ini"));
    if (!temp.open())
        return false;
    temp.close();
    {
        QSettings ini(temp.fileName(), QSettings::IniFormat);
        ini.clear();
        ini.beginGroup(QStringLiteral("servers"));
        ini.setValue(QStringLiteral("rest_base_url"), m_rest.baseUrl().toString());
        ini.setValue(QStringLiteral("update_base_url"), m_update.baseUrl().toString());
        ini.setValue(QStringLiteral("upload_base_url"), m_upload.baseUrl().toString());
        ini.setValue(QStringLiteral("hls_base_url"), m_hls.baseUrl().toString());
        ini.setValue(QStringLiteral("signal_host"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("signal_port"), m_signal.port());
        ini.endGroup();
        ini.beginGroup(QStringLiteral("tenant"));
        ini.setValue(QStringLiteral("organization_id"), QString::number(m_data.tenant.organizationId));
        ini.setValue(QStringLiteral("institution_id"), QString::number(m_data.tenant.institutionId));
        ini.setValue(QStringLiteral("role_id"), QString::number(m_data.tenant.roleId));
        ini.setValue(QStringLiteral("organization_code"), m_data.tenant.organizationCode);
        ini.setValue(QStringLiteral("captcha_organization"), m_data.tenant.captchaOrganization);
        ini.endGroup();
        ini.setValue(QStringLiteral("update/app_code"), m_update.appCode());
        if (!m_debsigPoliciesDir.isEmpty())
            ini.setValue(QStringLiteral("update/debsig_policies_dir"), m_debsigPoliciesDir);
        if (!m_debsigKeyringsDir.isEmpty())
            ini.setValue(QStringLiteral("update/debsig_keyrings_dir"), m_debsigKeyringsDir);
        ini.beginGroup(QStringLiteral("sdk"));
        ini.setValue(QStringLiteral("zego_app_id"), QString::number(m_rooms.appID()));
        ini.setValue(QStringLiteral("zego_app_sign"), m_rooms.appSign());
        ini.setValue(QStringLiteral("zego_room_server"), m_rooms.address());
        ini.setValue(QStringLiteral("zego_stream_url"), streamUrlTemplate());
        ini.setValue(QStringLiteral("xylink_room_server"), m_rest.baseUrl().toString() + MeetingApi::basePath());
        ini.endGroup();
        ini.setValue(QStringLiteral("service/hotline"), QStringLiteral("400-820-8820"));
        ini.setValue(QStringLiteral("service/website"), UploadServer::fileUrl(m_upload.baseUrl(), 0,
                                                                             QStringLiteral("about.html")).toString());
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    // rename(2) replaces the target at once, so a reader never sees half a file.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

} // namespace fake

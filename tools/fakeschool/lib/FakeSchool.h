#pragma once

#include "ClassScript.h"
#include "HlsServer.h"
#include "MeetingApi.h"
#include "RestServer.h"
#include "RoomRelay.h"
#include "SchoolData.h"
#include "Seed.h"
#include "SignalServer.h"
#include "UpdateServer.h"
#include "UploadServer.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace fake {

// The demo school: every server the client talks to, on loopback ports, with a small
// seeded school (see Seed.h). Tests run it in-process and read what the client sent;
// the fakeschool program runs it for a person.
class FakeSchool : public QObject {
    Q_OBJECT
public:
    explicit FakeSchool(QObject *parent = nullptr);

    // Every server listens on a free loopback port, then the school is seeded relative to now.
    bool start();
    // Lessons, homework and previews anew relative to `now` (accounts and uploads stay).
    void reseed(const QDateTime &now);
    QDateTime seededAt() const { return m_seededAt; }

    RestServer &rest() { return m_rest; }
    UploadServer &upload() { return m_upload; }
    UpdateServer &update() { return m_update; }
    HlsServer &hls() { return m_hls; }
    SignalServer &signalling() { return m_signal; }
    // The demo class that answers a join of the running interactive lesson.
    ClassScript &demoClass() { return m_class; }
    // The live-streaming SDK's room service; its application id and signature go into the
    // settings the school writes.
    RoomRelay &rooms() { return m_rooms; }
    // The address the live-streaming SDK plays a stream from, "%1" for the stream id (the
    // lesson's id): the lesson's default playlist.
    QString streamUrlTemplate() const;
    // The video-meeting stand-in's room service (people in a lesson's call, when it ends).
    MeetingApi &meetings() { return m_meetings; }

    SchoolData &data() { return m_data; }
    Student &student() { return m_data.students.first(); }
    QList<Lesson> &lessons() { return m_data.lessons; }
    Lesson *lesson(qint64 id) { return m_data.lessonById(id); }
    // A valid token of the seeded student, as a sign-in would hand it out.
    QByteArray signIn() { return m_rest.issueToken(student().id); }

    // Writes a settings.ini that points a client at these servers ([servers], [tenant],
    // [update] app_code and, when set, the trust folders, [sdk] the live-streaming keys, and
    // [service]). The file appears whole or not at all.
    bool writeSettings(const QString &path) const;

    // The debsig-verify folders that trust the packages this school offers (see
    // SignedPackage); written to [update] debsig_policies_dir / debsig_keyrings_dir.
    void setUpdateTrust(const QString &policiesDir, const QString &keyringsDir)
    {
        m_debsigPoliciesDir = policiesDir;
        m_debsigKeyringsDir = keyringsDir;
    }

signals:
    void captchaSent(const QString &mobile, const QString &captcha);

private:
    seed::Links links() const;
    void installDemoControls();
    void installRoomControls();

    SchoolData m_data;
    RestServer m_rest;
    UploadServer m_upload;
    UpdateServer m_update;
    HlsServer m_hls;
    SignalServer m_signal;
    ClassScript m_class;
    RoomRelay m_rooms;
    MeetingApi m_meetings;
    QDateTime m_seededAt;
    QString m_debsigPoliciesDir;
    QString m_debsigKeyringsDir;
};

} // namespace fake

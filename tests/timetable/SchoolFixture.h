#pragma once

#include "Envelope.h"
#include "FakeSchool.h"
#include "HvTest.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTMemoryCredentialBackend.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>

#include <time.h>

// The timetable's tests run in a time zone eight hours east of UTC without daylight-saving
// time, so that local days and UTC days differ (a test program may name another zone in
// HV_TEST_TZ before including this). Set before anything reads the local zone.
#ifndef HV_TEST_TZ
#define HV_TEST_TZ "CST-8"
#endif
inline const bool kEastOfUtcZone = [] {
    qputenv("TZ", HV_TEST_TZ);
    tzset();
    return true;
}();

// The demo school in-process, the client's settings pointing at it, and the seeded student
// signed in on the default REST client.
struct SchoolFixture {
    std::unique_ptr<fake::FakeSchool> school;

    bool start()
    {
        school = std::make_unique<fake::FakeSchool>();
        if (!school->start() || !school->writeSettings(hvtest::settingsPath()))
            return false;
        if (!KTSettings::sharedInstance().loadFrom(hvtest::settingsPath()))
            return false;
        KTReachability::sharedInstance().setOverride(true);
        KTCredentialStore &store = KTCredentialStore::sharedInstance();
        store.setBackend(std::make_unique<KTMemoryCredentialBackend>());
        store.setToken(QString::fromLatin1(school->signIn()));
        if (!store.waitForPendingWrites())
            return false;
        KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(school->rest().baseUrl());
        KTUserModel::sharedInstance().setId(school->student().id);
        KTUserModel::sharedInstance().setNickname(school->student().nickname);
        return true;
    }

    fake::RestServer &rest() { return school->rest(); }

    // Requests the client sent to paths matching the whole of `pathRegex` since the last clear.
    QList<fake::HttpRequest> sent(const QString &pathRegex) const { return school->rest().requestsTo(pathRegex); }

    static QJsonObject body(const fake::HttpRequest &request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }

    // Rewrites the "data" object of an envelope reply.
    static void editData(fake::HttpResponse &resp, const std::function<void(QJsonObject &)> &edit)
    {
        QJsonObject envelope = QJsonDocument::fromJson(resp.body).object();
        QJsonObject data = envelope.value(QStringLiteral("data")).toObject();
        edit(data);
        envelope.insert(QStringLiteral("data"), data);
        resp.body = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    }

    // The service turns the requests to `pathRegex` (those `when` picks, or all) away with
    // `message`, doing nothing they ask: a refused answer is not stored.
    void refuseRequests(const QString &pathRegex, const QString &message,
                        std::function<bool(const fake::HttpRequest &)> when = {})
    {
        rest().refuseRequestsTo(pathRegex, fake::Envelope::fail(message), std::move(when));
    }

    // Turns a reply into the service's refusal with `message` (what the request asked is done).
    static void refuse(fake::HttpResponse &resp, const QString &message)
    {
        resp.status = 200;
        resp.body = QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                              {QStringLiteral("data"), QJsonValue::Null},
                                              {QStringLiteral("msg"), message}})
                        .toJson(QJsonDocument::Compact);
    }
};

// Whole paths, as HttpServer::requestsTo matches them.
inline const QString kLessonsPath = QStringLiteral("/lesson/api/v1/lessons/app/student/-?\\d+");
inline const QString kPreviewPath = QStringLiteral("/learn/api/v1/back/courseware/getPreviewResourcesByUserIdV2");
inline const QString kHomeworkListPath = QStringLiteral("/learn/api/v1/back/work/clientList2");
inline const QString kHomeworkDetailPath = QStringLiteral("/learn/api/v1/back/work/clientDetail");

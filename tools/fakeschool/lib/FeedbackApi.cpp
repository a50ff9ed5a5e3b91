/*
 * Registers the feedback route on a RestServer and keeps each accepted body in memory. install
 * parents the family to the server and gives it the object name that of() later searches for, and
 * received announces each stored entry.
 */
#include "FeedbackApi.h"

#include "RestServer.h"

namespace fake {

namespace {

const char *const kKeys[] = {"area", "client", "clientVersion", "content", "device", "extra", "images"};

} // namespace

FeedbackApi *FeedbackApi::install(RestServer &server)
{
    auto *api = new FeedbackApi(&server);
    api->setObjectName(QStringLiteral("FeedbackApi"));
    // Each of the seven keys must hold a JSON string, and empty text passes; a missing key or a
    // number is refused before the length check.
    server.routeSignedInWithBody("POST", QStringLiteral("/learn/api/v1/back/feedback/saveFeedBack"),
                                 [api](const HttpRequest &, Student &user, const QJsonObject &body) {
        // Every value is text, as the client sends them.
        for (const char *key : kKeys)
            if (!body.value(QLatin1String(key)).isString())
                return Envelope::fail(QStringLiteral("请求参数错误"));
        // QString size counts UTF-16 units, so 1500 Chinese characters pass and 1501 are refused.
        if (body.value(QStringLiteral("content")).toString().size() > 1500)
            return Envelope::fail(QStringLiteral("反馈内容过长"));
        const Feedback feedback{user.id, body};
        // Appended before the signal, so a slot that reads feedbacks() already sees the new entry.
        api->m_feedbacks.append(feedback);
        emit api->received(feedback);
        return Envelope::ok();
    });
    return api;
}

FeedbackApi *FeedbackApi::of(RestServer &server)
{
    // Null when install was never called on this server, because only a direct child with
    // install's object name matches.
    return server.findChild<FeedbackApi *>(QStringLiteral("FeedbackApi"), Qt::FindDirectChildrenOnly);
}

} // namespace fake

/*
 * Sends one feedback in a set order of steps. `start` parents the object to the application and
 * queues `run` for later. `run` posts at once when there are no pictures. Otherwise it checks that
 * every file opens, uploads all of them, turns the upload reply into the images text, and then
 * `post` sends the body. Each path ends in `finish`, which toasts, emits `finished` and schedules
 * the object's deletion.
 */
#include "KTFeedbackSubmission.h"

#include "platform/KTDispatch.h"
#include "platform/KTSettings.h"
#include "shell/KTBundle.h"
#include "shell/KTNetAPIClient.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTToast.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

KTFeedbackSubmission *KTFeedbackSubmission::start(const QString &content, const QStringList &pictures)
{
    // The object has the application as its parent, not a screen, and it lives until `finish`
    // calls deleteLater.
    auto *submission = new KTFeedbackSubmission(content, pictures);
    // Its outcome always comes later than the call, as a reply would.
    KTDispatch::async(submission, [submission] { submission->run(); });
    return submission;
}

KTFeedbackSubmission::KTFeedbackSubmission(const QString &content, const QStringList &pictures)
    : QObject(QCoreApplication::instance()), m_content(content), m_pictures(pictures)
{
}

QVariantMap KTFeedbackSubmission::feedbackBody(const QString &content, const QString &images)
{
    return {
        {QStringLiteral("area"), getSystemArea()},
        {QStringLiteral("client"), KTSettings::sharedInstance().schoolName},
        {QStringLiteral("clientVersion"), QStringLiteral(HARBORVALE_VERSION)},
        {QStringLiteral("content"), content},
        // The service knows the desktop client by this value only.
        {QStringLiteral("device"), QStringLiteral("MAC")},
        {QStringLiteral("extra"), QString()},
        {QStringLiteral("images"), images},
    };
}

std::optional<QString> KTFeedbackSubmission::imagesText(const QJsonValue &uploadReply, int count)
{
    // With two pictures, a result of [{"CloudUrl":"a"},{"CloudUrl":"b"}] gives "a,b," with its
    // trailing comma. A count of 3, an entry with no CloudUrl or an empty CloudUrl all give
    // nullopt.
    const QJsonValue result = uploadReply.toObject().value(QStringLiteral("result"));
    if (!result.isArray() || result.toArray().size() != count)
        return std::nullopt;
    QString text;
    for (const QJsonValue &entry : result.toArray()) {
        const QJsonValue url = entry.toObject().value(QStringLiteral("CloudUrl"));
        if (!url.isString() || url.toString().isEmpty())
            return std::nullopt;
        text += url.toString() + QLatin1Char(',');
    }
    return text;
}

QString KTFeedbackSubmission::getSystemArea()
{
    const QLocale locale = QLocale::system();
    // AnyTerritory means the locale names no country. When it does, nativeTerritoryName may still
    // be empty, and either case falls back to locale.name().
    const QString country = locale.territory() == QLocale::AnyTerritory ? QString() : locale.nativeTerritoryName();
    return country.isEmpty() ? locale.name() : country;
}

void KTFeedbackSubmission::run()
{
    // With no pictures there is nothing to upload, so the feedback is posted with an empty images
    // text.
    if (m_pictures.isEmpty()) {
        post(QString());
        return;
    }
    // A picture deleted or moved since it was picked is named, rather than sent without it.
    for (const QString &picture : std::as_const(m_pictures)) {
        // The file is opened only to test that it can be read, and it closes at the end of each
        // pass. The first file that fails ends the whole submission before any upload.
        QFile file(picture);
        if (!file.open(QIODevice::ReadOnly)) {
            finish(Outcome::PictureUnreadable, KTLocalizedString(QStringLiteral("FEEDBACK_PICTURE_UNREADABLE"))
                                                   .arg(QFileInfo(picture).fileName()));
            return;
        }
    }
    // The count is captured here so the reply is checked against the number of pictures that were
    // actually sent.
    const int count = int(m_pictures.size());
    KTNetAPIClient::uploadImages(
        m_pictures,
        [this, count](const QJsonValue &reply) {
            // A reply that does not account for every picture would post the feedback without some.
            const std::optional<QString> images = imagesText(reply, count);
            if (!images) {
                finish(Outcome::UploadFailed, KTLocalizedString(QStringLiteral("UPLOAD_FAILED")));
                return;
            }
            post(*images);
        },
        [this](int, const QString &, const KTError &) {
            finish(Outcome::UploadFailed, KTLocalizedString(QStringLiteral("UPLOAD_FAILED")));
        },
        this);
}

void KTFeedbackSubmission::post(const QString &images)
{
    // Without a default client no request is made, and the outcome is PostFailed with the generic
    // network message.
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    if (!client) {
        finish(Outcome::PostFailed, KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        return;
    }
    client->POST(
        QString::fromLatin1(kPath), feedbackBody(m_content, images),
        [this](const QJsonValue &) { finish(Outcome::Sent, KTLocalizedString(QStringLiteral("SUBMIT_SUCCESS"))); },
        [this](int, const QString &message, const KTError &) {
            // Offline, a time-out or a reply without a message still tells the student something.
            finish(Outcome::PostFailed,
                   message.isEmpty() ? KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")) : message);
        },
        {}, this);
}

// Each path of `run` and `post` reaches this once. The toast is shown whether or not a screen
// still listens to `finished`. deleteLater rather than delete, because this is called from inside
// the network callbacks.
void KTFeedbackSubmission::finish(Outcome outcome, const QString &message)
{
    KTToast::show(message);
    emit finished(outcome, message);
    deleteLater();
}

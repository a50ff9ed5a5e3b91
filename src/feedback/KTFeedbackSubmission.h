#pragma once

#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// One app feedback on its way: the pictures are checked and uploaded, then the feedback is
// posted with the addresses the upload server gave them. It belongs to no screen, so a
// student who leaves the screen meanwhile loses nothing: the feedback is still sent and its
// outcome still toasted. It deletes itself after `finished`.
class KTFeedbackSubmission : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kPath = "/learn/api/v1/back/feedback/saveFeedBack";

    enum class Outcome { Sent, PictureUnreadable, UploadFailed, PostFailed };
    Q_ENUM(Outcome)

    // Starts sending `content` with the pictures (local files), in this order.
    static KTFeedbackSubmission *start(const QString &content, const QStringList &pictures);

    // The request body: the seven texts the service takes.
    static QVariantMap feedbackBody(const QString &content, const QString &images);
    // Each picture's address followed by a comma, in upload order; none when the reply does
    // not give exactly one address for each of the `count` pictures.
    static std::optional<QString> imagesText(const QJsonValue &uploadReply, int count);
    // The country of the current locale in its own language; the locale's name when it has none.
    static QString getSystemArea();

signals:
    // After the outcome has been toasted (`message` is that text).
    void finished(KTFeedbackSubmission::Outcome outcome, const QString &message);

private:
    KTFeedbackSubmission(const QString &content, const QStringList &pictures);
    void run();
    void post(const QString &images);
    void finish(Outcome outcome, const QString &message);

    QString m_content;
    QStringList m_pictures;
};

#pragma once

#include "shell/KTNetAPIClient.h"
#include "timetable/models/KTHomeworkModel.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

// What the student composed for one question, as it is to be saved.
struct KTComposedAnswer {
    std::shared_ptr<KTHomeworkModel> homework;
    std::shared_ptr<KTQuestionModel> question;
    std::shared_ptr<KTUserAnswerModel> savedAnswer; // set when the question has a saved answer
    QStringList optionIds;
    QString text;
    QList<QUrl> images;
    QList<QUrl> audios;
    QList<KTUploadAttachment> attachments;
};

// Saves the answers of one homework, one at a time: the student's new files to the upload
// server, then the answer (insert, or update of a saved comprehensive answer), then the homework
// fetched again, then the work's status when it changes. Files already on the server keep their
// addresses and are not uploaded again. Each run belongs to the question it was started for (its
// `serial`), whatever the screen shows meanwhile. What is known of each question's stored answer
// is kept per question: an answer stored whose homework could not be fetched again is finished by
// fetching again, never by sending it twice; an answer composed before the one stored for its
// question became known is saved over it where the service allows it (a comprehensive answer),
// or the stored one is kept and said so. Every save ends exactly once, through ended(), which
// may come before save() returns (nothing is left to send). The queue of a homework
// (KTAnswerQueue) runs it.
class KTHomeworkSaveFlow : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kInsertPath = "/learn/api/v1/back/userAnswer/insert";
    static constexpr const char *kUpdatePath = "/learn/api/v1/back/userAnswer/update";
    static constexpr const char *kStatusPath = "/learn/api/v1/back/userWork/updateStatus";
    static constexpr const char *kDetailPath = "/learn/api/v1/back/work/clientDetail";

    enum class Step { Upload, Save, Refresh, Status };
    Q_ENUM(Step)

    // How a save ended.
    struct Outcome {
        // The answer stored earlier stays, although the student changed it since: the service
        // keeps the first choice or fill-in answer of a question.
        bool kept = false;
        bool failed = false;
        Step step = Step::Upload; // the step that failed
        KTError error;
        // The answer as submitted is on the school (a fetch or status that failed after it was
        // stored does not undo that).
        bool saved() const { return !kept && (!failed || step == Step::Refresh || step == Step::Status); }
    };

    explicit KTHomeworkSaveFlow(QObject *parent = nullptr);
    ~KTHomeworkSaveFlow() override;

    // Requests go out only while `lasts` holds (the student's session; unset: always). A save
    // that cannot go on fails at the step it reached.
    void setSessionCheck(std::function<bool()> lasts) { m_sessionLasts = std::move(lasts); }
    bool sessionLasts() const { return !m_sessionLasts || m_sessionLasts(); }

    bool isBusy() const { return m_busy; }
    // Between uploadStarted() and uploadEnded().
    bool isUploading() const { return m_uploading; }
    // The questions whose answer is stored but whose homework could not be fetched again since,
    // in the order of their numbers.
    QList<qint64> unrefreshedSerials() const;

    // Starts saving; false (nothing sent) while a save runs. For a question whose answer is
    // stored and not fetched again it fetches the homework again first; an answer that goes
    // over a stored one updates it, or the stored one is kept.
    bool save(const KTComposedAnswer &answer, qint64 serial);

    // Sends status 1 for a homework whose every question has an answer while the service still
    // holds it unfinished (the status after its last answer could not be sent); false (nothing
    // sent) when no status is missing or a save runs.
    bool sendMissingStatus(const std::shared_ptr<KTHomeworkModel> &homework);

    // The body of the answer request without "attachFileList".
    static QVariantMap answerBody(const KTComposedAnswer &answer);
    // The status to send once the homework has been fetched again after saving an answer of
    // `kind` to a homework that had `statusBefore`: 1 when it has just become finished, 0 when a
    // choice answer starts a homework not started or expired, otherwise none (nullopt).
    static std::optional<qint64> statusAfterSave(qint64 statusBefore, qint64 kind, const KTHomeworkModel &fetched);
    // Every question is answered but the status is neither 1 nor 2.
    static bool lacksFinishedStatus(const KTHomeworkModel &homework);
    // Whether `a` and `b` send the same answer to a question of `kind`.
    static bool sameAnswer(qint64 kind, const KTComposedAnswer &a, const KTComposedAnswer &b);
    // The answer `homework` holds for `question`; null when none.
    static std::shared_ptr<KTUserAnswerModel> storedAnswer(const KTHomeworkModel *homework,
                                                           const KTQuestionModel &question);

signals:
    // The new files are being uploaded (only when there are any), and the upload has ended.
    void uploadStarted();
    void uploadEnded();
    void answerSaved(qint64 serial, qint64 correctStatus);
    void homeworkRefreshed(qint64 serial, const std::shared_ptr<KTHomeworkModel> &homework);
    void workStatusChanged(qint64 status);
    // The save of `serial` (0: a missing status) has ended; nothing more comes from it.
    void ended(qint64 serial, const KTHomeworkSaveFlow::Outcome &outcome);

private:
    struct FileSlot {
        QVariantMap entry; // filled for a kept file; for a new one when its address has come
        bool uploaded = false;
    };
    void planFiles(const KTComposedAnswer &answer);
    void upload();
    bool takeUploadReply(const QJsonValue &reply);
    void startSending();
    void sendAnswer();
    void refresh();
    Step refreshStep() const;
    void saveOverStored(const std::shared_ptr<KTHomeworkModel> &homework);
    void takeRefreshed(const std::shared_ptr<KTHomeworkModel> &homework);
    void sendStatus(qint64 status, const std::shared_ptr<KTHomeworkModel> &homework);
    void fail(Step step, const KTError &error);
    void end();
    // The REST client while the session lasts, else null.
    KTNetAPIClient *client() const;

    bool m_busy = false;
    bool m_uploading = false;
    qint64 m_serial = 0;
    Outcome m_outcome;
    // What this flow stored for each question, and the questions whose homework was not
    // fetched again since.
    QHash<qint64, KTComposedAnswer> m_stored;
    QSet<qint64> m_unrefreshed;
    // The fetch under way learns the stored answer that this one goes over.
    bool m_replacing = false;
    KTComposedAnswer m_answer;
    qint64 m_kind = 0;
    qint64 m_statusBefore = 0;
    QList<FileSlot> m_files;
    QStringList m_newImages;
    QStringList m_newAudios;
    QList<KTUploadAttachment> m_newAttachments;
    std::function<bool()> m_sessionLasts;
    // The homework last fetched: its ids hold for answers composed before an earlier answer
    // made the work record, and it knows the answers stored since they were composed.
    std::shared_ptr<KTHomeworkModel> m_latestHomework;
};

Q_DECLARE_METATYPE(KTHomeworkSaveFlow::Outcome)

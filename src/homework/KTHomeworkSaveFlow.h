#pragma once

#include "shell/KTNetAPIClient.h"
#include "timetable/models/KTHomeworkModel.h"

#include <QObject>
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

// Saves one answer at a time: the student's new files to the upload server, then the answer
// (insert, or update of a saved comprehensive answer), then the homework fetched again, then
// the work's status when it changes. Files already on the server keep their addresses and are
// not uploaded again. Each run belongs to the question it was started for (its `serial`),
// whatever the screen shows meanwhile. A save whose answer was stored but whose homework could
// not be fetched again is finished by fetching again, never by sending the answer twice; when
// the student changed the answer since, the change is saved over the stored one where the
// service allows it (a comprehensive answer), or the stored one is kept and said so.
class KTHomeworkSaveFlow : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kInsertPath = "/learn/api/v1/back/userAnswer/insert";
    static constexpr const char *kUpdatePath = "/learn/api/v1/back/userAnswer/update";
    static constexpr const char *kStatusPath = "/learn/api/v1/back/userWork/updateStatus";
    static constexpr const char *kDetailPath = "/learn/api/v1/back/work/clientDetail";

    enum class Step { Upload, Save, Refresh, Status };
    Q_ENUM(Step)

    // An answer waiting its turn, and the question it answers.
    struct Queued {
        KTComposedAnswer answer;
        qint64 serial = 0;
    };

    explicit KTHomeworkSaveFlow(QObject *parent = nullptr);
    ~KTHomeworkSaveFlow() override;

    // Requests go out only while `lasts` holds (the student's session; unset: always). A save
    // that cannot go on fails at the step it reached.
    void setSessionCheck(std::function<bool()> lasts) { m_sessionLasts = std::move(lasts); }
    bool sessionLasts() const { return !m_sessionLasts || m_sessionLasts(); }

    // Goes on without whoever started it (the screen that is going): the save under way ends,
    // then `waiting` is saved in turn; then the flow deletes itself. The questions whose answer
    // was not saved, `notSent` among them, are told once at the end (leftUnsaved).
    void finishAlone(const QList<Queued> &waiting, const QList<qint64> &notSent = {});

    bool isBusy() const { return m_busy; }
    // The question whose answer is saved but whose homework could not be fetched again; 0 when none.
    qint64 unrefreshedSerial() const { return m_unrefreshedSerial; }

    // Starts saving; false (nothing sent) while a save runs. For the question of
    // unrefreshedSerial() it fetches the homework again, and saves the answer over the stored
    // one when it has changed since.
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

signals:
    // The new files are being uploaded (only when there are any), and the upload has ended.
    void uploadStarted();
    void uploadEnded();
    void answerSaved(qint64 serial, qint64 correctStatus);
    // The answer stored earlier stays, although the student changed it since: the service keeps
    // the first choice or fill-in answer of a question. The homework fetched again follows.
    void storedAnswerKept(qint64 serial);
    void homeworkRefreshed(qint64 serial, const std::shared_ptr<KTHomeworkModel> &homework);
    void workStatusChanged(qint64 status);
    void failed(qint64 serial, KTHomeworkSaveFlow::Step step, const KTError &error);
    // Nothing more comes from this save.
    void finished(qint64 serial);
    // Left alone, it has ended; the answers to these questions were not saved (or, changed
    // after a save, were not taken), in the order submitted. Not emitted when all were saved.
    void leftUnsaved(const QList<qint64> &serials);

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
    void replaceStoredAnswer(const std::shared_ptr<KTHomeworkModel> &homework);
    void takeRefreshed(const std::shared_ptr<KTHomeworkModel> &homework);
    void sendStatus(qint64 status, const std::shared_ptr<KTHomeworkModel> &homework);
    void fail(Step step, const KTError &error);
    void end();
    // The REST client while the session lasts, else null.
    KTNetAPIClient *client() const;
    void saveQueued();

    bool m_busy = false;
    qint64 m_serial = 0;
    qint64 m_unrefreshedSerial = 0;
    // What was stored for m_unrefreshedSerial.
    KTComposedAnswer m_storedAnswer;
    // The fetch under way learns the stored answer that the changed one replaces.
    bool m_replacing = false;
    KTComposedAnswer m_answer;
    qint64 m_kind = 0;
    qint64 m_statusBefore = 0;
    QList<FileSlot> m_files;
    QStringList m_newImages;
    QStringList m_newAudios;
    QList<KTUploadAttachment> m_newAttachments;
    std::function<bool()> m_sessionLasts;
    // Left alone: what is still to save, the homework last fetched (its ids hold for the
    // answers that waited behind a first answer), and what could not be saved.
    bool m_alone = false;
    bool m_savingQueued = false;
    QList<Queued> m_queue;
    std::shared_ptr<KTHomeworkModel> m_latestHomework;
    QList<qint64> m_unsaved;
    QStringList m_heldRecordings; // recordings of answers still to go once the screen is gone
};

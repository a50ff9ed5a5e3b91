/*
 * Saves one composed answer at a time through a chain of requests: new files of a comprehensive
 * answer are uploaded first, then the answer is inserted or updated, the homework is fetched
 * again, and a finish status may be posted before `ended` reports the outcome. `m_busy` allows one
 * flow at a time; `m_serial`, `m_answer`, `m_files` and `m_outcome` describe the current one, and
 * `end()` resets them. `m_unrefreshed` and `m_stored` remember answers posted whose stored copy
 * has not yet been seen in a fetched homework. A later save of such a serial fetches first and
 * lets `saveOverStored` decide. Every failing step goes through `fail()`, and `client()` stops all
 * requests once the session is over.
 */
#include "KTHomeworkSaveFlow.h"

#include "KTHomeworkAnswer.h"
#include "platform/KTJsonValue.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

bool isRemote(const QString &address)
{
    const QString scheme = QUrl(address.trimmed()).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The saved file of the answer at `address`, to keep its name and kind.
std::shared_ptr<KTUserAnswerAttachFileDOModel> savedFile(const KTComposedAnswer &answer, const QString &address)
{
    // With no saved answer there is nothing to match, so the caller falls back on the type read
    // from the address and the name it was given.
    if (!answer.savedAnswer)
        return nullptr;
    for (const auto &file : answer.savedAnswer->attachFileList())
        if (file && file->path() == address)
            return file;
    return nullptr;
}

QVariantMap fileEntry(const QString &path, const QString &type, const QString &name)
{
    return QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("type"), type}, {QStringLiteral("name"), name}};
}

} // namespace

KTHomeworkSaveFlow::KTHomeworkSaveFlow(QObject *parent) : QObject(parent) {}

KTHomeworkSaveFlow::~KTHomeworkSaveFlow() = default;

// Builds the fields common to all kinds, then adds one kind-specific field. A missing question
// gives questionId 0 and kind -1, which falls into the comprehensive branch.
QVariantMap KTHomeworkSaveFlow::answerBody(const KTComposedAnswer &answer)
{
    const KTUserModel &user = KTUserModel::sharedInstance();
    const qint64 kind = answer.question ? answer.question->type() : -1;
    const auto work = answer.homework ? answer.homework->userWork() : nullptr;
    QVariantMap body{
        {QStringLiteral("questionId"), answer.question ? answer.question->id() : 0},
        {QStringLiteral("questionType"), kind},
        {QStringLiteral("userId"), user.id()},
        // Before the first answer there is no work record yet; the server makes it then.
        {QStringLiteral("userWorkId"), work ? work->id() : qint64(0)},
        {QStringLiteral("username"), user.nickname()},
        {QStringLiteral("workId"), answer.homework ? answer.homework->workId() : 0},
    };
    if (KTHomeworkAnswer::isChoice(kind)) {
        body.insert(QStringLiteral("optionIds"), KTHomeworkAnswer::optionIdsText(answer.optionIds));
    } else if (kind == KTHomeworkAnswer::FillIn) {
        body.insert(QStringLiteral("optionText"), answer.text);
    } else {
        // A null text is sent as an empty string, so `content` is always present.
        body.insert(QStringLiteral("content"), answer.text.isNull() ? QStringLiteral("") : answer.text);
        if (answer.savedAnswer)
            body.insert(QStringLiteral("id"), answer.savedAnswer->id());
    }
    return body;
}

// Example: before -1 and fetched -2 on a choice question returns 0; the same statuses on a fill-in
// question return nullopt. A homework with every question answered but a status other than 1 or 2
// returns 1, whatever the kind.
std::optional<qint64> KTHomeworkSaveFlow::statusAfterSave(qint64 statusBefore, qint64 kind,
                                                          const KTHomeworkModel &fetched)
{
    const qint64 now = fetched.finishStatus();
    if (lacksFinishedStatus(fetched))
        return 1;
    const auto notStarted = [](qint64 s) { return s == -1 || s == -2; };
    if (KTHomeworkAnswer::isChoice(kind) && notStarted(statusBefore) && notStarted(now))
        return 0;
    return std::nullopt;
}

bool KTHomeworkSaveFlow::lacksFinishedStatus(const KTHomeworkModel &homework)
{
    const qint64 status = homework.finishStatus();
    return KTHomeworkAnswer::isEveryQuestionAnswered(homework) && status != 1 && status != 2;
}

// Choices are compared through the joined option text. Attachments are compared by url and name
// only, and the four-iterator `std::equal` also requires both lists to have the same length.
bool KTHomeworkSaveFlow::sameAnswer(qint64 kind, const KTComposedAnswer &a, const KTComposedAnswer &b)
{
    if (KTHomeworkAnswer::isChoice(kind))
        return KTHomeworkAnswer::optionIdsText(a.optionIds) == KTHomeworkAnswer::optionIdsText(b.optionIds);
    if (kind == KTHomeworkAnswer::FillIn)
        return a.text == b.text;
    const auto sameFiles = [](const QList<KTUploadAttachment> &x, const QList<KTUploadAttachment> &y) {
        return std::equal(x.cbegin(), x.cend(), y.cbegin(), y.cend(), [](const auto &f, const auto &g) {
            return f.url == g.url && f.name == g.name;
        });
    };
    return a.text == b.text && a.images == b.images && a.audios == b.audios && sameFiles(a.attachments, b.attachments);
}

// Starts a flow with serial 0 and no question that only posts status 1. It returns false when a
// flow is running, there is no work record, a status is already set, or the session has ended.
bool KTHomeworkSaveFlow::sendMissingStatus(const std::shared_ptr<KTHomeworkModel> &homework)
{
    if (m_busy || !homework || !homework->userWork() || !lacksFinishedStatus(*homework))
        return false;
    if (!client())
        return false;
    m_busy = true;
    m_serial = 0;
    m_outcome = {};
    m_answer = {};
    m_answer.homework = homework;
    sendStatus(1, homework);
    return true;
}

// Returns the first answer in the work record whose question id matches, or null when there is no
// homework or no work record.
std::shared_ptr<KTUserAnswerModel> KTHomeworkSaveFlow::storedAnswer(const KTHomeworkModel *homework,
                                                                    const KTQuestionModel &question)
{
    const auto work = homework ? homework->userWork() : nullptr;
    if (!work)
        return nullptr;
    for (const auto &answer : work->userAnswerList())
        if (answer && answer->questionId() == question.id())
            return answer;
    return nullptr;
}

QList<qint64> KTHomeworkSaveFlow::unrefreshedSerials() const
{
    // Sorted so callers receive the serials in ascending question order, which the set itself does
    // not give.
    QList<qint64> serials(m_unrefreshed.cbegin(), m_unrefreshed.cend());
    std::sort(serials.begin(), serials.end());
    return serials;
}

// Returns false only when the flow cannot start; once started, the result arrives through `ended`.
// After the setup there are three paths: a serial still unrefreshed fetches first, an answer found
// stored goes to `saveOverStored`, and anything else is sent directly.
bool KTHomeworkSaveFlow::save(const KTComposedAnswer &answer, qint64 serial)
{
    if (m_busy || !answer.homework || !answer.question)
        return false;
    if (!client())
        return false;
    m_busy = true;
    m_serial = serial;
    m_outcome = {};
    m_answer = answer;
    // Composed before the answer ahead of it made the work record: the homework fetched since
    // holds its ids.
    if (m_latestHomework && m_latestHomework->workId() == answer.homework->workId() && !answer.homework->userWork()
        && m_latestHomework->userWork())
        m_answer.homework = m_latestHomework;
    m_kind = answer.question->type();
    // Taken after the possible swap to the latest homework, because `statusAfterSave` compares
    // against it once the fetch returns.
    m_statusBefore = m_answer.homework->finishStatus();
    if (m_unrefreshed.contains(serial)) {
        // Stored already: the homework fetched again tells what to do with this one.
        m_replacing = true;
        refresh();
        return true;
    }
    if (!m_answer.savedAnswer) {
        // Composed before the answer stored for its question was known where it was composed.
        std::shared_ptr<KTHomeworkModel> knows = m_answer.homework;
        // The latest homework is used only when the composing one knows no stored answer for this
        // question and both belong to the same work.
        if (!storedAnswer(knows.get(), *m_answer.question) && m_latestHomework
            && m_latestHomework->workId() == knows->workId())
            knows = m_latestHomework;
        if (storedAnswer(knows.get(), *m_answer.question)) {
            saveOverStored(knows);
            return true;
        }
    }
    startSending();
    return true;
}

void KTHomeworkSaveFlow::startSending()
{
    // Only comprehensive answers carry files; for other kinds `m_files` is emptied, so no
    // attachFileList is sent.
    if (m_kind == KTHomeworkAnswer::Comprehensive) {
        planFiles(m_answer);
        if (!m_newImages.isEmpty() || !m_newAudios.isEmpty() || !m_newAttachments.isEmpty()) {
            upload();
            return;
        }
    } else {
        m_files.clear();
    }
    sendAnswer();
}

// Gives each file one slot in `m_files`, in the order audios, images, attachments. Remote files
// get their entry at once; local ones get an empty slot marked uploaded and join a list to upload.
// Example: audios [https a, file b] and image [file c] give the slots a (kept), b (upload), c
// (upload), with m_newAudios [b] and m_newImages [c].
void KTHomeworkSaveFlow::planFiles(const KTComposedAnswer &answer)
{
    // Entries follow the upload's order of kinds: recordings, pictures, attachments.
    m_files.clear();
    m_newImages.clear();
    m_newAudios.clear();
    m_newAttachments.clear();
    const auto keepOrAdd = [&](const QString &address, const QString &name, auto addNew) {
        if (isRemote(address)) {
            const auto saved = savedFile(answer, address);
            m_files.append({fileEntry(address, saved ? saved->type() : KTHomeworkAnswer::typeOfAddress(address),
                                      saved ? saved->name() : name),
                            false});
        } else {
            m_files.append({{}, true});
            addNew();
        }
    };
    for (const QUrl &url : answer.audios)
        keepOrAdd(url.toString(), QString(), [&] { m_newAudios.append(url.isLocalFile() ? url.toLocalFile() : url.toString()); });
    for (const QUrl &url : answer.images)
        keepOrAdd(url.toString(), QString(), [&] { m_newImages.append(url.isLocalFile() ? url.toLocalFile() : url.toString()); });
    for (const KTUploadAttachment &chip : answer.attachments)
        keepOrAdd(chip.url, chip.name, [&] { m_newAttachments.append(chip); });
}

void KTHomeworkSaveFlow::upload()
{
    // The upload server takes no token, but the answer it is for could not follow.
    if (!client()) {
        fail(Step::Upload, KTError{});
        return;
    }
    // `uploadStarted` and `uploadEnded` are emitted as a pair on both the success and the error
    // path, so the screen's indicator always closes.
    m_uploading = true;
    emit uploadStarted();
    KTNetAPIClient::uploadHomeworkWithParams(
        {}, m_newImages, m_newAudios, m_newAttachments,
        [this](const QJsonValue &reply) {
            m_uploading = false;
            emit uploadEnded();
            if (!takeUploadReply(reply)) {
                fail(Step::Upload, KTError{});
                return;
            }
            sendAnswer();
        },
        [this](int, const QString &, const KTError &error) {
            m_uploading = false;
            emit uploadEnded();
            fail(Step::Upload, error);
        },
        nullptr, this);
}

// The reply's nth entry fills the nth slot marked uploaded, which assumes the server returns
// addresses in the audios, images, attachments order of the slots. Example: 1 audio, 1 image and 2
// attachments give firstAttachment 2, so results 2 and 3 take the names of attachments 0 and 1.
bool KTHomeworkSaveFlow::takeUploadReply(const QJsonValue &reply)
{
    // One stored address per file sent, in the order sent; anything else cannot be paired
    // with the student's files and saves nothing.
    const QJsonArray result = reply.toObject().value(QStringLiteral("result")).toArray();
    const qsizetype sent = m_newAudios.size() + m_newImages.size() + m_newAttachments.size();
    if (result.size() != sent)
        return false;
    qsizetype next = 0;
    qsizetype attachment = 0;
    const qsizetype firstAttachment = m_newAudios.size() + m_newImages.size();
    for (FileSlot &slot : m_files) {
        if (!slot.uploaded)
            continue;
        const QString address = result.at(next).toObject().value(QStringLiteral("CloudUrl")).toString();
        // One empty address fails the whole upload; `end()` then discards any slots already
        // filled.
        if (address.isEmpty())
            return false;
        const QString name = next >= firstAttachment ? m_newAttachments.at(attachment++).name : QString();
        slot.entry = fileEntry(address, KTHomeworkAnswer::typeOfAddress(address), name);
        ++next;
    }
    return true;
}

void KTHomeworkSaveFlow::sendAnswer()
{
    KTNetAPIClient *client = this->client();
    if (!client) {
        fail(Step::Save, KTError{});
        return;
    }
    QVariantMap body = answerBody(m_answer);
    QVariantList entries;
    for (const FileSlot &slot : m_files)
        entries.append(slot.entry);
    if (!entries.isEmpty())
        body.insert(QStringLiteral("attachFileList"), entries);
    // The update path is used only for a comprehensive answer that has a saved answer; choice and
    // fill-in answers are always inserted.
    const bool update = m_kind == KTHomeworkAnswer::Comprehensive && m_answer.savedAnswer;
    client->POST(
        QString::fromLatin1(update ? kUpdatePath : kInsertPath), body,
        [this](const QJsonValue &data) {
            // The serial stays in `m_unrefreshed` until a fetched homework shows its answer as
            // stored; `m_stored` keeps what was sent so `saveOverStored` can compare against it.
            m_unrefreshed.insert(m_serial);
            m_stored.insert(m_serial, m_answer);
            emit answerSaved(m_serial, KTJsonValue::toInt64(data.toObject().value(QStringLiteral("correctStatus"))));
            refresh();
        },
        [this](int, const QString &, const KTError &error) { fail(Step::Save, error); }, nullptr, this);
}

// When `m_replacing` is set, the fetched homework decides whether to send again instead of being
// handed to the screen.
void KTHomeworkSaveFlow::refresh()
{
    KTNetAPIClient *client = this->client();
    if (!client) {
        fail(refreshStep(), KTError{});
        return;
    }
    const QVariantMap params{
        {QStringLiteral("userId"), QString::number(KTUserModel::sharedInstance().id())},
        {QStringLiteral("workId"), QString::number(m_answer.homework->workId())},
    };
    client->GET(
        QString::fromLatin1(kDetailPath), params,
        [this](const QJsonValue &data) {
            // A reply that is not an object or does not parse counts as a failure of
            // `refreshStep()`.
            auto homework = data.isObject() ? KTJsonModel::sharedFromJson<KTHomeworkModel>(data) : nullptr;
            if (!homework) {
                fail(refreshStep(), KTError{});
                return;
            }
            if (m_replacing) {
                m_replacing = false;
                saveOverStored(homework);
                return;
            }
            takeRefreshed(homework);
        },
        [this](int, const QString &, const KTError &error) { fail(refreshStep(), error); }, nullptr, this);
}

KTHomeworkSaveFlow::Step KTHomeworkSaveFlow::refreshStep() const
{
    // Before a changed answer goes over the stored one, a failed fetch means the change is not saved.
    return m_replacing ? Step::Save : Step::Refresh;
}

// Three outcomes: nothing is sent again when the stored answer is the one this serial sent, an
// existing choice or fill-in answer is kept, and otherwise the answer is sent again over the
// stored one.
void KTHomeworkSaveFlow::saveOverStored(const std::shared_ptr<KTHomeworkModel> &homework)
{
    const std::shared_ptr<KTUserAnswerModel> stored = storedAnswer(homework.get(), *m_answer.question);
    const auto mine = m_stored.constFind(m_serial);
    if (stored && mine != m_stored.cend() && sameAnswer(m_kind, m_answer, *mine)) {
        // Stored as it stands: nothing to send again.
        takeRefreshed(homework);
        return;
    }
    if (stored && m_kind != KTHomeworkAnswer::Comprehensive) {
        // The service takes no second choice or fill-in answer to a question.
        m_outcome.kept = true;
        takeRefreshed(homework);
        return;
    }
    // Sent with the ids of the work record the first save made; saved over the stored
    // comprehensive answer, or inserted when the service holds none after all.
    m_answer.homework = homework;
    m_answer.savedAnswer = stored;
    startSending();
}

// Clears the current serial, plus every other serial whose question now has a stored answer.
void KTHomeworkSaveFlow::takeRefreshed(const std::shared_ptr<KTHomeworkModel> &homework)
{
    // The homework fetched holds every answer stored so far: the screen learns them all from it.
    m_unrefreshed.remove(m_serial);
    m_unrefreshed.removeIf([&](qint64 serial) {
        const auto mine = m_stored.constFind(serial);
        return mine != m_stored.cend() && mine->question && storedAnswer(homework.get(), *mine->question);
    });
    m_latestHomework = homework;
    emit homeworkRefreshed(m_serial, homework);
    // A status is posted only when there is a work record to carry its ids; otherwise the flow
    // ends here.
    if (const auto status = statusAfterSave(m_statusBefore, m_kind, *homework); status && homework->userWork())
        sendStatus(*status, homework);
    else
        end();
}

void KTHomeworkSaveFlow::sendStatus(qint64 status, const std::shared_ptr<KTHomeworkModel> &homework)
{
    KTNetAPIClient *client = this->client();
    const auto work = homework->userWork();
    if (!client) {
        fail(Step::Status, KTError{});
        return;
    }
    // The ids come from the homework just fetched, so the first answer's work record is known.
    const QVariantMap body{
        {QStringLiteral("id"), work->id()},
        {QStringLiteral("status"), status},
        {QStringLiteral("teacherId"), work->teacherId()},
        {QStringLiteral("workId"), work->workId() ? work->workId() : homework->workId()},
    };
    client->POST(
        QString::fromLatin1(kStatusPath), body,
        [this, status, homework](const QJsonValue &) {
            // Written into the fetched model, so a later `lacksFinishedStatus` on it sees the new
            // status.
            homework->setFinishStatus(status);
            emit workStatusChanged(status);
            end();
        },
        [this](int, const QString &, const KTError &error) { fail(Step::Status, error); }, nullptr, this);
}

void KTHomeworkSaveFlow::fail(Step step, const KTError &error)
{
    m_outcome.failed = true;
    m_outcome.step = step;
    m_outcome.error = error;
    end();
}

void KTHomeworkSaveFlow::end()
{
    // This guard means a second `end()` or `fail()` after the flow has ended emits nothing.
    // `std::exchange` hands over the outcome and clears it for the next flow, while `m_serial`
    // keeps its value.
    if (!m_busy)
        return;
    m_busy = false;
    m_replacing = false;
    m_answer = {};
    m_files.clear();
    emit ended(m_serial, std::exchange(m_outcome, {}));
}

KTNetAPIClient *KTHomeworkSaveFlow::client() const
{
    // After a sign-out a request would go without a token, and its refusal would sign out again.
    if (!sessionLasts())
        return nullptr;
    // Every step treats a null client as a failure of that step, while `save` and
    // `sendMissingStatus` return false instead.
    return KTNetAPIClientManager::sharedInstance().defaultClient();
}

/*
 * Works out the classroom's video placement as plain data, with no widgets involved. classify
 * sorts one stream report into content, teacher and the other streams by the stored lesson call
 * numbers. streamsChanged builds on classify to choose the main view and teacher tile records, the
 * speaker column's state, and the strip's removals and insertions. It keeps those records so that
 * swap and the next report start from what the views show. setLessonCallNumbers must come before
 * markTeacher and classify, since both test against the stored numbers. The cup and stage helpers
 * are static lookups over member and cup lists.
 */
#include "KTVideoArrangement.h"

#include <algorithm>

namespace {

// A null record, or one without layout info, never counts as content.
bool isContent(const KTVideoModelPtr &model)
{
    return model && model->layoutInfo() && model->layoutInfo()->isContent;
}

// Records without layout info all get participant id 0, so the strip matching below treats them as
// one participant.
qint64 participantIdOf(const KTVideoModelPtr &model)
{
    return model && model->layoutInfo() ? model->layoutInfo()->participantId : 0;
}

} // namespace

bool KTVideoArrangement::passesTeacherTest(const QString &callNumber, const QString &lessonCallNumber,
                                           const QString &teacherCallNumber)
{
    // An empty number is contained in nothing here, whatever QString::contains says of it.
    if (callNumber.isEmpty())
        return false;
    // This is a substring test, not equality: with lesson number "8001", a record numbered
    // "8001-2" passes.
    if (!lessonCallNumber.isEmpty() && callNumber.contains(lessonCallNumber))
        return true;
    return !teacherCallNumber.isEmpty() && callNumber.contains(teacherCallNumber);
}

void KTVideoArrangement::setLessonCallNumbers(const QString &callNumber, const QString &teacherCallNumber)
{
    m_callNumber = callNumber;
    m_teacherCallNumber = teacherCallNumber;
}

void KTVideoArrangement::markTeacher(const QList<KTVideoModelPtr> &roster) const
{
    // With neither number set, nothing could pass, so the roster is left as it is instead of every
    // record being sized as a non-teacher.
    if (m_callNumber.isEmpty() && m_teacherCallNumber.isEmpty())
        return;
    for (const KTVideoModelPtr &model : roster) {
        // Records without a call number keep their flag and size.
        if (!model || model->callNumber().isEmpty())
            continue;
        const bool teacher = passesTeacherTest(model->callNumber(), m_callNumber, m_teacherCallNumber);
        // A record that no longer passes has its speaker flag cleared, so calling this again after
        // the numbers change marks the roster afresh.
        model->setIsSpeaker(teacher);
        model->setWidth(teacher ? TeacherWidth : OtherWidth);
        model->setHeight(teacher ? TeacherHeight : OtherHeight);
    }
}

KTVideoArrangement::Streams KTVideoArrangement::classify(const QList<KTVideoModelPtr> &streams) const
{
    Streams result;
    for (const KTVideoModelPtr &model : streams) {
        // A stream that is both content and teacher fills both roles and is kept out of others; a
        // null record matches neither test and lands in others.
        bool taken = false;
        if (isContent(model)) {
            result.content = model;
            taken = true;
        }
        if (model && passesTeacherTest(model->callNumber(), m_callNumber, m_teacherCallNumber)) {
            result.teacher = model;
            taken = true;
        }
        if (!taken)
            result.others.append(model);
    }
    return result;
}

KTVideoArrangement::Report KTVideoArrangement::streamsChanged(const QList<KTVideoModelPtr> &list)
{
    Report report;
    const Streams streams = classify(list);

    // m_bLeave is true only from a report that took the column down until the next report with
    // content. A column that comes back therefore starts unswapped, even if the tile last held
    // content.
    if (streams.content) {
        if (!m_columnShown) {
            m_columnShown = true;
            report.columnPutUp = true;
        }
        // A swap made by the student holds for as long as the column stays up.
        const bool swapped = isContent(m_teacherTileModel) && !m_bLeave;
        report.teacherTileGiven = true;
        report.teacherTileGivenModel = swapped ? streams.content : streams.teacher;
        report.mainGivenModel = swapped ? streams.teacher : streams.content;
        m_bLeave = false;
    } else {
        report.mainGivenModel = streams.teacher;
        if (m_columnShown) {
            m_columnShown = false;
            m_bLeave = true;
            report.columnTakenDown = true;
        }
    }
    // Stored records change only when a record is given, the same rule the views follow; a null
    // teacher leaves m_mainModel as it was.
    if (report.teacherTileGiven && report.teacherTileGivenModel)
        m_teacherTileModel = report.teacherTileGivenModel;
    if (report.mainGivenModel)
        m_mainModel = report.mainGivenModel;

    // Tiles whose stream is gone leave, in strip order.
    auto streamed = [&streams](qint64 pid) {
        return std::any_of(streams.others.cbegin(), streams.others.cend(),
                           [pid](const KTVideoModelPtr &m) { return participantIdOf(m) == pid; });
    };
    // i moves on only when the tile stays, because removeAt shifts the next tile into slot i.
    for (qsizetype i = 0; i < m_strip.size();) {
        const qint64 pid = participantIdOf(m_strip.at(i));
        if (streamed(pid)) {
            ++i;
            continue;
        }
        report.departed.append(pid);
        m_strip.removeAt(i);
    }

    // Kept tiles take their fresh records: the first tile of a participant gets the stream.
    for (const KTVideoModelPtr &model : streams.others) {
        const qint64 pid = participantIdOf(model);
        const auto tile = std::find_if(m_strip.begin(), m_strip.end(), [pid](const KTVideoModelPtr &m) {
            return participantIdOf(m) == pid;
        });
        if (tile != m_strip.end())
            *tile = model;
    }

    // New streams get tiles at their place in the report. A report listing one participant
    // twice can leave fewer tiles than the index: the tile then goes to the end.
    for (qsizetype i = 0; i < streams.others.size(); ++i) {
        const KTVideoModelPtr &model = streams.others.at(i);
        const qint64 pid = participantIdOf(model);
        const bool hasTile = std::any_of(m_strip.cbegin(), m_strip.cend(), [pid](const KTVideoModelPtr &m) {
            return participantIdOf(m) == pid;
        });
        if (hasTile)
            continue;
        // Example: empty strip, others [A, A, C]. A goes in at 0, the second A is skipped, and C's
        // index 2 exceeds the size 1, so C goes in at 1.
        const qsizetype at = std::min(i, m_strip.size());
        m_strip.insert(at, model);
        report.inserted.append({at, model});
    }
    return report;
}

bool KTVideoArrangement::swap()
{
    const KTVideoModelPtr teacherTile = m_teacherTileModel;
    const KTVideoModelPtr main = m_mainModel;
    // The teacher tile keeps showing the teacher's microphone state when it shows the content.
    if (main && main->layoutInfo() && teacherTile && teacherTile->layoutInfo())
        main->layoutInfo()->isAudioMute = teacherTile->layoutInfo()->isAudioMute;
    if (!teacherTile || !main)
        return false;
    m_teacherTileModel = main;
    m_mainModel = teacherTile;
    return true;
}

void KTVideoArrangement::dropFirstTile()
{
    if (!m_strip.isEmpty())
        m_strip.removeFirst();
}

double KTVideoArrangement::stripContentWidthFactor(qsizetype tiles)
{
    // Three tiles give 1.0, so the content fits the view; four tiles also give 1.0; six tiles give
    // 1.5 times the view's width.
    return tiles > 3 ? tiles * 0.25 : 1.0;
}

std::optional<qint64> KTVideoArrangement::ownCupCount(qint64 playerId, const QList<Member> &members,
                                                      const QList<Cups> &cups)
{
    // For each matching member, find_if stops at that account's first cup entry. Across members
    // the last one with an entry wins: members {u1, p7} and {u2, p7} with cups u1:3 and u2:5 give
    // 5.
    std::optional<qint64> count;
    for (const Member &member : members) {
        if (member.playerId != playerId)
            continue;
        const auto entry = std::find_if(cups.cbegin(), cups.cend(),
                                        [&member](const Cups &c) { return c.userId == member.userId; });
        if (entry != cups.cend())
            count = entry->count;
    }
    return count;
}

std::optional<qint64> KTVideoArrangement::stripCupCount(qint64 playerId, const QList<Member> &members,
                                                        const QList<Cups> &cups)
{
    // Every cup entry is scanned, so the cups u1:3 then u1:4 give 4 here, where ownCupCount gives
    // 3.
    std::optional<qint64> count;
    for (const Member &member : members) {
        if (member.playerId != playerId)
            continue;
        for (const Cups &entry : cups) {
            if (entry.userId == member.userId)
                count = entry.count;
        }
    }
    return count;
}

QList<qint64> KTVideoArrangement::playerIdsOnStage(const QList<StageEntry> &entries, const QList<Member> &members)
{
    QList<qint64> ids;
    for (const StageEntry &entry : entries) {
        // When isPlayerId is false, the playerId field holds an account id, which is looked up
        // among the members below.
        if (entry.isPlayerId) {
            ids.append(entry.playerId);
            continue;
        }
        // An account with no member adds nothing; an account shared by two members adds both
        // player ids, in member order.
        for (const Member &member : members) {
            if (member.userId == entry.playerId)
                ids.append(member.playerId);
        }
    }
    return ids;
}

qint64 KTVideoArrangement::upPlatformPlayerId(const QList<StageEntry> &entries, const QList<Member> &members)
{
    const QList<qint64> ids = playerIdsOnStage(entries, members);
    // The last entry listed wins, after lookup: an account entry with two members yields the later
    // member's player id.
    return ids.isEmpty() ? 0 : ids.constLast();
}

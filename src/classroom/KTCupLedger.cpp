/*
 * Adds a player's cups either to the account's records or, when no account is found for the
 * player, to a per-player table, and returns the account match and the total the tiles should
 * show.
 */
#include "KTCupLedger.h"

#include <QtNumeric>

#include <limits>

namespace {

// Totals stop at the ends of their type: a huge count from the server must not wrap round.
qint64 addCups(qint64 total, qint64 count)
{
    qint64 sum = 0;
    // qAddOverflow reports a wrap-round; the sign of count tells which end was passed, so max - 1
    // plus 5 gives max.
    if (qAddOverflow(total, count, &sum))
        return count > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

KTCupLedger::Award KTCupLedger::award(QList<std::shared_ptr<KTCupRecordModel>> &records,
                                      QHash<qint64, qint64> &unmatched,
                                      const QList<std::shared_ptr<KTUserListModel>> &members, qint64 ownPlayerId,
                                      qint64 ownUserId, qint64 playerId, qint64 count)
{
    Award result;
    for (const auto &member : members) {
        if (member && member->PlayId() == playerId) {
            result.known = true;
            result.userId = member->UserId();
            break;
        }
    }
    // A zero own player id is never matched, so an unset own id does not pull player 0's cups onto
    // the student's account.
    if (!result.known && playerId == ownPlayerId && ownPlayerId != 0) {
        result.known = true;
        result.userId = ownUserId;
    }
    if (!result.known) {
        // operator[] inserts 0 for an unseen player, so the first award stores count itself.
        qint64 &strangerCups = unmatched[playerId];
        strangerCups = addCups(strangerCups, count);
        result.tileCount = strangerCups;
        return result;
    }

    bool found = false;
    // No break: every record of the account is raised by count.
    for (const auto &record : records) {
        if (record && record->userId() == result.userId) {
            record->setCupCount(addCups(record->cupCount(), count));
            // With several entries of one account, the last one's count is shown.
            result.tileCount = record->cupCount();
            found = true;
        }
    }
    if (!found) {
        auto record = std::make_shared<KTCupRecordModel>();
        record->setUserId(result.userId);
        record->setCupCount(count);
        records.append(record);
        result.tileCount = count;
    }
    return result;
}

#include "KTCupLedger.h"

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
    if (!result.known && playerId == ownPlayerId && ownPlayerId != 0) {
        result.known = true;
        result.userId = ownUserId;
    }
    if (!result.known) {
        result.tileCount = (unmatched[playerId] += count);
        return result;
    }

    bool found = false;
    for (const auto &record : records) {
        if (record && record->userId() == result.userId) {
            record->setCupCount(record->cupCount() + count);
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

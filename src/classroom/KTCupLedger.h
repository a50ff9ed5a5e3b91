#pragma once

#include "classroom/models/KTCupRecordModel.h"
#include "classroom/models/KTUserListModel.h"

#include <QHash>
#include <QList>
#include <memory>

// The cups of the lesson: per account in the cup list, and per player for a player whom the
// member list does not know yet (never under some shared account id, which would lump
// strangers together).
class KTCupLedger {
public:
    struct Award {
        bool known = false;  // the player's account id is known
        qint64 userId = 0;   // the account id when known
        qint64 tileCount = 0; // the number the player's tiles show now
    };

    // Adds `count` cups of `playerId`; a total stops at the ends of qint64. The member list links
    // player and account; the student's own player id is known without it.
    static Award award(QList<std::shared_ptr<KTCupRecordModel>> &records, QHash<qint64, qint64> &unmatched,
                       const QList<std::shared_ptr<KTUserListModel>> &members, qint64 ownPlayerId,
                       qint64 ownUserId, qint64 playerId, qint64 count);
};

#pragma once

// The records the live classroom makes of the teacher's events, read from each message the
// way the classroom screen reads it: the member list and joins as member records, quizzes as
// quiz records, cups through the cup ledger, and the ids, counts and instruct codes of the
// other events as integers.
#include "classroom/KTCupLedger.h"
#include "classroom/KTSignalValue.h"
#include "classroom/KTSocketHandlerDelegate.h"
#include "classroom/models/KTAnswerModel.h"
#include "classroom/models/KTCupRecordModel.h"
#include "classroom/models/KTUserListModel.h"
#include "platform/KTJsonModel.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

class ClassEventRecords : public KTSocketHandlerDelegate {
public:
    void signalSocketRecivedData(const QJsonObject &message) override
    {
        using KTSignalValue::toInt64;
        ++received;
        const QString event = message.value(QLatin1String("event")).toString();
        const QJsonValue data = message.value(QLatin1String("data"));
        const QJsonObject object = data.toObject();
        if (event == QLatin1String("HEARTBEAT"))
            __builtin_trap(); // the handler keeps the server's heartbeat to itself
        if (event == QLatin1String("PLAYS")) {
            for (const QJsonValue &member : data.toArray()) {
                if (auto model = KTJsonModel::sharedFromJson<KTUserListModel>(member))
                    members.append(model);
            }
        } else if (event == QLatin1String("JOIN")) {
            if (auto model = KTJsonModel::sharedFromJson<KTUserListModel>(data))
                members.append(model);
        } else if (event == QLatin1String("LEAVE")) {
            const qint64 playId = toInt64(data);
            members.removeIf([playId](const auto &member) { return member->PlayId() == playId; });
        } else if (event == QLatin1String("CUP")) {
            const qint64 playerId = toInt64(object.value(QLatin1String("playerid")));
            const qint64 count = toInt64(object.value(QLatin1String("count")));
            (void)KTJsonValue::toText(object.value(QLatin1String("username")));
            KTCupLedger::award(cups, unmatchedCups, members, 5000000123, 5000000123, playerId, count);
        } else if (event == QLatin1String("QUESTION")) {
            QString error;
            if (const auto quiz = KTAnswerModel::initWithDictionary(data, &error)) {
                (void)quiz->optionids();
            } else if (error.isEmpty()) {
                __builtin_trap(); // a refused quiz says why
            }
        } else {
            (void)toInt64(object.value(QLatin1String("instruct")));
            (void)toInt64(object.value(QLatin1String("time")));
            (void)toInt64(object.value(QLatin1String("playerid")));
            (void)object.value(QLatin1String("key")).toString();
        }
        // The cup list of a restored room holds records of the same kind.
        for (const QJsonValue &element : data.toArray())
            (void)KTJsonModel::sharedFromJson<KTCupRecordModel>(element);
    }

    qsizetype received = 0;
    QList<std::shared_ptr<KTUserListModel>> members;
    QList<std::shared_ptr<KTCupRecordModel>> cups;
    QHash<qint64, qint64> unmatchedCups;
};

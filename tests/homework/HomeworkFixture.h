#pragma once

#include "../timetable/SchoolFixture.h"

#include "homework/KTHomeworkViewController.h"
#include "homework/KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"
#include "timetable/models/KTHomeworkModel.h"

#include <QJsonArray>
#include <QTest>

inline const QString kAnswerInsertPath = QStringLiteral("/learn/api/v1/back/userAnswer/insert");
inline const QString kAnswerUpdatePath = QStringLiteral("/learn/api/v1/back/userAnswer/update");
inline const QString kWorkStatusPath = QStringLiteral("/learn/api/v1/back/userWork/updateStatus");
inline const QString kUploadPath = QStringLiteral("/api/v1/upload");

// The demo school with its seeded homework, read as the client reads a homework detail.
struct HomeworkFixture : SchoolFixture {
    fake::Homework &seeded(qint64 workId) { return *school->data().homeworkById(workId); }

    std::shared_ptr<KTHomeworkModel> homework(qint64 workId)
    {
        return KTJsonModel::sharedFromJson<KTHomeworkModel>(seeded(workId).record);
    }

    // The seeded homework as if nothing had been answered: no work record at all.
    void clearWork(qint64 workId)
    {
        QJsonObject &record = seeded(workId).record;
        record.remove(QStringLiteral("userWork"));
        record.insert(QStringLiteral("userWorkList"), QJsonArray{});
        record.insert(QStringLiteral("finishStatus"), -1);
    }

    QJsonArray savedAnswers(qint64 workId)
    {
        return seeded(workId).record.value(QStringLiteral("userWork")).toObject().value(QStringLiteral("userAnswerList")).toArray();
    }

    QJsonObject savedAnswer(qint64 workId, qint64 questionId)
    {
        for (const QJsonValue &a : savedAnswers(workId))
            if (a.toObject().value(QStringLiteral("questionId")).toInteger() == questionId)
                return a.toObject();
        return {};
    }

    // On the open screen of homework `workId`: question 1's first option submitted, then
    // question 4's fill-in "12" submitted while question 1's answer is on its way.
    static void submitChoiceThenFillIn(KTHomeworkViewController *screen, qint64 workId)
    {
        KTWorkSerialButton *first = screen->arrSerailList().at(0);
        screen->loadSerialQuestionView(first);
        first->setArrOpitionsId({QString::number(workId * 100 + 11)});
        screen->updateBtnSubmitStatus(first->arrOpitionsId());
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        KTWorkSerialButton *fill = screen->arrSerailList().at(3);
        screen->loadSerialQuestionView(fill);
        fill->setOpitionText(QStringLiteral("12"));
        KTNotificationCenter::defaultCenter().post(QStringLiteral("knotification_answertxtchanged"));
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
    }

    // Writes a small file into `dir` and gives its path.
    static QString writeFile(const QString &dir, const QString &name, const QByteArray &data)
    {
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(data);
        return f.fileName();
    }
};

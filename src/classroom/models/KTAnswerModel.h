#pragma once

#include "shell/KTBaseModel.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>

// One quiz question of the live class, from the "data" of a "QUESTION" event (keys spelled
// like the fields, all lower case) or filled field by field from a restored room state.
// Ids, counts and times come as numbers or as decimal text.
class KTAnswerModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTAnswerModel)
    Q_PROPERTY(qint64 answertype MEMBER m_answertype)
    Q_PROPERTY(QString correctanswer MEMBER m_correctanswer)
    Q_PROPERTY(qint64 count MEMBER m_count)
    Q_PROPERTY(qint64 instruct MEMBER m_instruct)
    Q_PROPERTY(qint64 lessonid MEMBER m_lessonid)
    Q_PROPERTY(QList<qint64> optionids MEMBER m_optionids)
    Q_PROPERTY(qint64 paperid MEMBER m_paperid)
    Q_PROPERTY(qint64 questionid MEMBER m_questionid)
    Q_PROPERTY(qint64 roomid MEMBER m_roomid)
    Q_PROPERTY(qint64 time MEMBER m_time)

public:
    static constexpr qint64 kSingleChoice = 30001;
    static constexpr qint64 kMultipleChoice = 30002;
    static constexpr qint64 kFillIn = 30003;
    static constexpr qint64 kOpen = 10001;
    static constexpr qint64 kClose = 10002;

    // A record read from an event's data; none when the data is not an object.
    static std::shared_ptr<KTAnswerModel> initWithDictionary(const QJsonValue &dictionary,
                                                             QString *error = nullptr);

    // 30001 single choice, 30002 multiple choice, 30003 fill-in; no answer keys for others.
    qint64 answertype() const { return m_answertype; }
    void setAnswertype(qint64 value) { m_answertype = value; }
    // The right answer as the server sends it; the client does not read it.
    QString correctanswer() const { return m_correctanswer; }
    void setCorrectanswer(const QString &value) { m_correctanswer = value; }
    // Number of options of a choice question.
    qint64 count() const { return m_count; }
    void setCount(qint64 value) { m_count = value; }
    // 10001 open the quiz, 10002 close it.
    qint64 instruct() const { return m_instruct; }
    void setInstruct(qint64 value) { m_instruct = value; }
    qint64 lessonid() const { return m_lessonid; }
    void setLessonid(qint64 value) { m_lessonid = value; }
    // Option ids in the order of the keys: element 0 belongs to "A", 1 to "B" and so on.
    QList<qint64> optionids() const { return m_optionids; }
    void setOptionids(const QList<qint64> &value) { m_optionids = value; }
    qint64 paperid() const { return m_paperid; }
    void setPaperid(qint64 value) { m_paperid = value; }
    qint64 questionid() const { return m_questionid; }
    void setQuestionid(qint64 value) { m_questionid = value; }
    qint64 roomid() const { return m_roomid; }
    void setRoomid(qint64 value) { m_roomid = value; }
    // Seconds left to answer; 0 or less: no time limit.
    qint64 time() const { return m_time; }
    void setTime(qint64 value) { m_time = value; }

private:
    qint64 m_answertype = 0;
    QString m_correctanswer;
    qint64 m_count = 0;
    qint64 m_instruct = 0;
    qint64 m_lessonid = 0;
    QList<qint64> m_optionids;
    qint64 m_paperid = 0;
    qint64 m_questionid = 0;
    qint64 m_roomid = 0;
    qint64 m_time = 0;
};

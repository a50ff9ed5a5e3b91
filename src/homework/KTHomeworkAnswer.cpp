/*
 * Holds the screen-free answer rules: when an answer of each question kind may be sent, how chosen
 * options are joined, which server file kind an extension or address maps to, and how many
 * questions of a homework have saved answers. The counting works on sets of question ids, so
 * duplicates and nulls do not skew it.
 */
#include "KTHomeworkAnswer.h"

#include <QSet>
#include <QUrl>

namespace KTHomeworkAnswer {

bool isChoice(qint64 kind)
{
    return kind == SingleChoice || kind == MultipleChoice || kind == TrueOrFalse;
}

bool comprehensiveComplete(const QString &text, int mediaCount)
{
    // size() counts UTF-16 units: ten characters of text suffice, while nine need at least one
    // file.
    return text.size() > 9 || mediaCount > 0;
}

bool isComplete(qint64 kind, const QStringList &optionIds, const QString &text, int mediaCount)
{
    // Choices need one option and ignore the text. Kinds other than choice and fill-in,
    // comprehensive or unlisted, fall to the comprehensive rule.
    if (isChoice(kind))
        return !optionIds.isEmpty();
    if (kind == FillIn)
        return !text.isEmpty();
    return comprehensiveComplete(text, mediaCount);
}

QString optionIdsText(const QStringList &optionIds)
{
    return optionIds.join(QLatin1Char(','));
}

QString typeOfFile(const QString &extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("jpeg") || ext == QLatin1String("jpg") || ext == QLatin1String("png"))
        return QStringLiteral("img");
    if (ext == QLatin1String("ppt") || ext == QLatin1String("pptx"))
        return QStringLiteral("ppt");
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx"))
        return QStringLiteral("word");
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx"))
        return QStringLiteral("excel");
    if (ext == QLatin1String("pdf"))
        return QStringLiteral("pdf");
    if (ext == QLatin1String("mp3"))
        return QStringLiteral("audio");
    if (ext == QLatin1String("mp4"))
        return QStringLiteral("video");
    return QString();
}

QString typeOfAddress(const QString &address)
{
    const QString last = QUrl(address).path().section(QLatin1Char('/'), -1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : typeOfFile(last.mid(dot + 1));
}

int answeredCount(const KTHomeworkModel &homework)
{
    const auto work = homework.userWork();
    if (!work)
        return 0;
    QSet<qint64> answered;
    for (const auto &answer : work->userAnswerList())
        if (answer)
            answered.insert(answer->questionId());
    int count = 0;
    QSet<qint64> seen;
    for (const auto &question : homework.qmsQuestionList()) {
        // For questions [5, 5, 7] with answers to 5, `seen` makes the count 1, not 2.
        if (question && !seen.contains(question->id()) && answered.contains(question->id()))
            ++count;
        if (question)
            seen.insert(question->id());
    }
    return count;
}

bool isEveryQuestionAnswered(const KTHomeworkModel &homework)
{
    QSet<qint64> questions;
    for (const auto &question : homework.qmsQuestionList())
        if (question)
            questions.insert(question->id());
    // Compares against distinct ids, so a repeated question still matches; an empty list gives
    // false.
    return !questions.isEmpty() && answeredCount(homework) == questions.size();
}

} // namespace KTHomeworkAnswer

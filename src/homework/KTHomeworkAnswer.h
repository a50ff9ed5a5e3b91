#pragma once

#include "timetable/models/KTHomeworkModel.h"

#include <QString>
#include <QStringList>

// The rules of an answer that need no screen: question kinds, when a composed answer may be
// sent, how it travels, and how much of a homework is answered.
namespace KTHomeworkAnswer {

enum Kind : qint64 { SingleChoice = 0, MultipleChoice = 1, TrueOrFalse = 2, FillIn = 3, Comprehensive = 8 };

bool isChoice(qint64 kind);

// A comprehensive answer may be sent with more than 9 UTF-16 units of text or any file.
bool comprehensiveComplete(const QString &text, int mediaCount);
// Whether the composed answer of a question of `kind` may be sent.
bool isComplete(qint64 kind, const QStringList &optionIds, const QString &text, int mediaCount);

// The chosen option ids in the order chosen, joined by "," without spaces.
QString optionIdsText(const QStringList &optionIds);

// The file kind the server files an answer's file under, from its extension: "img", "ppt",
// "word", "excel", "pdf", "audio", "video", or "" for any other. Upper case counts the same,
// since students' files keep the names their cameras and programs gave them.
QString typeOfFile(const QString &extension);
// typeOfFile of the last path component of an address.
QString typeOfAddress(const QString &address);

// The questions of the homework's list that have a saved answer; answers twice to one
// question, or to a question not in the list, count once or not at all.
int answeredCount(const KTHomeworkModel &homework);
// Every question of the list has a saved answer (false for a homework without questions).
bool isEveryQuestionAnswered(const KTHomeworkModel &homework);

} // namespace KTHomeworkAnswer

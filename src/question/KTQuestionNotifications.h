#pragma once

#include <QString>

// Notifications of the question page, all posted on the default centre without an object.

// A chip or picture was clicked: {"url", "type" (0 picture or unknown kind, 1 ppt, 2 xls,
// 3 doc, 4 pdf, 5 mp3, 6 mp4), "name" for types 1 to 6}.
inline const QString kNotification_qDisplay = QStringLiteral("kNotification_qDisplay");
// The answer text of the shown question changed (the number button already holds it).
inline const QString knotification_answertxtchanged = QStringLiteral("knotification_answertxtchanged");
// The media of a comprehensive answer changed, or a saved answer was reopened for editing.
inline const QString knotification_refreshstatus = QStringLiteral("knotification_refreshstatus");
// An answer field of an unanswered question took the keyboard focus.
inline const QString knotification_answerrespond = QStringLiteral("knotification_answerrespond");
// A single-choice option was chosen: {"opitionId": its id}; the other options let go.
inline const QString kNotification_cancelSelected = QStringLiteral("kNotification_cancelSelected");

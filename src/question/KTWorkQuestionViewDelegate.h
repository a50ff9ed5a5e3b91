#pragma once

#include "platform/KTWeakDelegate.h"

#include <QStringList>

// What the question page tells the homework screen.
class KTWorkQuestionViewDelegate : public KTDelegate {
public:
    // The chosen options of an unanswered choice question changed; `ids` is the whole list,
    // already stored as the number button's `arrOpitionsId`.
    virtual void updateBtnSubmitStatus(const QStringList &ids) = 0;
    // The student reopened a saved comprehensive answer; the button's `bEdit` is already set.
    virtual void updateComprehensiveEditStatus() = 0;
};

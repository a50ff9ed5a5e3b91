#pragma once

#include "platform/KTWeakDelegate.h"

#include <memory>

class KTLessonModel;

// The owner of lesson cards (the timetable): hears which button of which card was pressed.
class KTLessonSectionViewDelegate : public KTDelegate {
public:
    enum ButtonTag { LessonTag = 0, HomeworkTag = 1, PreviewTag = 2 };

    // `tag`: 0 lesson, 1 homework, 2 preview; `model`: the card's lesson.
    virtual void sectionBtnType(int tag, std::shared_ptr<KTLessonModel> model) = 0;
};

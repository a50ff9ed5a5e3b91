#pragma once

#include "shell/KTBaseViewController.h"
#include "timetable/models/KTHomeworkModel.h"
#include "timetable/models/KTLessonModel.h"
#include "timetable/models/KTPreviewModel.h"

#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;

// Stands in for a screen the timetable opens that is not built yet: it shows the screen's
// name and the lesson or record it was opened with, and its back button pops it.
class KTPendingScreenViewController : public KTBaseViewController {
    Q_OBJECT
public:
    // The class name of the screen stood in for ("KTHlsViewController").
    QString screenName() const { return m_screenName; }
    std::shared_ptr<KTLessonModel> lessonModel() const { return m_lesson; }
    std::shared_ptr<KTPreviewModel> previewModel() const { return m_preview; }
    std::shared_ptr<KTHomeworkModel> homeworkModel() const { return m_homework; }

    QPushButton *backButton();
    void e__back();

protected:
    friend class KTBaseViewController;
    explicit KTPendingScreenViewController(const QString &screenName,
                                           const std::shared_ptr<KTLessonModel> &lesson = nullptr,
                                           const std::shared_ptr<KTPreviewModel> &preview = nullptr,
                                           const std::shared_ptr<KTHomeworkModel> &homework = nullptr);
    void layoutViews() override;

private:
    QString m_screenName;
    std::shared_ptr<KTLessonModel> m_lesson;
    std::shared_ptr<KTPreviewModel> m_preview;
    std::shared_ptr<KTHomeworkModel> m_homework;
    QPointer<QPushButton> m_backButton;
    QPointer<QLabel> m_titleLabel;
};

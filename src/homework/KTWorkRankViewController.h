#pragma once

#include "KTWorkSheet.h"
#include "timetable/models/KTHomeworkModel.h"

#include <memory>

#include <QLabel>
#include <QScrollArea>
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "KTWorkRankStarView.h"

// The teacher's result of a checked homework: the student's avatar and nickname on a ribbon,
// the rating as stars, the right and wrong counts and the score, and the teacher's comment.
// It shows the work record as it is when the sheet is shown; only its button closes it.
class KTWorkRankViewController : public KTWorkSheet {
    Q_OBJECT
public:
    std::shared_ptr<KTHomeworkModel> homeworkModel() const { return m_homework; }

    QWidget *insideView() const { return m_insideView; }
    KTRoundImageView *userImageView() const { return m_userImageView; }
    QLabel *txtUserName() const { return m_txtUserName; }
    KTWorkRankStarView *starView() const { return m_starView; }
    QLabel *txtCorrectCount() const { return m_txtCorrectCount; }
    QLabel *txtWrongCount() const { return m_txtWrongCount; }
    QLabel *txtComprehensiveCount() const { return m_txtComprehensiveCount; }
    KTRoundImageView *teacherImageView() const { return m_teacherImageView; }
    QLabel *txtTeacherName() const { return m_txtTeacherName; }
    QLabel *txtRemark() const { return m_txtRemark; }
    KTRoundedButton *btnRead() const { return m_btnRead; }

    void clickDetail() { dismiss(); }

protected:
    friend class KTBaseViewController;
    explicit KTWorkRankViewController(std::shared_ptr<KTHomeworkModel> homework) : m_homework(std::move(homework)) {}
    void layoutViews() override;

private:
    QLabel *label(const QString &text, QWidget *parent, const QColor &color, int pixels, bool bold);
    void buildCounts(QWidget *card);
    void buildComment(QWidget *card);

    std::shared_ptr<KTHomeworkModel> m_homework;
    QPointer<QWidget> m_containerView;
    QPointer<QWidget> m_insideView;
    QPointer<KTRoundImageView> m_userImageView;
    QPointer<QWidget> m_ribbonImageView;
    QPointer<QLabel> m_txtUserName;
    QPointer<QLabel> m_txtRankTitle;
    QPointer<KTWorkRankStarView> m_starView;
    QPointer<QWidget> m_infoView;
    QPointer<QLabel> m_txtCorrectCount;
    QPointer<QLabel> m_txtWrongCount;
    QPointer<QLabel> m_txtComprehensiveCount;
    QPointer<QLabel> m_txtRemarkTitle;
    QPointer<QWidget> m_remarkView;
    QPointer<KTRoundImageView> m_teacherImageView;
    QPointer<QLabel> m_txtTeacherName;
    QPointer<QLabel> m_txtRemark;
    QPointer<KTRoundedButton> m_btnRead;
};

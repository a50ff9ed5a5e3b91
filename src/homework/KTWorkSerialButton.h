#pragma once

#include "shell/KTNetAPIClient.h"
#include "timetable/models/KTHomeworkModel.h"

#include <QColor>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Posted with {"selected": question number} whenever a question becomes the one shown.
inline const QString kNotification_workserialselected = QStringLiteral("kNotification_workserialselected");

// The number button of one homework question, and the record of that question's answer state
// while the homework screen is open: the saved answer and the teacher's check read from the
// homework, and the answer the student is composing, which the question page writes and the
// screen sends. The button draws itself (120 × 30 in the screen); the base button's own look
// and click tracking are never used.
class KTWorkSerialButton : public QPushButton {
    Q_OBJECT
public:
    // `serial` counts from 1. A serial outside the homework's question list gives an empty
    // question, so a reader never meets a missing one.
    KTWorkSerialButton(const std::shared_ptr<KTHomeworkModel> &homework, qint64 serial, QWidget *parent = nullptr);

    // Derives the saved answer and the teacher's check of the question from `homeworkModel`.
    // Nothing is ever cleared: a record found once stays when newer data lacks it.
    void initializedSetting();

    std::shared_ptr<KTHomeworkModel> homeworkModel() const { return m_homeworkModel; }
    // Replaces the homework and work data only; the question stays the one of construction.
    void setHomeworkModel(const std::shared_ptr<KTHomeworkModel> &homework) { m_homeworkModel = homework; }
    std::shared_ptr<KTQuestionModel> quesionModel() const { return m_quesionModel; }
    qint64 serialNum() const { return m_serialNum; }

    bool bRight() const { return m_bRight; }
    void setBRight(bool value);
    bool bSubmited() const { return m_bSubmited; }
    void setBSubmited(bool value);
    bool bSelected() const { return m_bSelected; }
    void setBSelected(bool value);
    bool bChecked() const { return m_bChecked; }
    void setBChecked(bool value);
    std::shared_ptr<KTUserAnswerModel> userAnswerModel() const { return m_userAnswerModel; }
    void setUserAnswerModel(const std::shared_ptr<KTUserAnswerModel> &answer) { m_userAnswerModel = answer; }
    std::shared_ptr<KTUserCheckModel> userCheckModel() const { return m_userCheckModel; }
    void setUserCheckModel(const std::shared_ptr<KTUserCheckModel> &check) { m_userCheckModel = check; }

    // The composed answer, written by the question page.
    // Chosen option ids as decimal texts, in the order chosen.
    QStringList arrOpitionsId() const { return m_arrOpitionsId; }
    void setArrOpitionsId(const QStringList &ids) { m_arrOpitionsId = ids; }
    // Answer text of a fill-in or comprehensive question.
    QString opitionText() const { return m_opitionText; }
    void setOpitionText(const QString &text) { m_opitionText = text; }
    // Pictures, sound clips and other files of a comprehensive answer: local files the student
    // picked or recorded, or addresses of files already on the server.
    QList<QUrl> &imageArr() { return m_imageArr; }
    const QList<QUrl> &imageArr() const { return m_imageArr; }
    void setImageArr(const QList<QUrl> &urls) { m_imageArr = urls; }
    QList<QUrl> &audioArr() { return m_audioArr; }
    const QList<QUrl> &audioArr() const { return m_audioArr; }
    void setAudioArr(const QList<QUrl> &urls) { m_audioArr = urls; }
    // One entry per file chip: its name and address ("file://" + path for a picked file).
    QList<KTUploadAttachment> &attachedArr() { return m_attachedArr; }
    const QList<KTUploadAttachment> &attachedArr() const { return m_attachedArr; }
    void setAttachedArr(const QList<KTUploadAttachment> &files) { m_attachedArr = files; }
    // A saved comprehensive answer is being edited again.
    bool bEdit() const { return m_bEdit; }
    void setBEdit(bool value) { m_bEdit = value; }

    // How the button draws in its current state.
    struct Look {
        QColor fill;
        QColor border;
        QColor text;
        QString mark;  // image name of the right or wrong mark, or empty
        bool checkedLabel = false; // the text of "CHECKED" at the right
    };
    Look look() const;
    // The number as drawn: at least two digits.
    QString numberText() const;

    QSize sizeHint() const override { return {120, 30}; }

signals:
    // The button was clicked; emitted on the turn of the event loop after the click, once the
    // selection has been announced.
    void actionTriggered(KTWorkSerialButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<KTHomeworkModel> m_homeworkModel;
    std::shared_ptr<KTQuestionModel> m_quesionModel;
    bool m_bRight = false;
    qint64 m_serialNum = 0;
    bool m_bSubmited = false;
    bool m_bSelected = false;
    bool m_bChecked = false;
    std::shared_ptr<KTUserAnswerModel> m_userAnswerModel;
    QStringList m_arrOpitionsId;
    std::shared_ptr<KTUserCheckModel> m_userCheckModel;
    QString m_opitionText;
    QList<QUrl> m_imageArr;
    bool m_bEdit = false;
    QList<QUrl> m_audioArr;
    QList<KTUploadAttachment> m_attachedArr;
};

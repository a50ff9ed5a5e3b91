#pragma once

#include "classroom/models/KTAnswerModel.h"
#include "shell/KTBaseView.h"

#include <QList>
#include <QPointer>
#include <memory>

class KTAnswerSelectButton;
class KTButton;
class KTColorEdgeTextField;
class KTFitImageView;
class QLabel;

// The quiz panel of the live class: a clicker with its answer display, a keypad by kind
// (30001 single choice, 30002 multiple choice, 30003 fill-in) and Submit. Submit posts the
// answer and then "kNotification_answer_status" with {"status": 1 right, 0 wrong, 2 failed,
// "message" on failure, "quiz": this panel's quizSerial()}; the classroom closes the panel.
// Make it with KTBaseView::create<KTAnswerView>(model).
class KTAnswerView : public KTBaseView {
    Q_OBJECT
public:
    static const QString &answerStatusNotification();
    // The status posted when the server took the answer but said nothing about it.
    static constexpr int kStatusUnknown = -1;
    static constexpr int kStatusWrong = 0;
    static constexpr int kStatusRight = 1;
    static constexpr int kStatusFailed = 2;
    static const QString &submitPath();

    // initWithModel:
    explicit KTAnswerView(std::shared_ptr<KTAnswerModel> model);

    std::shared_ptr<KTAnswerModel> model() const { return m_model; }
    // Tells this quiz's answer replies apart from those of other quizzes of the run.
    quint64 quizSerial() const { return m_quizSerial; }

    // The panel's picture for a kind and option count.
    static QString clickerImageName(qint64 answertype, qint64 count);
    // Rows of keys of a keypad, 0 when no keypad is made.
    static int keypadRows(qint64 answertype, qint64 count);

    QWidget *viewContainer();
    KTFitImageView *viewClickerLight();
    KTFitImageView *viewClickerContainer();
    KTFitImageView *viewClickerContainerTitle();
    KTFitImageView *viewClickerTubeLeft();
    KTFitImageView *viewClickerTubeRight();
    KTButton *btnSubmit();
    QLabel *txtTitle();
    KTColorEdgeTextField *txtAnswer();
    QWidget *viewWrapContainer();
    QWidget *viewInsideTop();
    QWidget *viewInsideBottom();
    // The option keys, "A" first.
    const QList<KTAnswerSelectButton *> &arrAnswerBtn() const { return m_arrAnswerBtn; }
    // Every key of the keypad, clear key included, in the order made.
    QList<KTAnswerSelectButton *> keys() const { return m_keys; }
    QString strAnswer() const { return m_strAnswer; }

    void pressClickerBtn(KTAnswerSelectButton *key);
    void submitAnswer();
    // Whether an answer is on its way; Submit waits for its reply.
    bool isSubmitting() const { return m_submitting; }

protected:
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool makeOptionKeys(bool fillsImage, bool widerD);
    void singleSelectionLayout();
    void mutableSelectionLayout();
    void fillInSelectionLayout();
    KTAnswerSelectButton *makeKey(const QString &title, int row, int column, bool fillsImage, double widthFactor);
    void frameDidChange(QObject *object);
    QString composedAnswerIds() const;

    std::shared_ptr<KTAnswerModel> m_model;
    quint64 m_quizSerial = 0;
    bool m_built = false;
    bool m_submitting = false;

    QPointer<QWidget> m_viewContainer;
    QPointer<KTFitImageView> m_viewClickerLight;
    QPointer<KTFitImageView> m_viewClickerContainer;
    QPointer<KTFitImageView> m_viewClickerContainerTitle;
    QPointer<KTFitImageView> m_viewClickerTubeLeft;
    QPointer<KTFitImageView> m_viewClickerTubeRight;
    QPointer<KTButton> m_btnSubmit;
    QPointer<QLabel> m_txtTitle;
    QPointer<KTColorEdgeTextField> m_txtAnswer;
    QPointer<QWidget> m_viewWrapContainer;
    QPointer<QWidget> m_viewInsideTop;
    QPointer<QWidget> m_viewInsideBottom;
    QList<KTAnswerSelectButton *> m_arrAnswerBtn;
    QList<KTAnswerSelectButton *> m_keys;
    QString m_strAnswer;
};

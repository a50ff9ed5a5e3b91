#pragma once

#include "shell/KTBaseView.h"
#include "shell/views/KTSpinnerView.h"
#include "timetable/KTLessonSectionViewDelegate.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <memory>

class KTLessonModel;
class KTRoundedButton;
class KTRoundImageView;
class KTRoundedView;
class QAbstractButton;
class QLabel;

// The card of one lesson in the timetable's list: a point on a vertical timeline, the time
// span, and a rounded panel with cover, title, teacher and the lesson, homework and preview
// buttons. Make it with KTBaseView::create<KTLessonSectionView>(lesson, style) and set `style`
// before the card is added to its parent; the parent decides its size.
//
// The look follows the lesson at setModel() and at each refreshState(); the card does not
// watch the clock itself: its owner calls refreshState() from a timer so that a lesson that
// reaches its 900 s window while shown becomes enterable.
class KTLessonSectionView : public KTBaseView {
    Q_OBJECT
public:
    // Timeline segment.
    enum Style : uint { Single = 0, First = 1, Middle = 2, Last = 3 };
    // A lesson may be entered from this many seconds before its begin time.
    static constexpr qint64 kComeSoonSeconds = 900;

    ~KTLessonSectionView() override;

    std::shared_ptr<KTLessonModel> model() const { return m_model; }
    // Stores the lesson and fills every view from it, with the state of now.
    void setModel(std::shared_ptr<KTLessonModel> model);
    uint style() const { return m_style; }
    // Read when the card is laid out.
    void setStyle(uint style) { m_style = style; }

    KTLessonSectionViewDelegate *delegate() const { return m_delegate.get(); }
    // Not owned; the owner outlives its cards or clears it.
    void setDelegate(KTLessonSectionViewDelegate *delegate) { m_delegate = delegate; }

    // Applies the button states as they are at `now`: fill, border, title, title colour and
    // enabled state of all three buttons.
    void refreshState(const QDateTime &now = QDateTime::currentDateTime());

    // The action of all three buttons: tells the delegate the button's tag and the lesson.
    void sectionAction(QAbstractButton *button);

    // While the lesson is being opened (its stream is asked whether it is live), a spinner
    // turns over the cover and the card shows the busy pointer.
    void setOpening(bool opening);
    bool isOpening() const { return m_opening; }
    KTSpinnerView *openingSpinner() const { return m_openingSpinner; }

    // Made by the layout; null before.
    KTRoundedView *containerView() const;
    QWidget *timelineView() const { return m_lineView; }
    KTRoundedView *tipView();
    QLabel *dateTextField();
    KTRoundImageView *coverImageView();
    QLabel *titleTextField();
    QLabel *speakerNameTextField();
    KTRoundImageView *speakerHeadImageView();
    KTRoundedButton *lessonButton();
    KTRoundedButton *homeworkButton();
    KTRoundedButton *previewButton();

    // Use KTBaseView::create<KTLessonSectionView>(lesson, style).
    KTLessonSectionView(std::shared_ptr<KTLessonModel> model, uint style, QWidget *parent = nullptr);

protected:
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ButtonLook {
        QColor fill;
        QString titleKey;
        QColor titleColor;
        bool enabled = true;
    };
    void frameDidChange(QWidget *view);
    void applyLook(KTRoundedButton *button, const ButtonLook &look);
    void setButtonTitle(KTRoundedButton *button);
    void updateButtonVisibility();
    KTRoundedButton *makeButton(int tag);
    qreal buttonTitleSize(const KTRoundedButton *button) const;

    std::shared_ptr<KTLessonModel> m_model;
    uint m_style = Single;
    KTWeakDelegate<KTLessonSectionViewDelegate> m_delegate;

    QPointer<KTRoundedView> m_containerView;
    QPointer<QWidget> m_lineView;
    QPointer<QWidget> m_gapView;
    QPointer<QWidget> m_columnView;
    QPointer<KTRoundedView> m_tipView;
    QPointer<QLabel> m_dateTextField;
    QPointer<KTRoundImageView> m_coverImageView;
    QPointer<QLabel> m_titleTextField;
    QPointer<QLabel> m_speakerNameTextField;
    QPointer<KTRoundImageView> m_speakerHeadImageView;
    QPointer<KTRoundedButton> m_lessonButton;
    QPointer<KTRoundedButton> m_homeworkButton;
    QPointer<KTRoundedButton> m_previewButton;
    QPointer<KTSpinnerView> m_openingSpinner;
    bool m_opening = false;
};

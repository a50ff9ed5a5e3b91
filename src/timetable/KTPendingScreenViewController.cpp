/*
 * A placeholder screen showing the name it was made with, one line about the lesson, homework or
 * preview it got, and a back button that pops it. backButton() builds the button, and
 * layoutViews() puts it and a title label into the content view.
 */
#include "KTPendingScreenViewController.h"

#include "platform/KTPlacement.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTButtonCustom.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>

KTPendingScreenViewController::KTPendingScreenViewController(const QString &screenName,
                                                             const std::shared_ptr<KTLessonModel> &lesson,
                                                             const std::shared_ptr<KTPreviewModel> &preview,
                                                             const std::shared_ptr<KTHomeworkModel> &homework)
    : m_screenName(screenName), m_lesson(lesson), m_preview(preview), m_homework(homework)
{
    // The screen name is also the object name, so the placeholder can be looked up by that name.
    setObjectName(screenName);
}

QPushButton *KTPendingScreenViewController::backButton()
{
    // Built on the first call and reused; if the button is destroyed the QPointer turns null and
    // the next call builds a new one.
    if (!m_backButton) {
        auto *button = new KTButton;
        button->setObjectName(QStringLiteral("backButton"));
        KTButtonCustom::setTitle(button, QStringLiteral("‹ ") + KTLocalizedString(QStringLiteral("BACK")),
                                 KTViewStyle::systemFont(14),
                                 QColor(82, 82, 82));
        connect(button, &QPushButton::clicked, this, [this] { e__back(); });
        m_backButton = button;
    }
    return m_backButton;
}

void KTPendingScreenViewController::e__back()
{
    // Outside a navigation controller a click does nothing.
    if (KTBaseNavigationController *nav = navigationController())
        nav->popViewController();
}

void KTPendingScreenViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();

    QPushButton *back = backButton();
    // Moved into the content view on every layout pass, then pinned at 16,16 at its own preferred
    // size.
    back->setParent(content);
    KTPlacement::place(back, [](const QSize &, const QWidget *self) {
        return QRect(QPoint(16, 16), self->sizeHint());
    });
    back->show();

    // Only one model is named, checked in the order lesson, homework, preview; with a lesson the
    // text reads like "KTHlsViewController\nAlgebra (42)".
    QString text = m_screenName;
    if (m_lesson)
        text += QStringLiteral("\n") + m_lesson->name() + QStringLiteral(" (") + QString::number(m_lesson->id())
            + QStringLiteral(")");
    else if (m_homework)
        text += QStringLiteral("\n") + m_homework->title();
    else if (m_preview)
        text += QStringLiteral("\n") + m_preview->lessonName();
    m_titleLabel = new KTLabel(text, content);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTViewStyle::systemFont(18));
    // The 60-point top margin keeps the title clear of the back button.
    KTPlacement::place(m_titleLabel, KTPlacement::fill(QMargins(16, 60, 16, 16)));
    m_titleLabel->show();
}

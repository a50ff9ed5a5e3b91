/*
 * Builds and keeps up to date one lesson card: a timeline segment and point, the time span, and a
 * panel with cover, title, teacher and up to three action buttons. Every subview is made lazily by
 * its accessor and starts hidden. layoutViews moves each view into the content view, panel or
 * column and gives it a KTPlacement rule computed from its container or from a sibling's current
 * geometry, then shows it. setModel fills the texts and images and calls refreshState, which turns
 * the lesson's status, begin time, previews and homework into one ButtonLook per button. An event
 * filter recomputes fonts from parent heights when watched views move or resize, and button clicks
 * reach the delegate through sectionAction with the button's tag.
 */
#include "KTLessonSectionView.h"

#include "KTLessonSectionViewDelegate.h"
#include "platform/KTImageLoader.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"
#include "timetable/models/KTLessonModel.h"

#include <QEvent>
#include <QLabel>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

const QColor kTimelineColor(50, 204, 172);
const QColor kDateColor(82, 82, 82);
const QColor kPanelColor(250, 250, 250);
const QColor kCoverBackground(50, 204, 172);
const QColor kHeadBackground(255, 242, 255);
const QColor kSpeakerColor(149, 149, 149);

const QColor kRunningRed(255, 90, 90);
const QColor kPlayBackGreen(49, 204, 172);
const QColor kEndedGrey(189, 189, 189);
const QColor kNotStartedFill(230, 245, 242);
const QColor kPreviewPale(251, 241, 225);
const QColor kPreviewOrange(255, 160, 0);
const QColor kHomeworkChecked(235, 235, 235);
const QColor kHomeworkCheckedTitle(120, 120, 120);
const QColor kHomeworkGreen(41, 217, 133);

constexpr int kPanelRadius = 4;
constexpr int kButtonRightInset = 8;
constexpr int kButtonGap = 12;
constexpr qint64 kHomeworkCheckedStatus = 2;

using KTViewStyle::setTextColor;
using KTViewStyle::systemFont;

QLabel *makeTextField(QWidget *parent)
{
    auto *label = new KTLabel(parent);
    label->hide();
    return label;
}

QRect rectRightOf(const QWidget *sibling, int gap)
{
    // Only x is meaningful: one pixel past the sibling's right edge (QRect::right is inclusive)
    // plus the gap, and callers take r.x(). For example, a sibling at x 10 with width 6 has
    // right() 15, so gap 2 gives x 18.
    return QRect(sibling->geometry().right() + 1 + gap, 0, 0, 0);
}

int centredY(int containerHeight, int height)
{
    // The top offset that centres `height` in the container, rounded half away from zero:
    // container 50 and height 11 give 19.5, which rounds to 20. The result is negative when the
    // height exceeds the container.
    return int(std::lround((containerHeight - height) / 2.0));
}

} // namespace

KTLessonSectionView::KTLessonSectionView(std::shared_ptr<KTLessonModel> model, uint style, QWidget *parent)
    : KTBaseView(parent)
{
    // The six views whose frames decide font sizes and corner radii, in this order.
    for (QWidget *view : {static_cast<QWidget *>(dateTextField()), static_cast<QWidget *>(titleTextField()),
                          static_cast<QWidget *>(speakerNameTextField()), static_cast<QWidget *>(lessonButton()),
                          static_cast<QWidget *>(homeworkButton()), static_cast<QWidget *>(previewButton())})
        view->installEventFilter(this);
    // The accessors in the loop above have already created those six views, so the filter is
    // installed before setModel sets their texts. setStyle only stores the value, which
    // layoutViews reads later.
    setModel(std::move(model));
    setStyle(style);
}

KTLessonSectionView::~KTLessonSectionView() = default;

KTRoundedView *KTLessonSectionView::containerView() const
{
    return m_containerView.data();
}

KTRoundedView *KTLessonSectionView::tipView()
{
    // Made once; later calls return the same view. Since QPointer becomes null if the widget is
    // destroyed, a later call would make a fresh one.
    if (!m_tipView) {
        m_tipView = new KTRoundedView(this);
        m_tipView->setBackgroundColor(kTimelineColor);
        m_tipView->setCircular(true);
        m_tipView->hide();
    }
    return m_tipView;
}

QLabel *KTLessonSectionView::dateTextField()
{
    if (!m_dateTextField) {
        m_dateTextField = makeTextField(this);
        // A fixed starting size; frameDidChange replaces it once the label's parent has a height.
        m_dateTextField->setFont(systemFont(10, true));
        m_dateTextField->setAlignment(Qt::AlignCenter);
        setTextColor(m_dateTextField, kDateColor);
    }
    return m_dateTextField;
}

KTRoundImageView *KTLessonSectionView::coverImageView()
{
    if (!m_coverImageView) {
        m_coverImageView = new KTRoundImageView(this);
        m_coverImageView->setBackgroundColor(kCoverBackground);
        m_coverImageView->hide();
    }
    return m_coverImageView;
}

QLabel *KTLessonSectionView::titleTextField()
{
    if (!m_titleTextField) {
        m_titleTextField = makeTextField(this);
        m_titleTextField->setFont(systemFont(10, true));
    }
    return m_titleTextField;
}

QLabel *KTLessonSectionView::speakerNameTextField()
{
    if (!m_speakerNameTextField) {
        m_speakerNameTextField = makeTextField(this);
        m_speakerNameTextField->setFont(systemFont(9));
        setTextColor(m_speakerNameTextField, kSpeakerColor);
    }
    return m_speakerNameTextField;
}

KTRoundImageView *KTLessonSectionView::speakerHeadImageView()
{
    if (!m_speakerHeadImageView) {
        m_speakerHeadImageView = new KTRoundImageView(this);
        m_speakerHeadImageView->setBackgroundColor(kHeadBackground);
        m_speakerHeadImageView->setCircular(true);
        m_speakerHeadImageView->hide();
    }
    return m_speakerHeadImageView;
}

void KTLessonSectionView::setOpening(bool opening)
{
    // The same value twice does nothing, so spinner and cursor change only on a real transition.
    // The else branch therefore runs only after an earlier true call, which created the spinner.
    if (opening == m_opening)
        return;
    m_opening = opening;
    if (opening) {
        if (!m_openingSpinner) {
            // A child of the cover, so it sits over the cover image and moves with it. The rule
            // makes a centred square of 0.6 of the cover's shorter side: a 200×110 cover gets a
            // 66×66 spinner.
            m_openingSpinner = new KTSpinnerView(coverImageView());
            m_openingSpinner->setObjectName(QStringLiteral("openingSpinner"));
            KTPlacement::place(m_openingSpinner, [](const QSize &c) {
                const int side = int(std::lround(0.6 * std::min(c.width(), c.height())));
                return KTPlacement::centredRect(c, QSize(side, side));
            });
        }
        m_openingSpinner->show();
        // Raised on every show so it stays in front of any other children of the cover.
        m_openingSpinner->raise();
        m_openingSpinner->startAnimation();
        setCursor(Qt::BusyCursor);
    } else {
        m_openingSpinner->stopAnimation();
        m_openingSpinner->hide();
        unsetCursor();
    }
}

KTRoundedButton *KTLessonSectionView::makeButton(int tag)
{
    auto *button = new KTRoundedButton(this);
    button->setCornerRadius(-1);
    // A lesson not yet open has a fill and title of its own.
    button->setDisabledLook(KTRoundedButton::DisabledLook::Own);
    // sectionAction reads this property to tell the delegate which button fired (LessonTag 0,
    // HomeworkTag 1, PreviewTag 2).
    button->setProperty("tag", tag);
    button->setFont(systemFont(8));
    button->hide();
    // The card is the connection's context object, so the connection is dropped when the card is
    // destroyed.
    connect(button, &QAbstractButton::clicked, this, [this, button] { sectionAction(button); });
    return button;
}

KTRoundedButton *KTLessonSectionView::lessonButton()
{
    if (!m_lessonButton)
        m_lessonButton = makeButton(KTLessonSectionViewDelegate::LessonTag);
    return m_lessonButton;
}

KTRoundedButton *KTLessonSectionView::homeworkButton()
{
    if (!m_homeworkButton)
        m_homeworkButton = makeButton(KTLessonSectionViewDelegate::HomeworkTag);
    return m_homeworkButton;
}

KTRoundedButton *KTLessonSectionView::previewButton()
{
    if (!m_previewButton)
        m_previewButton = makeButton(KTLessonSectionViewDelegate::PreviewTag);
    return m_previewButton;
}

void KTLessonSectionView::setModel(std::shared_ptr<KTLessonModel> model)
{
    m_model = std::move(model);
    const KTLessonModel empty;
    // A null model is read through a default-constructed KTLessonModel, so no field access
    // dereferences null.
    const KTLessonModel &lesson = m_model ? *m_model : empty;

    const auto clock = [](const QDateTime &time) {
        // Valid times are converted to local time first: 09:30 and 10:15 give "09:30 - 10:15". An
        // invalid time contributes no text to its side of the dash.
        return time.isValid() ? time.toLocalTime().toString(QStringLiteral("HH:mm")) : QString();
    };
    dateTextField()->setText(QStringLiteral("%1 - %2").arg(clock(lesson.beginTime()), clock(lesson.endTime())));

    // The placeholder is drawn at 200×110, the same 20:11 ratio the cover gets in layoutViews.
    const QPixmap coverPlaceholder = KTImage::named(QStringLiteral("image_lesson_cover_placeholder")).pixmap(QSize(200, 110));
    KTImageLoader::sharedInstance().setImage(coverImageView(), QUrl(lesson.cover()), coverPlaceholder);

    titleTextField()->setText(lesson.name());
    // 64×64 suits the head's square, circular frame.
    const QPixmap headPlaceholder = KTImage::named(QStringLiteral("image_speaker_head")).pixmap(QSize(64, 64));
    KTImageLoader::sharedInstance().setImage(speakerHeadImageView(), QUrl(lesson.avatar()), headPlaceholder);
    speakerNameTextField()->setText(lesson.teacherName());

    // Button looks use the current time here; the owner's later refreshState calls move them on.
    // updateButtonVisibility does nothing until layoutViews has made the panel.
    refreshState(QDateTime::currentDateTime());
    updateButtonVisibility();
}

void KTLessonSectionView::refreshState(const QDateTime &now)
{
    const KTLessonModel empty;
    const KTLessonModel &lesson = m_model ? *m_model : empty;
    const QString status = lesson.status();
    // Status strings are compared exactly; any other value falls through to the begin-time checks.
    const bool inClass = status == QLatin1String("in_class");
    const bool overClass = status == QLatin1String("over_class");

    // A lesson without a begin time never counts as about to begin.
    const bool comeSoon = lesson.beginTime().isValid() && now.addSecs(kComeSoonSeconds) >= lesson.beginTime();
    // The first matching case wins. in_class beats everything. over_class with recordings offers
    // playback, and without them it is ended. Within kComeSoonSeconds of the begin time, even
    // after it, the lesson can be entered. Only the not-started case disables the button. Example:
    // begin 10:00, now 09:46; 09:46 plus 900 s is 10:01, which is at or after 10:00, so COME_SOON.
    ButtonLook look;
    if (inClass)
        look = {kRunningRed, QStringLiteral("ENTER"), Qt::white, true};
    else if (overClass && !lesson.videoList().isEmpty())
        look = {kPlayBackGreen, QStringLiteral("PLAY_BACK"), Qt::white, true};
    else if (overClass)
        look = {kEndedGrey, QStringLiteral("ENDED"), Qt::white, true};
    else if (comeSoon)
        look = {kRunningRed, QStringLiteral("COME_SOON"), Qt::white, true};
    else
        look = {kNotStartedFill, QStringLiteral("NOT_START"), kPlayBackGreen, false};
    applyLook(lessonButton(), look);

    // The preview and homework buttons are restyled only when the lesson has those records.
    // Otherwise they keep their previous look and are hidden, by makeButton before layout or by
    // updateButtonVisibility after it.
    if (const auto preview = lesson.previewModel()) {
        bool unopened = false;
        // True when any item has previewed() == 0; null items are skipped. The loop keeps going
        // after the first hit, but the result can no longer change.
        for (const auto &item : preview->previewList())
            unopened = unopened || (item && item->previewed() == 0);
        // Highlighting applies only to lessons not yet in class or over. During or after class the
        // pale look is used even with unopened items. Both looks stay enabled.
        const bool highlighted = !inClass && !overClass && unopened;
        applyLook(previewButton(), highlighted ? ButtonLook{kPreviewOrange, QStringLiteral("PREVIEW"), Qt::white, true}
                                               : ButtonLook{kPreviewPale, QStringLiteral("PREVIEW"), kPreviewOrange, true});
    }

    if (const auto homework = lesson.homeworkModel()) {
        // Only a finish status equal to kHomeworkCheckedStatus (2) gets the grey look; every other
        // value, including unset ones, is green.
        const bool checked = homework->finishStatus() == kHomeworkCheckedStatus;
        applyLook(homeworkButton(), checked
                      ? ButtonLook{kHomeworkChecked, QStringLiteral("HOMEWORK"), kHomeworkCheckedTitle, true}
                      : ButtonLook{kHomeworkGreen, QStringLiteral("HOMEWORK"), Qt::white, true});
    }
}

void KTLessonSectionView::applyLook(KTRoundedButton *button, const ButtonLook &look)
{
    button->setBackgroundColor(look.fill);
    // The 1 px border takes the fill colour, so it blends into the fill.
    button->setBorder(look.fill, 1);
    // Title key and colour are kept on the button so setButtonTitle can redraw the title at a new
    // size after a resize without the look at hand.
    button->setProperty("titleKey", look.titleKey);
    button->setProperty("titleColor", look.titleColor);
    button->setEnabled(look.enabled);
    setButtonTitle(button);
}

qreal KTLessonSectionView::buttonTitleSize(const KTRoundedButton *button) const
{
    // 8 until the panel has a height.
    const QWidget *panel = button->parentWidget();
    // Also 8 while the button is not yet in the panel, before layoutViews moves it there. A 50 px
    // panel gives 0.14 × 50 = 7.
    if (!m_containerView || panel != m_containerView || panel->height() <= 0)
        return 8;
    return 0.14 * panel->height();
}

void KTLessonSectionView::setButtonTitle(KTRoundedButton *button)
{
    // The key is looked up with KTLocalizedString on every call, so re-setting the title also
    // picks up the current language.
    KTButtonCustom::setTitle(button, KTLocalizedString(button->property("titleKey").toString()),
                             systemFont(buttonTitleSize(button)), button->property("titleColor").value<QColor>());
}

void KTLessonSectionView::updateButtonVisibility()
{
    // Before layoutViews there is no panel, and the buttons stay hidden as makeButton left them.
    if (!m_containerView)
        return;
    // Once laid out, the lesson button is always shown, while preview and homework show only when
    // the lesson has those records. Rules are applied again because the homework rule switches its
    // neighbour depending on whether a preview exists.
    lessonButton()->show();
    previewButton()->setVisible(m_model && m_model->previewModel());
    homeworkButton()->setVisible(m_model && m_model->homeworkModel());
    KTPlacement::apply(m_containerView);
}

void KTLessonSectionView::layoutViews()
{
    KTBaseView::layoutViews();
    QWidget *content = contentView();

    // Made only on the first layout pass; later passes reuse it.
    if (!m_lineView) {
        auto *line = new KTRoundedView(content);
        line->setBackgroundColor(kTimelineColor);
        m_lineView = line;
    }
    const uint style = m_style;
    // Single cards show no line. First draws from the middle down, Last from the top to the
    // middle, and Middle the full height, all at x 8. For example, height 75 gives half 38 (37.5
    // rounded), so First spans y 38 to 74.
    m_lineView->setVisible(style != Single);
    KTPlacement::place(m_lineView, [style](const QSize &c) {
        const int h = c.height();
        const int half = int(std::lround(h / 2.0));
        switch (style) {
        case First:
            return QRect(8, half, 1, h - half);
        case Last:
            return QRect(8, 0, 1, half);
        default:
            return QRect(8, 0, 1, h);
        }
    });

    KTRoundedView *tip = tipView();
    // The tip and date were made with the card as parent; each pass moves them into the content
    // view.
    tip->setParent(content);
    KTPlacement::place(tip, [](const QSize &c) {
        const int side = int(std::lround(0.1 * c.height()));
        // A circle 0.1 of the height, centred on x 8.5, the middle of the 1 px line at x 8. Height
        // 80 gives side 8 at x 5 (8.5 − 4 = 4.5, rounded).
        return QRect(int(std::lround(8.5 - side / 2.0)), centredY(c.height(), side), side, side);
    });

    QLabel *date = dateTextField();
    date->setParent(content);
    KTPlacement::place(date, [tip](const QSize &c, const QWidget *self) {
        const int height = self->sizeHint().height();
        QRect r = rectRightOf(tip, 2);
        // Sits 2 px right of the tip; width is 1.3 times the card height, and height is the
        // label's own hint.
        return QRect(r.x(), centredY(c.height(), height), int(std::lround(1.3 * c.height())), height);
    });

    if (!m_containerView) {
        m_containerView = new KTRoundedView(content);
        m_containerView->setBackgroundColor(kPanelColor);
        m_containerView->setCornerRadius(kPanelRadius);
    }
    KTRoundedView *panel = m_containerView;
    KTPlacement::place(panel, [date](const QSize &c) {
        const int x = rectRightOf(date, 2).x();
        const int height = int(std::lround(c.height() * 11.0 / 15.0));
        // The panel starts 2 px past the date and takes the rest of the width (never negative) and
        // 11/15 of the height, centred. Height 75 gives 55 with top 10.
        return QRect(x, centredY(c.height(), height), std::max(0, c.width() - x), height);
    });

    KTRoundImageView *cover = coverImageView();
    cover->setParent(panel);
    KTPlacement::place(cover, [](const QSize &c) {
        // The cover is 20/11 of the panel height wide, so a 55 px panel gives a 100 px cover.
        return QRect(0, 0, int(std::lround(c.height() * 20.0 / 11.0)), c.height());
    });

    if (!m_gapView)
        m_gapView = new QWidget(panel);
    KTPlacement::place(m_gapView, [cover](const QSize &c) {
        // A blank strip 2.6 % of the panel width between cover and column.
        return QRect(rectRightOf(cover, 0).x(), 0, int(std::lround(0.026 * c.width())), c.height());
    });

    if (!m_columnView) {
        m_columnView = new QWidget(panel);
        // The title keeps its frame when only the column grows: its font follows the column.
        m_columnView->installEventFilter(this);
    }
    QWidget *gap = m_gapView;
    KTPlacement::place(m_columnView, [gap, cover](const QSize &c) {
        // The column reads the cover's current height (70 % of it) and takes half the panel width,
        // starting right after the gap strip.
        const int height = int(std::lround(0.7 * cover->height()));
        return QRect(rectRightOf(gap, 0).x(), centredY(c.height(), height), int(std::lround(0.5 * c.width())), height);
    });

    QWidget *column = m_columnView;
    QLabel *title = titleTextField();
    title->setParent(column);
    KTPlacement::place(title, [](const QSize &, const QWidget *self) { return QRect(QPoint(0, 0), self->sizeHint()); });

    KTRoundImageView *head = speakerHeadImageView();
    head->setParent(column);
    KTPlacement::place(head, [](const QSize &c) {
        // A square 0.46 of the column height at its bottom-left; a 38 px column gives 17.
        const int side = int(std::lround(0.46 * c.height()));
        return QRect(0, c.height() - side, side, side);
    });

    QLabel *name = speakerNameTextField();
    name->setParent(column);
    KTPlacement::place(name, [head](const QSize &c, const QWidget *self) {
        const QSize hint = self->sizeHint();
        const int centre = head->geometry().center().y();
        // Starts at 9 % of the column width and is vertically centred on the head's current
        // centre.
        return QRect(int(std::lround(0.09 * c.width())), centre - hint.height() / 2, hint.width(), hint.height());
    });

    // One rule for all three buttons: height 9/22 of the panel, width from the button's size hint,
    // right edge at `right`, vertically centred. A longer title therefore gives a wider pill.
    const auto buttonRect = [](const QSize &c, const QWidget *self, int right) {
        const int height = int(std::lround(c.height() * 9.0 / 22.0));
        const int width = self->sizeHint().width();
        return QRect(right - width, centredY(c.height(), height), width, height);
    };
    KTRoundedButton *lesson = lessonButton();
    lesson->setParent(panel);
    KTPlacement::place(lesson, [buttonRect](const QSize &c, const QWidget *self) {
        // kButtonRightInset (8 px) from the panel's right edge. Preview sits kButtonGap (12 px) to
        // its left.
        return buttonRect(c, self, c.width() - kButtonRightInset);
    });
    KTRoundedButton *preview = previewButton();
    preview->setParent(panel);
    KTPlacement::place(preview, [buttonRect, lesson](const QSize &c, const QWidget *self) {
        return buttonRect(c, self, lesson->geometry().left() - kButtonGap);
    });
    KTRoundedButton *homework = homeworkButton();
    homework->setParent(panel);
    KTPlacement::place(homework, [this, buttonRect, lesson, preview](const QSize &c, const QWidget *self) {
        const bool hasPreview = m_model && m_model->previewModel();
        // Homework sits 12 px left of preview, or of the lesson button when the lesson has no
        // preview, so no hole is left.
        const QWidget *neighbour = hasPreview ? static_cast<const QWidget *>(preview) : lesson;
        return buttonRect(c, self, neighbour->geometry().left() - kButtonGap);
    });

    // The buttons are left out here; updateButtonVisibility decides which of them show.
    for (QWidget *view : {static_cast<QWidget *>(tip), static_cast<QWidget *>(date), static_cast<QWidget *>(panel),
                          static_cast<QWidget *>(cover), m_gapView.data(), column, static_cast<QWidget *>(title),
                          static_cast<QWidget *>(head), static_cast<QWidget *>(name)})
        view->show();
    updateButtonVisibility();
    KTPlacement::apply(content);
}

bool KTLessonSectionView::eventFilter(QObject *watched, QEvent *event)
{
    // A column resize re-fonts the title and name, whose own frames may not change. Any other
    // watched widget that moves or resizes goes to frameDidChange. The watched objects are the six
    // views from the constructor and the column.
    if (event->type() == QEvent::Resize && watched == m_columnView) {
        frameDidChange(m_titleTextField);
        frameDidChange(m_speakerNameTextField);
    } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched->isWidgetType()) {
        frameDidChange(static_cast<QWidget *>(watched));
    }
    // The event is always passed on, so the filter never consumes it.
    return KTBaseView::eventFilter(watched, event);
}

void KTLessonSectionView::frameDidChange(QWidget *view)
{
    const QWidget *parent = view->parentWidget();
    const int parentHeight = parent ? parent->height() : 0;
    if (parentHeight <= 0)
        return; // not laid out yet: the first fonts stay
    // Sizes follow the parent's height: the date 15 % of its parent, the title 26 % and the name
    // 22 % of the column. A 38 px column gives 9.88 and 8.36.
    if (view == m_dateTextField) {
        m_dateTextField->setFont(systemFont(0.15 * parentHeight, true));
    } else if (view == m_titleTextField) {
        m_titleTextField->setFont(systemFont(0.26 * parentHeight, true));
    } else if (view == m_speakerNameTextField) {
        m_speakerNameTextField->setFont(systemFont(0.22 * parentHeight));
    } else if (view == m_lessonButton || view == m_homeworkButton || view == m_previewButton) {
        // The pill's radius follows its height when it is drawn; fill and enabled state stay.
        auto *button = static_cast<KTRoundedButton *>(view);
        // Skipped until applyLook has stored a title key, so a button resized before its first
        // look gets no title.
        if (button->property("titleKey").isValid())
            setButtonTitle(button);
    }
    // The point and the teacher's picture are circles: their radius follows their height.
}

void KTLessonSectionView::sectionAction(QAbstractButton *button)
{
    // No delegate (the timetable clears it before discarding cards) or no button: nothing happens.
    if (!m_delegate || !button)
        return;
    const QVariant tag = button->property("tag");
    // Buttons not made by makeButton have no tag and are ignored.
    if (!tag.isValid())
        return;
    // Passes the card's current model, which may be null.
    m_delegate->sectionBtnType(tag.toInt(), m_model);
}

/*
 * Builds one question's page: a scroll area whose content holds boxes for the teacher's remarks,
 * the question text and pictures, the options, the fill-in answer, the analysis and the
 * comprehensive answer, picked by the question's type number. The build runs once, from the
 * constructor when a parent is given or from the first ParentChange otherwise. Each page registers
 * in a table keyed by its serial button, so currentPageFor finds the page on show, and leaves that
 * table when destroyed. The button is the store of the student's choices and attachments. The
 * builders empty its lists and refill them as they add views, so button and page hold the same
 * entries.
 */
#include "KTWorkQuestionView.h"

#include "homework/KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTQAnswerContainerView.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTQAttachedView.h"
#include "question/KTQAudioPlayerView.h"
#include "question/KTQImageView.h"
#include "question/KTQRankLabelView.h"
#include "question/KTQRankView.h"
#include "question/KTQTypeView.h"
#include "question/KTQuestionNotifications.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTImage.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <cmath>

namespace {
const QColor kBoxBorder(228, 230, 238);
const QColor kTitleText(48, 55, 83);

// A white box with rounded corners and a light border, or a panel of one colour.
class KTQBox : public QWidget {
public:
    KTQBox(const QColor &fill, const QColor &border, double radius, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset by half a pixel so the 1 px border falls on whole pixels inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        painter.fillPath(path, m_fill);
        // An invalid colour, as the plain panels pass, means no border is drawn.
        if (m_border.isValid()) {
            painter.setPen(QPen(m_border, 1));
            painter.drawPath(path);
        }
    }

private:
    QColor m_fill;
    QColor m_border;
    double m_radius;
};

QLabel *textLabel(const QString &text, double size, const QColor &color, QWidget *parent)
{
    // Word-wrapped, selectable and top-left aligned, so a long text grows downward in its box.
    auto *label = new KTLabel(text, KTViewStyle::systemFont(size), color, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
} // namespace

KTWorkQuestionView::KTWorkQuestionView(KTWorkSerialButton *btnSelected, double frameWidth, QWidget *parent)
    : QWidget(parent), m_btnSelected(btnSelected), m_initialWidth(frameWidth)
{
    // Any change of answer text, from any page, asks this page for a new layout.
    KTNotificationCenter::defaultCenter().addObserver(this, knotification_answertxtchanged,
                                                      [this](const KTNotification &) { setNeedsLayout(); });
    // Without a parent, building waits for the ParentChange event.
    if (parent)
        layoutViews();
}

namespace {
// The page built last for each question; it is the one on show while it has a parent.
QHash<const KTWorkSerialButton *, QPointer<KTWorkQuestionView>> &pagesOnShow()
{
    // Keyed by serial button; the QPointer values turn null when their page is destroyed.
    static QHash<const KTWorkSerialButton *, QPointer<KTWorkQuestionView>> pages;
    return pages;
}
} // namespace

KTWorkQuestionView::~KTWorkQuestionView()
{
    // Drops this page's entries and any whose page has already gone, so no stale keys remain.
    pagesOnShow().removeIf([this](const auto &entry) { return entry.value() == this || !entry.value(); });
}

KTWorkQuestionView *KTWorkQuestionView::currentPageFor(const KTWorkSerialButton *button)
{
    // A null button gives null, as does a page that was built but has no parent now.
    KTWorkQuestionView *page = button ? pagesOnShow().value(button).data() : nullptr;
    return page && page->parentWidget() ? page : nullptr;
}

// True only when the comprehensive box is built, there is a button, the page is enabled, and
// either nothing is submitted or the answer is editable; a submitted answer that is not editable
// gives false.
bool KTWorkQuestionView::acceptsMedia() const
{
    // A page made read-only shows an answer on its way, which takes nothing more.
    return m_viewComprehensiveAnswer && m_btnSelected && isEnabled()
        && (!m_btnSelected->bSubmited() || answerEditable());
}

QString KTWorkQuestionView::stringWithType(qint64 type)
{
    // Only type numbers 0 to 3 and 8 have a name; any other, including the -1 that kindName passes
    // without a button, gives an empty string.
    switch (type) {
    case 0:
        return KTLocalizedString(QStringLiteral("SINGLE-CHOICE"));
    case 1:
        return KTLocalizedString(QStringLiteral("MUTIPLE-CHOICE"));
    case 2:
        return KTLocalizedString(QStringLiteral("TRUE-FALSE"));
    case 3:
        return KTLocalizedString(QStringLiteral("BLANKSFILLING"));
    case 8:
        return KTLocalizedString(QStringLiteral("COMPREHENSIVE"));
    default:
        return QString();
    }
}

QString KTWorkQuestionView::opitionStart(qint64 index)
{
    // Index 0 gives A and 19 gives T; any index outside 0 to 19 gives an empty string.
    if (index < 0 || index >= 20)
        return QString();
    return QString(QChar(char16_t(u'A' + index)));
}

double KTWorkQuestionView::heightForTextFieldLayerWidth(double width, const QString &text)
{
    // Wrapped as the answer fields wrap: at word boundaries, or anywhere in a word longer than
    // the line; every line break starts a paragraph.
    if (text.isEmpty())
        return 0;
    const QFont font = KTViewStyle::systemFont(12);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    double height = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width is held at 1 or more, so a zero or negative width still gives each line a
            // positive width.
            line.setLineWidth(qMax(1.0, width));
            height += line.height();
        }
        layout.endLayout();
    }
    // Rounded up once, after summing: two lines of 14.5 px give 29, three give 44.
    return std::ceil(height);
}

QString KTWorkQuestionView::kindName() const
{
    return stringWithType(m_btnSelected ? m_btnSelected->quesionModel()->type() : -1);
}

// Later parent changes are harmless, because layoutViews returns at once after the first build.
bool KTWorkQuestionView::event(QEvent *event)
{
    // The page is built once, when it first gets a parent.
    if (event->type() == QEvent::ParentChange && parentWidget())
        layoutViews();
    return QWidget::event(event);
}

bool KTWorkQuestionView::eventFilter(QObject *watched, QEvent *event)
{
    // A viewport resize, such as the vertical scroll bar appearing or going, asks for a new
    // layout.
    if (m_questionScrollView && watched == m_questionScrollView->viewport() && event->type() == QEvent::Resize)
        setNeedsLayout();
    return QWidget::eventFilter(watched, event);
}

void KTWorkQuestionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scroll area takes all but the bottom 66 px, clamped at 0: a 500 px page gives 434 px.
    if (m_questionScrollView)
        m_questionScrollView->setGeometry(0, 0, width(), qMax(0, height() - 66));
    setNeedsLayout();
}

QWidget *KTWorkQuestionView::makeBox()
{
    // Boxes are children of the scroll content, so this is only called after layoutViews has
    // created m_viewQuestion.
    return new KTQBox(Qt::white, kBoxBorder, 6, m_viewQuestion);
}

QLabel *KTWorkQuestionView::makeTitle(QWidget *parent, const QString &key)
{
    return new KTLabel(KTLocalizedString(key), KTViewStyle::systemFont(13, true), kTitleText, parent);
}

QLabel *KTWorkQuestionView::makeIcon(QWidget *parent, const QString &image)
{
    auto *icon = new QLabel(parent);
    icon->setScaledContents(true);
    // The 32 px pixmap is scaled to whatever size the label is later given.
    icon->setPixmap(KTImage::named(image).pixmap(QSize(32, 32)));
    return icon;
}

QLabel *KTWorkQuestionView::makeMark(QWidget *parent, bool right)
{
    auto *mark = new QLabel(parent);
    mark->setScaledContents(true);
    mark->setStyleSheet(QStringLiteral("background: white; border-radius: 7px;"));
    mark->setPixmap(KTImage::named(right ? QStringLiteral("Work_SerialRight") : QStringLiteral("Work_SerialWrong"))
                        .pixmap(QSize(30, 30)));
    // The 30 px image is scaled into a 15 px label. show() is needed because a child added to a
    // parent already visible stays hidden otherwise.
    mark->resize(15, 15);
    mark->show();
    return mark;
}

void KTWorkQuestionView::layoutViews()
{
    // Only the first call with a button builds; m_built is set before anything else.
    if (m_built || !m_btnSelected)
        return;
    m_built = true;
    // Registered before building, so the newest page for a button replaces an older one in the
    // table.
    pagesOnShow().insert(m_btnSelected.data(), this);
    m_questionScrollView = new QScrollArea(this);
    m_questionScrollView->setFrameShape(QFrame::NoFrame);
    m_questionScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_questionScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area keeps the content at the size the page gives it instead of stretching it to
    // the viewport.
    m_questionScrollView->setWidgetResizable(false);
    m_questionScrollView->viewport()->setAutoFillBackground(false);
    m_questionScrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Lets eventFilter see the viewport's resizes.
    m_questionScrollView->viewport()->installEventFilter(this);
    m_viewQuestion = new QWidget;
    m_viewQuestion->setAutoFillBackground(false);
    m_questionScrollView->setWidget(m_viewQuestion);
    m_questionScrollView->setGeometry(0, 0, qMax(0, width()), qMax(0, height() - 66));

    // The type number picks the boxes. Teacher remarks appear only for a checked type 8, options
    // for 0 to 2, fill-in for 3 and the comprehensive answer for 8. The info box is always built,
    // and buildAnalysis filters itself.
    const qint64 kind = m_btnSelected->quesionModel()->type();
    if (kind == 8 && m_btnSelected->bChecked())
        buildTeacherBox();
    buildInfoBox();
    if (kind == 0 || kind == 1 || kind == 2)
        buildOptions();
    if (kind == 3)
        buildFillIn();
    buildAnalysis();
    if (kind == 8)
        buildComprehensive();
    layoutNow();
}

void KTWorkQuestionView::buildTeacherBox()
{
    const auto check = m_btnSelected->userCheckModel();
    // Without the check model no remark box is built, even for a checked question.
    if (!check)
        return;
    m_viewComprehensiveScore = new KTQBox(QColor(49, 204, 172), QColor(49, 204, 172), 6, m_viewQuestion);
    m_viewRemark = makeIcon(m_viewComprehensiveScore, QStringLiteral("Work_Remark"));
    auto *ribbon = new KTQRankLabelView(KTLocalizedString(QStringLiteral("COMMENTS")), m_viewRemark);
    ribbon->setGeometry(0, 0, 70, 70);
    if (!check->content().isEmpty() || !check->imageUrls().isEmpty()) {
        m_viewTxtRemarkContainer = new KTQBox(QColor(37, 180, 150), QColor(), 3, m_viewComprehensiveScore);
        if (!check->content().isEmpty())
            m_txtReamrk = textLabel(check->content(), 12, Qt::white, m_viewTxtRemarkContainer);
        if (!check->imageUrls().isEmpty()) {
            // Image addresses come as one comma-separated string; each piece becomes one image
            // view.
            for (const QString &address : check->imageUrls().split(QLatin1Char(',')))
                m_arrRankImage << new KTQImageView(QUrl(address), m_viewTxtRemarkContainer);
        }
    }
    m_rankView = new KTQRankView(check->rank(), m_viewComprehensiveScore);
}

void KTWorkQuestionView::buildInfoBox()
{
    const auto question = m_btnSelected->quesionModel();
    m_viewQInfo = makeBox();
    m_viewQType = new KTQTypeView(kindName(), m_viewQInfo);
    // Shown as the serial number, a colon, then the description.
    m_txtQInfo = textLabel(QStringLiteral("%1: %2").arg(m_btnSelected->serialNum()).arg(question->qDescription()), 13,
                           kTitleText, m_viewQInfo);
    m_arrImageView.clear();
    if (!question->imageUrls().isEmpty()) {
        for (const QString &address : question->imageUrls().split(QLatin1Char(',')))
            m_arrImageView << new KTQImageView(QUrl(address), m_viewQInfo);
    }
    for (const auto &file : question->attachFileList()) {
        // Null entries are skipped; names are stored percent-encoded and decoded as UTF-8 for
        // display.
        if (file)
            m_arrAttachedView << new KTQAttachedView(QUrl::fromPercentEncoding(file->name().toUtf8()), file->path(),
                                                     m_viewQInfo);
    }
}

void KTWorkQuestionView::buildOptions()
{
    const auto options = m_btnSelected->quesionModel()->optionList();
    if (options.isEmpty())
        return;
    m_viewQOpitions = makeBox();
    // A null option is skipped, but i still follows the list position, so later rows keep their
    // own index and letter.
    for (int i = 0; i < options.size(); ++i) {
        if (!options.at(i))
            continue;
        auto *row = new KTQOpitionsView(m_btnSelected, options.at(i), i, m_viewQOpitions);
        row->setDelegate(this);
        m_arrOpitionView << row;
    }
    if (m_btnSelected->bSubmited()) {
        // The right options, and the wrong ones the student chose.
        const auto work = m_btnSelected->homeworkModel() ? m_btnSelected->homeworkModel()->userWork() : nullptr;
        for (KTQOpitionsView *row : std::as_const(m_arrOpitionView)) {
            const auto option = row->opitionModel();
            if (work) {
                // A wrong mark goes on an option with correctStatus 0 that an answer for this same
                // question chose; each matching answer adds one mark.
                for (const auto &answer : work->userAnswerList()) {
                    if (answer && answer->questionId() == option->questionId() && option->correctStatus() == 0
                        && KTQOpitionsView::chosenIn(option->id(), answer->optionIds()))
                        m_marks << qMakePair(makeMark(m_viewQOpitions, false), row);
                }
            }
            if (option->correctStatus() == 1)
                m_marks << qMakePair(makeMark(m_viewQOpitions, true), row);
        }
        // A submitted page restores no earlier choices and leaves the button's list as it was.
        return;
    }
    // The page shows what the button holds: the options chosen earlier for this question, and
    // nothing that is not an option here.
    const QStringList earlier = m_btnSelected->arrOpitionsId();
    const qint64 kind = m_btnSelected->quesionModel()->type();
    // Earlier IDs are taken in their stored order. For kinds 0 and 2 only the first match counts:
    // with earlier IDs 5 and 9 and rows for both, 5 is chosen, then 9 hits the break.
    for (const QString &id : earlier) {
        for (KTQOpitionsView *row : std::as_const(m_arrOpitionView)) {
            if (QString::number(row->opitionModel()->id()) == id && !m_arrOpitionIds.contains(id)) {
                // Ends the scan of rows for this ID only; the outer loop still runs but can add
                // nothing more for these kinds.
                if ((kind == 0 || kind == 2) && !m_arrOpitionIds.isEmpty())
                    break;
                row->showChosen();
                m_arrOpitionIds << id;
            }
        }
    }
    // Writing back drops duplicates, unknown IDs and extra single choices from the button as well.
    m_btnSelected->setArrOpitionsId(m_arrOpitionIds);
}

void KTWorkQuestionView::buildFillIn()
{
    m_viewFillInAnswer = makeBox();
    m_viewFillInImage = makeIcon(m_viewFillInAnswer, QStringLiteral("Work_Answer"));
    m_txtFillInTitle = makeTitle(m_viewFillInAnswer, QStringLiteral("MYANSWER"));
    m_viewTxtFillInAnswerContainer = new KTQAnswerContainerView(m_btnSelected, m_viewFillInAnswer);
    // The right or wrong badge appears only after submission, taken from the button's bRight.
    if (m_btnSelected->bSubmited())
        m_fillInBadge = makeMark(m_viewFillInAnswer, m_btnSelected->bRight());
}

void KTWorkQuestionView::buildAnalysis()
{
    const qint64 kind = m_btnSelected->quesionModel()->type();
    const QString analysis = m_btnSelected->quesionModel()->analysis();
    // Analysis is shown only after submission, for type numbers 0 to 3, and only when there is
    // text.
    if (!m_btnSelected->bSubmited() || kind < 0 || kind > 3 || analysis.isEmpty())
        return;
    m_viewAnalysis = makeBox();
    m_viewAnalysisImage = makeIcon(m_viewAnalysis, QStringLiteral("Work_Parse"));
    m_txtAnalysisTitle = makeTitle(m_viewAnalysis, QStringLiteral("ANSWER_ANALYSIS"));
    m_viewTxtAnalysisContainer = new KTQBox(QColor(248, 249, 253), QColor(), 3, m_viewAnalysis);
    m_txtAnalysis = textLabel(analysis, 12, kTitleText, m_viewTxtAnalysisContainer);
}

void KTWorkQuestionView::buildComprehensive()
{
    m_viewComprehensiveAnswer = makeBox();
    m_viewComprehensiveAnswerImage = makeIcon(m_viewComprehensiveAnswer, QStringLiteral("Work_Answer"));
    m_txtComprehensiveTitle = makeTitle(m_viewComprehensiveAnswer, QStringLiteral("UPLOAD_HOMEWORK"));
    // Each button calls the given member function of this page when clicked.
    auto makeButton = [this](const QString &image, auto action) {
        auto *button = new KTButton(m_viewComprehensiveAnswer);
        button->setImage(KTImage::named(image));
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    m_btnSelectImage = makeButton(QStringLiteral("Work_SelectImg"), &KTWorkQuestionView::selectImage);
    m_btnSelectAudio = makeButton(QStringLiteral("Work_SelectAudio"), &KTWorkQuestionView::displayRecordAudioView);
    m_btnEdit = makeButton(QStringLiteral("Work_Edit"), &KTWorkQuestionView::editComprehensiveAnswer);
    m_viewComprehensiveAnswerContainer = new KTQAnswerContainerView(m_btnSelected, m_viewComprehensiveAnswer);

    KTWorkSerialButton *button = m_btnSelected;
    if (button->bSubmited() && !button->bEdit()) {
        // The button holds exactly the saved answer that the page shows.
        const auto answer = button->userAnswerModel();
        QList<QUrl> images;
        QList<QUrl> audios;
        QList<KTUploadAttachment> files;
        if (answer) {
            for (const auto &file : answer->attachFileList()) {
                if (!file)
                    continue;
                // Sorted by type string: audio becomes clips, img becomes pictures, anything else
                // becomes file chips.
                if (file->type() == QLatin1String("audio"))
                    audios << QUrl(file->path());
                else if (file->type() == QLatin1String("img"))
                    images << QUrl(file->path());
                else
                    files << KTUploadAttachment{file->path(), file->name()};
            }
        }
        // Emptied first because each add call appends to these lists again; without this, every
        // saved entry would be held twice.
        button->setImageArr({});
        button->setAudioArr({});
        button->setAttachedArr({});
        // Added as pictures, then chips, then clips, whatever order the saved list had, and with
        // no delete buttons.
        for (const QUrl &url : std::as_const(images))
            addAnswerPicture(url);
        for (const KTUploadAttachment &file : std::as_const(files))
            addAnswerChip(file.name, file.url);
        for (const QUrl &url : std::as_const(audios))
            addAnswerClip(url);
        // A missing answer model leaves the text empty.
        button->setOpitionText(answer ? answer->content() : QString());
        return;
    }
    // Not answered yet, or a saved answer being edited: what the student composed for this
    // question stays and is shown, ready to change.
    if (button->bEdit())
        m_viewComprehensiveAnswerContainer->txtAnswer()->setEditable(true);
    // Copies are taken before the lists are emptied and each entry is re-added with a delete
    // button, so two composed pictures come back as two, not four.
    const QList<QUrl> images = button->imageArr();
    const QList<QUrl> audios = button->audioArr();
    const QList<KTUploadAttachment> files = button->attachedArr();
    button->setImageArr({});
    button->setAudioArr({});
    button->setAttachedArr({});
    for (const QUrl &url : images)
        giveDeleteButton(addAnswerPicture(url));
    for (const KTUploadAttachment &file : files)
        giveDeleteButton(addAnswerChip(file.name, file.url));
    for (const QUrl &url : audios)
        giveDeleteButton(addAnswerClip(url));
}

KTQImageView *KTWorkQuestionView::addAnswerPicture(const QUrl &url)
{
    auto *picture = new KTQImageView(url, m_viewComprehensiveAnswer);
    picture->resize(90, 60);
    picture->show();
    m_arrComprehensiveImage << picture;
    // Also appended to the button's image list, which keeps the button holding what the page
    // shows.
    m_btnSelected->imageArr() << url;
    return picture;
}

KTQAudioPlayerView *KTWorkQuestionView::addAnswerClip(const QUrl &url)
{
    auto *player = new KTQAudioPlayerView(url, m_viewComprehensiveAnswer);
    player->resize(120, 30);
    player->show();
    m_arrAudioPlayerView << player;
    // The clip's URL is appended to the button's audio list in the same way.
    m_btnSelected->audioArr() << url;
    return player;
}

KTQAttachedView *KTWorkQuestionView::addAnswerChip(const QString &name, const QString &url)
{
    auto *chip = new KTQAttachedView(name, url, m_viewComprehensiveAnswer);
    chip->show();
    m_arrComprehensiveAttachedView << chip;
    // Stored as URL then name, the reverse of this method's argument order.
    m_btnSelected->attachedArr() << KTUploadAttachment{url, name};
    return chip;
}

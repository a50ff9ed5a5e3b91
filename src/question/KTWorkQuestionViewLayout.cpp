// The page's layout pass: every section height for the current width, and the place of every
// box and item. It runs after the build, on every change of width, and on the next turn of
// the event loop after an answer text or the answer's media changed.
#include "KTWorkQuestionView.h"

#include "homework/KTWorkSerialButton.h"
#include "question/KTQAnswerContainerView.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTQAttachedView.h"
#include "question/KTQAudioPlayerView.h"
#include "question/KTQImageView.h"
#include "question/KTQTypeView.h"
#include "shell/KTBundle.h"
#include "shell/views/KTViewStyle.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <cmath>

namespace {

// Measures the width of the text on one line, with no wrapping, in the system font at `size`,
// which defaults to 12.
double textWidth(const QString &text, double size = 12)
{
    return QFontMetricsF(KTViewStyle::systemFont(size)).horizontalAdvance(text);
}

// Gives the height of the text's bounding box at `size`; callers use it as the height of one
// wrapped line.
double lineHeight(const QString &text, double size)
{
    return QFontMetricsF(KTViewStyle::systemFont(size)).boundingRect(text).height();
}

// Measures the wrapped height of the text at 12 and `width`, so that the height pass and the
// layout pass use the same measure.
double measure(const QString &text, double width)
{
    return KTWorkQuestionView::heightForTextFieldLayerWidth(width, text);
}

// Rows of pictures of width `p` and gap `g` within `limit`.
int pictureRows(int count, double p, double g, double limit, double titleWidth)
{
    // Starts at one row, so a count of 0 still gives 1; the callers check for empty lists first.
    int rows = 1;
    int start = 0;
    // When `titleWidth` is below `p`, every picture adds a row, so 3 pictures give 4 rows.
    // Otherwise a row grows until p·n + g·(n−1) passes `limit`, and that picture starts the next
    // row. Example: p 120, g 14, limit 300: the third picture needs 388 > 300, so 4 pictures give
    // 2 rows.
    for (int i = 0; i < count; ++i) {
        if (titleWidth < p) {
            ++rows;
            start = i + 1;
        } else if (p * (i - start + 1) + g * (i - start) > limit) {
            ++rows;
            start = i;
        }
    }
    return rows;
}

// Which chips start a row of their own within `limit`.
QList<bool> chipRowStarts(const QList<double> &widths, double limit)
{
    // `running` is cut to a whole number at each step. Each chip adds its width plus a 24 gap. A
    // chip at least `limit` wide always starts a row and clears the running width.
    QList<bool> starts;
    long long running = 0;
    for (double w : widths) {
        bool start = false;
        if (w >= limit) {
            start = true;
            running = 0;
        } else {
            // Example: limit 300 and widths 100, 150, 80 give running 124, then 298, then 402 >
            // 300. The third chip starts a row and running restarts at 80, so chipRows gives 2. A
            // first chip with w + 24 > limit is also marked as a start.
            running = static_cast<long long>(running + w + 24);
            if (running > limit) {
                start = true;
                running = static_cast<long long>(w);
            }
        }
        starts << start;
    }
    return starts;
}

// Counts rows as 1 plus every start mark from chipRowStarts, so the height pass and flowChips
// break rows at the same chips.
int chipRows(const QList<double> &widths, double limit)
{
    int rows = 1;
    for (bool start : chipRowStarts(widths, limit))
        rows += start ? 1 : 0;
    return rows;
}

// Each player counts 144, its width of 120 plus a gap of 24. When the sum passes `limit`, that
// player starts a row and the count restarts at 120. Example: limit 400 gives 144, 288, then 432,
// so the third player starts row two.
QList<bool> playerRowStarts(int count, double limit)
{
    QList<bool> starts;
    long long running = 0;
    for (int i = 0; i < count; ++i) {
        running += 144;
        const bool start = running > limit;
        if (start)
            running = 120;
        starts << start;
    }
    return starts;
}

// Rounds width/lineWidth up: the whole part plus one when there is a remainder. Example: 250 over
// 100 gives 3, and 0 gives 0. A line width of 0 or less gives 1.
int linesOf(double width, double lineWidth)
{
    if (lineWidth <= 0)
        return 1;
    const int whole = int(width / lineWidth);
    return whole + (std::fmod(float(width), float(lineWidth)) != 0.0f ? 1 : 0);
}

// Places pictures of one flow; returns the bottom of the last one (or `firstTop` - gap).
void flowPictures(const QList<KTQImageView *> &pictures, QSize size, int gap, int rowGap, double limit, int left,
                  int firstTop)
{
    // The first picture goes at (left, firstTop). Each later one sits `gap` to the right of the
    // one before it until the row width passes `limit`. Then it goes `rowGap` below that picture
    // and is marked with bNextNewline. The +1 is there because QRect::right and bottom are
    // inclusive.
    int rowStart = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        KTQImageView *picture = pictures.at(i);
        picture->setBNextNewline(false);
        if (i == 0) {
            picture->setGeometry(left, firstTop, size.width(), size.height());
            continue;
        }
        const KTQImageView *previous = pictures.at(i - 1);
        const double rowWidth = (i - rowStart + 1) * size.width() + (i - rowStart) * gap;
        if (rowWidth > limit) {
            picture->setBNextNewline(true);
            rowStart = i;
            picture->setGeometry(left, previous->geometry().bottom() + 1 + rowGap, size.width(), size.height());
        } else {
            picture->setGeometry(previous->geometry().right() + 1 + gap, previous->y(), size.width(), size.height());
        }
    }
}

// Places chips by the chip row rule; `gapBelow` between rows, 24 beside.
void flowChips(const QList<KTQAttachedView *> &chips, double limit, int left, int firstTop)
{
    // Chip widths use the name width + 56, the same formula calculateHeight uses, so the placed
    // rows match the computed height.
    QList<double> widths;
    for (const KTQAttachedView *chip : chips)
        widths << textWidth(chip->name()) + 56;
    const QList<bool> starts = chipRowStarts(widths, limit);
    for (int i = 0; i < chips.size(); ++i) {
        // A chip wider than the row is cut to `limit`. Rows are 30 high with 12 between them,
        // which is the 42 per row that calculateHeight counts.
        const int w = int(std::min(widths.at(i), limit));
        if (i == 0) {
            chips.at(i)->setGeometry(left, firstTop, w, 30);
        } else if (starts.at(i)) {
            chips.at(i)->setGeometry(left, chips.at(i - 1)->geometry().bottom() + 1 + 12, w, 30);
        } else {
            const QRect previous = chips.at(i - 1)->geometry();
            chips.at(i)->setGeometry(previous.right() + 1 + 24, previous.y(), w, 30);
        }
    }
}

// Gives the first free y below a widget, because QRect::bottom is inclusive.
int bottomOf(const QWidget *widget)
{
    return widget->geometry().bottom() + 1;
}

} // namespace

// Uses the viewport width once the scroll view and the page have a real width. Before that, for
// example before the page is shown, it uses the width passed to the constructor.
double KTWorkQuestionView::currentWidth() const
{
    if (m_questionScrollView && m_questionScrollView->viewport()->width() > 0 && width() > 0)
        return m_questionScrollView->viewport()->width();
    return m_initialWidth;
}

// Gives false until the comprehensive answer box exists.
bool KTWorkQuestionView::answerEditable() const
{
    return m_viewComprehensiveAnswerContainer && m_viewComprehensiveAnswerContainer->txtAnswer()->isEditable();
}

int KTWorkQuestionView::mediaCount() const
{
    return int(m_arrComprehensiveImage.size() + m_arrAudioPlayerView.size() + m_arrComprehensiveAttachedView.size());
}

// If the number button is gone, it returns and keeps the last heights. Every height here must
// follow the same rules that relayout uses to place widgets, or boxes would overlap or leave gaps.
void KTWorkQuestionView::calculateHeight(double w)
{
    KTWorkSerialButton *button = m_btnSelected;
    if (!button)
        return;
    const auto question = button->quesionModel();
    const qint64 kind = question->type();
    // The title's width is what is left after the kind badge, measured at 11, and 54 of margins.
    // Example: w 375 with a badge text of 30 gives 291.
    const double titleWidth = w - textWidth(kindName(), 11) - 54;

    // Info box: title, pictures, attachments.
    const double title =
        measure(QStringLiteral("%1:%2").arg(button->serialNum()).arg(question->qDescription()), titleWidth);
    double pictures = 0;
    if (!question->imageUrls().isEmpty()) {
        // The picture count is the number of comma-separated parts, so "a,b,c" counts 3. Each row
        // is 85, which is 80 of picture plus a row gap of 5.
        const int count = int(question->imageUrls().split(QLatin1Char(',')).size());
        pictures = pictureRows(count, 120, 14, titleWidth, titleWidth) * 85 + 9;
    }
    double attachments = 0;
    const auto files = question->attachFileList();
    // A single attachment takes a fixed 56. Several attachments take 42 per chip row plus 14.
    if (files.size() == 1) {
        attachments = 56;
    } else if (files.size() > 1) {
        QList<double> widths;
        for (const auto &file : files)
            widths << textWidth(file ? file->name() : QString()) + 56;
        attachments = chipRows(widths, titleWidth) * 42 + 14;
    }
    // The title is shown at 13, so it is measured at 13 too, or its last line would be cut.
    const double shownTitle = std::max(title, m_txtQInfo ? double(m_txtQInfo->heightForWidth(int(titleWidth))) : 0.0);
    // Adds 14 of bottom margin only when there are no attachments. Example: a title of 40 with no
    // pictures or files gives 40 + 14 + 14 = 68.
    m_infoHeight = shownTitle + 14 + pictures + attachments + (attachments == 0 ? 14 : 0);

    // Options.
    m_opitionsHeight = 0;
    if ((kind == 0 || kind == 1 || kind == 2) && !question->optionList().isEmpty()) {
        int rows = 1;
        int start = 0;
        int extraLines = 0;
        bool broken = false;
        const auto options = question->optionList();
        QList<double> own;
        // Each option is measured as "A.  text" + 34. An option wider than w − 60 gets its own row
        // and adds its wrapped lines at w − 94. After any row break, `broken` gives each later
        // option a row of its own, as relayout does.
        for (int i = 0; i < options.size(); ++i) {
            const QString text =
                QStringLiteral("%1.  %2").arg(opitionStart(i), options.at(i) ? options.at(i)->qDescription() : QString());
            const double tw = textWidth(text);
            own << tw + 34;
            if (tw + 34 > w - 60) {
                extraLines += linesOf(tw, w - 94);
                if (i != 0) {
                    ++rows;
                    start = i + 1;
                }
                broken = true;
                continue;
            }
            double sum = 0;
            for (int j = start; j <= i; ++j)
                sum += own.at(j);
            // Example: w 375 with three options of 100 each: the third needs 2·30 + 300 = 360 >
            // 315, so there are 2 rows and the height is 60·2 + 24 = 144.
            if ((i - start) * 30 + sum > w - 60) {
                ++rows;
                start = i + 1;
                broken = true;
            } else if (broken && start == i) {
                ++rows;
                start = i + 1;
            }
        }
        m_opitionsHeight = 60 * rows + 24 + extraLines * lineHeight(QStringLiteral("test"), 14);
    }

    // Analysis.
    m_analysisHeight = 0;
    // The analysis is shown only after submission, for kinds 0 to 3 with analysis text: the text
    // at w − 48 plus 76 for the header and padding.
    if (button->bSubmited() && kind >= 0 && kind <= 3 && !question->analysis().isEmpty())
        m_analysisHeight = measure(question->analysis(), w - 48) + 76;

    // The teacher's box.
    m_rankHeight = 0;
    // The teacher's box is kept for kind 8 once it is checked and has a check record.
    if (kind == 8 && button->bChecked() && button->userCheckModel()) {
        const auto check = button->userCheckModel();
        const double comment = check->content().isEmpty() ? 0 : measure(check->content(), w - 48);
        double rankPictures = 0;
        if (!check->imageUrls().isEmpty()) {
            const int count = int(check->imageUrls().split(QLatin1Char(',')).size());
            rankPictures = pictureRows(count, 120, 12, w - 48, titleWidth) * 92 - 12;
        }
        // With no comment and no pictures the box is 54. Otherwise it is the comment + 78 + the
        // pictures, plus 12 for each of the two that is present. Picture rows are 92 each, less
        // the last gap of 12.
        m_rankHeight = (comment == 0 && rankPictures == 0)
                           ? 54
                           : comment + 78 + rankPictures + (comment > 0 ? 12 : 0) + (rankPictures > 0 ? 12 : 0);
    }

    // Fill-in.
    m_fillInAnswerHeight = 0;
    if (kind == 3) {
        QString text;
        if (button->bSubmited() && button->userAnswerModel())
            text = button->userAnswerModel()->optionText();
        else if (m_viewTxtFillInAnswerContainer)
            text = m_viewTxtFillInAnswerContainer->txtAnswer()->stringValue();
        // An empty answer is measured as the placeholder, so the box keeps at least one line.
        if (text.isEmpty())
            text = KTLocalizedString(QStringLiteral("MYANSWER"));
        m_fillInAnswerHeight = measure(text, w - 48) + 76;
    }

    // Comprehensive answer.
    m_comprehensiveHeight = 0;
    if (kind == 8) {
        const int players = int(m_arrAudioPlayerView.size());
        double recordings = 40;
        // With no recordings the section takes 40, with one it takes 82, and with more it takes 42
        // per player row plus 40.
        if (players == 1)
            recordings = 82;
        else if (players > 1) {
            int rows = 1;
            for (bool start : playerRowStarts(players, w - 24))
                rows += start ? 1 : 0;
            recordings = rows * 42 + 40;
        }
        double chips = 0;
        if (m_arrComprehensiveAttachedView.size() == 1) {
            chips = 42;
        } else if (m_arrComprehensiveAttachedView.size() > 1) {
            QList<double> widths;
            for (const KTQAttachedView *chip : m_arrComprehensiveAttachedView)
                widths << textWidth(chip->name()) + 56;
            chips = chipRows(widths, w - 24) * 42;
        }
        double answerPictures = 0;
        if (!m_arrComprehensiveImage.isEmpty())
            answerPictures = pictureRows(int(m_arrComprehensiveImage.size()), 90, 12, w - 24, titleWidth) * 72;
        QString text = m_viewComprehensiveAnswerContainer
                           ? m_viewComprehensiveAnswerContainer->txtAnswer()->stringValue()
                           : QString();
        if (text.isEmpty())
            text = KTLocalizedString(QStringLiteral("ENTER_ANSWER_COMPREHENSIVE"));
        m_comprehensiveHeight = recordings + chips + answerPictures + measure(text, w - 48) + 36;
    }

    // The total is the info height plus each section that is not zero, with 18 between sections.
    // Example: info 68 and options 144 give 68 + 162 = 230.
    m_height = m_infoHeight;
    for (double section :
         {m_opitionsHeight, m_analysisHeight, m_rankHeight, m_fillInAnswerHeight, m_comprehensiveHeight}) {
        if (section != 0)
            m_height += section + 18;
    }
}

void KTWorkQuestionView::setNeedsLayout()
{
    // Requests are merged into one queued pass and ignored before the build. Because the timer has
    // `this` as its context, the pass is dropped if the page is destroyed.
    if (m_layoutPending || !m_built)
        return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        // If layoutNow ran in the meantime, it has already cleared the flag, so the queued pass is
        // skipped.
        if (m_layoutPending)
            relayout();
    });
}

void KTWorkQuestionView::layoutNow()
{
    if (m_built)
        relayout();
}

void KTWorkQuestionView::relayout()
{
    // Clears the flag first, so a request made during this pass queues a new pass.
    m_layoutPending = false;
    KTWorkSerialButton *button = m_btnSelected;
    if (!button || !m_viewQuestion)
        return;
    const double w = currentWidth();
    const int wi = int(w);
    calculateHeight(w);
    const auto question = button->quesionModel();
    const qint64 kind = question->type();
    // Sizes the content to the rounded-up total, so the scroll area scrolls exactly that height.
    m_viewQuestion->resize(wi, int(std::ceil(m_height)));

    // The teacher's box.
    int infoTop = 0;
    // The teacher's box sits on top and pushes the info box down by its height + 18.
    if (m_viewComprehensiveScore) {
        m_viewComprehensiveScore->setGeometry(0, 0, wi, int(std::ceil(m_rankHeight)));
        // The remark badge takes the 70×70 top-right corner, and the rank is centred at y 18.
        m_viewRemark->setGeometry(wi - 70, 0, 70, 70);
        const QSize rank = m_rankView->sizeHint();
        m_rankView->setGeometry((wi - rank.width()) / 2, 18, rank.width(), 18);
        if (m_viewTxtRemarkContainer) {
            m_viewTxtRemarkContainer->setGeometry(12, 54, wi - 24, int(std::ceil(m_rankHeight)) - 66);
            int picturesTop = 12;
            if (m_txtReamrk) {
                // Measures the comment again at w − 48, as calculateHeight does, so the pictures
                // start where the height pass expected them.
                const int commentHeight = int(std::ceil(measure(m_txtReamrk->text(), w - 48)));
                m_txtReamrk->setGeometry(12, 12, wi - 48, commentHeight);
                picturesTop = bottomOf(m_txtReamrk) + 12;
            }
            flowPictures(m_arrRankImage, {120, 80}, 12, 12, w - 48, 12, picturesTop);
        }
        infoTop = int(std::ceil(m_rankHeight)) + 18;
    }

    // Info box.
    const double titleWidth = w - textWidth(kindName(), 11) - 54;
    m_viewQInfo->setGeometry(0, infoTop, wi, int(std::ceil(m_infoHeight)));
    const QSize badge = m_viewQType->sizeHint();
    m_viewQType->setGeometry(12, 12, badge.width(), 20);
    const int titleLeft = 12 + badge.width() + 12;
    m_txtQInfo->setGeometry(titleLeft, 12, int(titleWidth), m_txtQInfo->heightForWidth(int(titleWidth)));
    // Pictures use a gap of 14 and a row gap of 5, matching the 85 per row that calculateHeight
    // counts.
    flowPictures(m_arrImageView, {120, 80}, 14, 5, titleWidth, titleLeft, bottomOf(m_txtQInfo) + 14);
    const int chipsTop = m_arrImageView.isEmpty() ? bottomOf(m_txtQInfo) + 14 : bottomOf(m_arrImageView.last()) + 14;
    flowChips(m_arrAttachedView, titleWidth, titleLeft, chipsTop);
    // The options, fill-in and comprehensive boxes all start at this top.
    const int belowInfo = bottomOf(m_viewQInfo) + 18;

    // Options.
    if (m_viewQOpitions) {
        m_viewQOpitions->setGeometry(0, belowInfo, wi, int(std::ceil(m_opitionsHeight)));
        const double limit = w - 60;
        int start = 0;
        for (int i = 0; i < m_arrOpitionView.size(); ++i) {
            KTQOpitionsView *row = m_arrOpitionView.at(i);
            const KTQOpitionsView *previous = i > 0 ? m_arrOpitionView.at(i - 1) : nullptr;
            const int previousBottom = previous ? bottomOf(previous) : 0;
            const double own = row->ownWidth();
            // An option wider than the row takes the full row width. Its height is its wrapped
            // lines at w − 94, measured at 14, plus 36, and it sits 24 below the option before it.
            if (own > limit) {
                const int lines = linesOf(own - 34, w - 94);
                const int rowHeight = int(lines * lineHeight(row->opition(), 14)) + 36;
                row->setGeometry(30, previous ? previousBottom + 24 : 24, int(limit), rowHeight);
                start = i + 1;
                continue;
            }
            double sum = 0;
            for (int j = start; j <= i; ++j)
                sum += m_arrOpitionView.at(j)->ownWidth();
            const int ownWidth = int(std::ceil(own));
            // A row breaks when the summed widths and 30 gaps pass the limit, or when the option
            // before it ended a row. Options that do not break are placed at y 24.
            if ((i - start) * 30 + sum > limit || (previous && start == i)) {
                row->setGeometry(30, previousBottom + 24, ownWidth, 36);
                start = i + 1;
            } else if (!previous) {
                row->setGeometry(30, 24, ownWidth, 36);
            } else {
                row->setGeometry(previous->geometry().right() + 1 + 30, 24, ownWidth, 36);
            }
        }
        for (const auto &[mark, row] : std::as_const(m_marks)) {
            const QRect r = row->geometry();
            // The check mark sits inside the top-right corner of its option, and the inset grows
            // with the row's height. A row of 36 gives 2, and a row of 72 gives 2 + 16 = 18.
            const int inset = r.height() == 36 ? 2 : int(2 + 8.0 * r.height() / 36);
            mark->move(r.right() + 1 - inset - 15, r.y() + 5 - 7);
            // Raised so the mark draws over the option row.
            mark->raise();
        }
    }

    // Analysis, at the bottom of the page.
    if (m_viewAnalysis) {
        // Anchored to the bottom of the content, so the analysis comes last whatever else is
        // shown.
        const int h = int(std::ceil(m_analysisHeight));
        m_viewAnalysis->setGeometry(0, m_viewQuestion->height() - h, wi, h);
        m_viewAnalysisImage->setGeometry(12, 12, 16, 16);
        const QSize title = m_txtAnalysisTitle->sizeHint();
        m_txtAnalysisTitle->setGeometry(40, 20 - title.height() / 2, title.width(), title.height());
        m_viewTxtAnalysisContainer->setGeometry(12, 40, wi - 24, h - 52);
        const int textHeight = int(std::ceil(measure(m_txtAnalysis->text(), w - 48)));
        // The analysis text is centred vertically in its container.
        m_txtAnalysis->setGeometry(12, (h - 52 - textHeight) / 2, wi - 48, textHeight);
    }

    // Fill-in.
    if (m_viewFillInAnswer) {
        const int h = int(std::ceil(m_fillInAnswerHeight));
        m_viewFillInAnswer->setGeometry(0, belowInfo, wi, h);
        m_viewFillInImage->setGeometry(12, 12, 16, 16);
        const QSize title = m_txtFillInTitle->sizeHint();
        m_txtFillInTitle->setGeometry(40, 20 - title.height() / 2, title.width(), title.height());
        m_viewTxtFillInAnswerContainer->setGeometry(12, 40, wi - 24, h - 52);
        KTQAnswerTextFileld *field = m_viewTxtFillInAnswerContainer->txtAnswer();
        // An empty answer is measured as the placeholder, matching the fallback in
        // calculateHeight.
        const QString text = field->stringValue().isEmpty() ? field->placeholderText() : field->stringValue();
        m_viewTxtFillInAnswerContainer->setFieldHeight(measure(text, w - 48));
        if (m_fillInBadge) {
            const QRect box = m_viewTxtFillInAnswerContainer->geometry();
            // The badge overlaps the answer box's top-right corner by 8.
            m_fillInBadge->move(box.right() + 1 - 8, box.y() - 8);
            m_fillInBadge->raise();
        }
    }

    // Comprehensive answer.
    if (m_viewComprehensiveAnswer) {
        const bool editable = answerEditable();
        const bool submitted = button->bSubmited();
        // Picking and recording are allowed before submission, or while a saved answer is
        // reopened.
        m_btnSelectImage->setEnabled(!submitted || editable);
        m_btnSelectAudio->setEnabled(!submitted || editable);
        const auto homework = button->homeworkModel();
        // The edit button shows only for a submitted answer that is not being edited, while the
        // homework's finishStatus is not 2 and the button is not checked.
        const bool checked = (homework && homework->finishStatus() == 2) || button->bChecked();
        m_btnEdit->setVisible(submitted && !editable && !checked);

        const int h = int(std::ceil(m_comprehensiveHeight));
        m_viewComprehensiveAnswer->setGeometry(0, belowInfo, wi, h);
        m_viewComprehensiveAnswerImage->setGeometry(12, 12, 16, 16);
        const QSize title = m_txtComprehensiveTitle->sizeHint();
        m_txtComprehensiveTitle->setGeometry(40, 20 - title.height() / 2, title.width(), title.height());
        // If the title has no height yet, the image button falls back to x 0.
        m_btnSelectImage->setGeometry(bottomOf(m_txtComprehensiveTitle) > 0 ? m_txtComprehensiveTitle->geometry().right() + 13 : 0,
                                      12, 16, 16);
        m_btnSelectAudio->setGeometry(m_btnSelectImage->geometry().right() + 13, 12, 16, 16);
        m_btnEdit->setGeometry(wi - 12 - 16, 12, 16, 16);
        // At least 28, the bottom of the 16-pixel icon at y 12, so the content never starts above
        // the icon.
        const int titleBottom = std::max(bottomOf(m_txtComprehensiveTitle), 28);

        // Answer pictures are 90×60 with gaps of 12, which gives the 72 per row that
        // calculateHeight counts.
        flowPictures(m_arrComprehensiveImage, {90, 60}, 12, 12, w - 24, 12, titleBottom + 12);
        const int chipsTop =
            m_arrComprehensiveImage.isEmpty() ? titleBottom + 12 : bottomOf(m_arrComprehensiveImage.last()) + 12;
        flowChips(m_arrComprehensiveAttachedView, w - 24, 12, chipsTop);
        int playersTop = chipsTop;
        if (!m_arrComprehensiveAttachedView.isEmpty())
            playersTop = bottomOf(m_arrComprehensiveAttachedView.last()) + 12;
        // Pictures come first, then chips, then players. The players break into rows by the same
        // rule the height pass uses.
        const QList<bool> starts = playerRowStarts(int(m_arrAudioPlayerView.size()), w - 24);
        for (int i = 0; i < m_arrAudioPlayerView.size(); ++i) {
            KTQAudioPlayerView *player = m_arrAudioPlayerView.at(i);
            if (i == 0)
                player->setGeometry(12, playersTop, 120, 30);
            else if (starts.at(i))
                player->setGeometry(12, bottomOf(m_arrAudioPlayerView.at(i - 1)) + 12, 120, 30);
            else
                player->setGeometry(m_arrAudioPlayerView.at(i - 1)->geometry().right() + 1 + 24,
                                    m_arrAudioPlayerView.at(i - 1)->y(), 120, 30);
        }
        // The answer text goes below the last group of media that is not empty.
        int answerTop = titleBottom + 12;
        if (!m_arrAudioPlayerView.isEmpty())
            answerTop = bottomOf(m_arrAudioPlayerView.last()) + 12;
        else if (!m_arrComprehensiveAttachedView.isEmpty())
            answerTop = bottomOf(m_arrComprehensiveAttachedView.last()) + 12;
        else if (!m_arrComprehensiveImage.isEmpty())
            answerTop = bottomOf(m_arrComprehensiveImage.last()) + 12;
        KTQAnswerTextFileld *field = m_viewComprehensiveAnswerContainer->txtAnswer();
        const QString text = field->stringValue().isEmpty() ? field->placeholderText() : field->stringValue();
        const double textHeight = measure(text, w - 48);
        // The box is the text height plus 24 of padding.
        m_viewComprehensiveAnswerContainer->setGeometry(12, answerTop, wi - 24, int(std::ceil(textHeight + 24)));
        m_viewComprehensiveAnswerContainer->setFieldHeight(textHeight);
        // Each delete button finds its medium through the "medium" property and overlaps that
        // medium's top-right corner by 6. A button whose medium is gone keeps its place.
        for (QPushButton *remove : std::as_const(m_arrBtnDelete)) {
            auto *medium = qobject_cast<QWidget *>(remove->property("medium").value<QObject *>());
            if (medium)
                remove->setGeometry(medium->geometry().right() + 1 - 6, medium->y() - 6, 12, 12);
            remove->raise();
        }
    }
    Q_UNUSED(kind);
}

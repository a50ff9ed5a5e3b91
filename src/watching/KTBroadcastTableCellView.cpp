/*
 * Builds the row widget for one chat line: a word-wrapped label whose text and look depend on the
 * line's type. Message lines (types 2 and 3) become rich text, with the name coloured by type and
 * both parts HTML-escaped, while every other type is plain grey text. setSendFailed rebuilds that
 * text with a failure note, and plainText strips the markup back off. rowHeight estimates the
 * height from the application font and KTChatRules, and resizeEvent lays the label out at the same
 * 0.695 width share that rowHeight measures with.
 */
#include "KTBroadcastTableCellView.h"

#include "KTChatRules.h"
#include "shell/KTBundle.h"
#include "shell/views/KTViewStyle.h"

#include <QApplication>
#include <QFontMetricsF>

namespace {

QString coloured(const QString &text, const QColor &colour)
{
    // The text is escaped, so a name or message holding "<b>" shows those characters rather than
    // bold text. colour.name() gives "#rrggbb".
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(), text.toHtmlEscaped());
}

// The text of every line type as it is measured for the row height.
QString measuredText(const KTBroadcastModel &model)
{
    // Every type is measured with the two-space form of a message line, even an entry line, which
    // is shown with three spaces.
    return QStringLiteral("%1:  %2").arg(model.userName, model.message);
}

} // namespace

KTBroadcastTableCellView::KTBroadcastTableCellView(const KTBroadcastModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    m_text = new QLabel(this);
    m_text->setObjectName(model.type == 2 || model.type == 3 ? QStringLiteral("txtMsg") : QStringLiteral("txtPlayerIn"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // rowHeight measures with QApplication::font(), so the label must use the same font for the
    // estimate to hold.
    m_text->setFont(QApplication::font());
    m_text->setAttribute(Qt::WA_TranslucentBackground);
    if (model.type == 2 || model.type == 3)
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    updateText();
}

void KTBroadcastTableCellView::updateText()
{
    if (m_model.type == 2 || m_model.type == 3) {
        // Type 2 (the room) gets a teal name and type 3 (the student's own line) an orange one.
        // The message itself is dark grey in both.
        const QColor nameColour = m_model.type == 2 ? QColor(49, 204, 172) : QColor(255, 160, 0);
        QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">%1%2</span>")
                           .arg(coloured(m_model.userName + QStringLiteral(":  "), nameColour),
                                coloured(m_model.message, QColor(47, 47, 47)));
        // The note goes after the closing span, so it is not under pre-wrap.
        if (m_sendFailed)
            html += QStringLiteral(" ") + coloured(KTLocalizedString(QStringLiteral("CHAT_SEND_FAILED")), QColor(229, 57, 53));
        m_text->setTextFormat(Qt::RichText);
        m_text->setText(html);
    } else {
        m_text->setTextFormat(Qt::PlainText);
        KTViewStyle::setTextColor(m_text, QColor(189, 189, 189));
        m_text->setText(QStringLiteral("%1   %2").arg(m_model.userName, m_model.message));
    }
}

QString KTBroadcastTableCellView::plainText() const
{
    if (m_text->textFormat() == Qt::PlainText)
        return m_text->text();
    // Parsing the label's HTML back drops the spans and undoes the escaping, e.g. the label text
    // for Ann's "a<b" gives "Ann:  a<b".
    QTextDocument doc;
    doc.setHtml(m_text->text());
    return doc.toPlainText();
}

void KTBroadcastTableCellView::setSendFailed(bool failed)
{
    // Setting the same value again skips the rebuild.
    if (m_sendFailed == failed)
        return;
    m_sendFailed = failed;
    updateText();
}

int KTBroadcastTableCellView::rowHeight(int tableWidth) const
{
    const QFontMetricsF metrics(QApplication::font());
    const double wrap = KTChatRules::wrapWidth(tableWidth);
    const int lines = KTChatRules::lineCount(metrics.horizontalAdvance(measuredText(m_model)), wrap);
    // Example: with tableWidth 200 the wrap width is 139. A text 300 wide gives floor(300/139)=2
    // whole lines plus a remainder of 22, so 3 lines, and the height is ceil(3 × font height) +
    // 16.
    const int byRule = int(std::ceil(lines * metrics.height())) + 16;
    // Words wrap as wholes, which may take a line more than the measure says: the row grows
    // rather than cut the text off.
    const int textWidth = int(tableWidth * 0.695);
    // A width rounding to 0 gives 0 here, so the rule-based height wins.
    const int needed = textWidth > 0 ? m_text->heightForWidth(textWidth) + 16 : 0;
    return std::max(byRule, needed);
}

void KTBroadcastTableCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int left = int(width() * 0.04);
    // The label starts 4% in from the left and spans 69.5% of the width, the same share rowHeight
    // asks heightForWidth about.
    m_text->setGeometry(left, 0, int(width() * 0.695), height());
}

#pragma once

#include <QString>
#include <QTextDocument>

namespace hvtest {

// The text a person sees once Qt has read `text` in `format`: markup when told to, or when the
// text looks like markup and nothing says otherwise (as labels in Qt::AutoText and tooltips do).
inline QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace hvtest

/*
 * Splits a multipart/form-data body into parts, using the boundary named in the Content-Type
 * header, and gives each part its headers, body and disposition parameters. The anonymous helper
 * pulls one parameter out of a header line. parseMultipart walks the body from delimiter to
 * delimiter and returns an empty list at the first break in the framing.
 */
#include "Multipart.h"

#include <QRegularExpression>

namespace hvtest {

namespace {

QByteArray parameter(const QByteArray &header, const QByteArray &name)
{
    // The name must start the header or follow a semicolon, so asking for name never matches
    // inside filename=; a quoted value is capture 2, a bare one is capture 3.
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=(\"([^\"]*)\"|([^;]*))").arg(QString::fromLatin1(name)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(header));
    if (!m.hasMatch())
        return {};
    // A quoted value is kept as written; a bare one runs to the next semicolon and is trimmed.
    return (m.captured(1).startsWith(u'"') ? m.captured(2) : m.captured(3).trimmed()).toUtf8();
}

} // namespace

QList<MultipartPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray boundary = parameter(contentType, "boundary");
    if (boundary.isEmpty())
        return {};
    const QByteArray delimiter = "--" + boundary;
    QList<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return {};
    for (;;) {
        pos += delimiter.size();
        // The delimiter followed by two dashes closes the body, and nothing after it is read.
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return {};
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        // The CRLF before the next delimiter belongs to the delimiter, so the part's body ends
        // just before it.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (headerEnd < 0 || next < 0)
            return {};
        MultipartPart part;
        // A part without headers starts its body right away.
        const bool hasHeaders = headerEnd < next;
        if (hasHeaders) {
            for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            part.body = body.mid(headerEnd + 4, next - headerEnd - 4);
        } else {
            part.body = body.mid(pos, next - pos);
        }
        const QByteArray disposition = part.header("content-disposition");
        part.name = parameter(disposition, "name");
        part.fileName = parameter(disposition, "filename");
        parts.append(part);
        // This lands on the next delimiter, which the loop's first step skips.
        pos = next + 2;
    }
    return parts;
}

} // namespace hvtest

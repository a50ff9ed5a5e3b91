/*
 * Parses multipart/form-data: headerParameters splits a header value into a leading token and
 * named parameters, boundary uses it on Content-Type, and parse walks the body from one delimiter
 * to the next. For each part, parse reads the header lines, takes the data up to the next
 * CRLF-prefixed delimiter, and reads the name and file name from Content-Disposition through
 * headerParameters. Parts are gathered in a local list and copied to *parts only when the closing
 * delimiter is reached, so a failed parse leaves the caller's list untouched.
 */
#include "MultipartParser.h"

#include <QUrl>

namespace fake {

namespace {

// Stores the message only when the caller passed an error pointer, and always returns false.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// RFC 5987 extended value: charset'language'percent-encoded-bytes.
QString decodeExtendedValue(const QByteArray &value, bool *ok)
{
    // Exactly three apostrophe-separated pieces are required, and the language piece is ignored.
    // For example, UTF-8''a%20b.txt splits into UTF-8, an empty piece and a%20b.txt, which decodes
    // to "a b.txt".
    const QList<QByteArray> pieces = value.split('\'');
    *ok = pieces.size() == 3;
    if (!*ok)
        return {};
    const QByteArray bytes = QByteArray::fromPercentEncoding(pieces[2]);
    const QByteArray charset = pieces[0].toLower();
    // The charset name is compared in lower case; any charset other than these two makes the value
    // invalid.
    if (charset == "utf-8")
        return QString::fromUtf8(bytes);
    if (charset == "iso-8859-1")
        return QString::fromLatin1(bytes);
    *ok = false;
    return {};
}

} // namespace

QHash<QByteArray, QByteArray> MultipartParser::headerParameters(const QByteArray &value, QByteArray *first)
{
    QHash<QByteArray, QByteArray> params;
    // The leading token is everything before the first ';', so Multipart/Form-Data; boundary=x
    // gives multipart/form-data.
    qsizetype i = value.indexOf(';');
    if (first)
        *first = value.left(i < 0 ? value.size() : i).trimmed().toLower();
    if (i < 0)
        return params;
    const qsizetype n = value.size();
    while (i < n) {
        // Each round skips separators, then reads a name up to '=' or ';'.
        while (i < n && (value[i] == ';' || value[i] == ' ' || value[i] == '\t'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && value[i] != '=' && value[i] != ';')
            ++i;
        const QByteArray name = value.mid(nameStart, i - nameStart).trimmed().toLower();
        QByteArray val;
        // A parameter without '=' is kept with an empty value.
        if (i < n && value[i] == '=') {
            ++i;
            while (i < n && (value[i] == ' ' || value[i] == '\t'))
                ++i;
            if (i < n && value[i] == '"') {
                ++i;
                // Inside quotes, a backslash makes the next byte literal, so \" adds a quote
                // instead of ending the value.
                while (i < n && value[i] != '"') {
                    if (value[i] == '\\' && i + 1 < n)
                        ++i;
                    val += value[i++];
                }
                // Anything after the closing quote up to the next ';' is discarded.
                ++i; // closing quote
                while (i < n && value[i] != ';')
                    ++i;
            } else {
                const qsizetype start = i;
                while (i < n && value[i] != ';')
                    ++i;
                val = value.mid(start, i - start).trimmed();
            }
        }
        // Empty names are dropped, and a repeated name overwrites the earlier value because
        // QHash::insert replaces it.
        if (!name.isEmpty())
            params.insert(name, val);
    }
    return params;
}

QByteArray MultipartParser::boundary(const QByteArray &contentType)
{
    QByteArray type;
    const auto params = headerParameters(contentType, &type);
    if (!type.startsWith("multipart/"))
        return {};
    const QByteArray b = params.value("boundary");
    // Boundaries longer than 70 bytes are treated like a missing boundary.
    if (b.isEmpty() || b.size() > 70)
        return {};
    return b;
}

bool MultipartParser::parse(const QByteArray &body, const QByteArray &boundary, QList<MultipartPart> *parts,
                            QString *error)
{
    QList<MultipartPart> out;
    if (boundary.isEmpty())
        return fail(error, QStringLiteral("no boundary"));
    // Only the first delimiter may sit at the very start of the body; every later one includes the
    // CRLF before it, because that line break belongs to the delimiter, not to the part's data.
    const QByteArray dash = "--" + boundary;
    const QByteArray delimiter = "\r\n" + dash;

    qsizetype pos = 0;
    if (!body.startsWith(dash)) {
        pos = body.indexOf(delimiter); // skip a preamble
        if (pos < 0)
            return fail(error, QStringLiteral("no opening delimiter"));
        // Adding 2 skips the CRLF, so pos points at the dashes, just as it does when the body
        // starts with the delimiter.
        pos += 2;
    }
    for (;;) {
        qsizetype after = pos + dash.size();
        // Two dashes right after the boundary mark the closing delimiter.
        if (body.mid(after, 2) == "--") {
            if (parts)
                *parts = out;
            return true; // the closing delimiter; an epilogue is ignored
        }
        while (after < body.size() && (body[after] == ' ' || body[after] == '\t'))
            ++after; // transport padding
        if (body.mid(after, 2) != "\r\n")
            return fail(error, QStringLiteral("delimiter not followed by a line break at %1").arg(after));
        const qsizetype headStart = after + 2;

        MultipartPart part;
        qsizetype dataStart = 0;
        // An empty header block leaves the part without Content-Disposition, so it fails the
        // form-data check below.
        if (body.mid(headStart, 2) == "\r\n") {
            dataStart = headStart + 2;
        } else {
            const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
            if (headEnd < 0)
                return fail(error, QStringLiteral("part headers do not end"));
            // Lines are split on LF, and trimming removes the CR. Any line without a colon,
            // including a folded continuation line, fails the whole parse.
            const QList<QByteArray> lines = body.mid(headStart, headEnd - headStart).split('\n');
            for (const QByteArray &raw : lines) {
                const QByteArray line = raw.trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    return fail(error, QStringLiteral("bad part header line: %1").arg(QString::fromLatin1(line)));
                // A repeated header name keeps only its last value.
                part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            dataStart = headEnd + 4;
        }
        // The data runs up to the next CRLF and boundary, so boundary text that is not preceded by
        // CRLF stays inside the data.
        const qsizetype dataEnd = body.indexOf(delimiter, dataStart);
        if (dataEnd < 0)
            return fail(error, QStringLiteral("part %1 has no closing delimiter").arg(out.size()));
        part.data = body.mid(dataStart, dataEnd - dataStart);

        QByteArray disposition;
        const auto params = headerParameters(part.headers.value("content-disposition"), &disposition);
        if (disposition != "form-data")
            return fail(error, QStringLiteral("part %1 is not form-data").arg(out.size()));
        if (!params.contains("name"))
            return fail(error, QStringLiteral("part %1 has no name").arg(out.size()));
        part.name = params.value("name");
        if (params.contains("filename*")) {
            bool ok = false;
            part.fileName = decodeExtendedValue(params.value("filename*"), &ok);
            if (!ok)
                return fail(error, QStringLiteral("part %1 has a bad filename*").arg(out.size()));
            part.hasFileName = true;
        } else if (params.contains("filename")) {
            part.fileName = QString::fromUtf8(params.value("filename"));
            part.hasFileName = true;
        }
        // The default is applied after the headers are read, so an explicit content-type always
        // wins.
        part.contentType = part.headers.value("content-type", "text/plain");
        out.append(part);
        // Skipping the CRLF leaves pos on the dashes of the next delimiter, which the loop's first
        // step expects.
        pos = dataEnd + 2;
    }
}

} // namespace fake

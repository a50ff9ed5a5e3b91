#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace fake {

// One part of a multipart/form-data body.
struct MultipartPart {
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray name;                       // the form field's name
    QString fileName;                      // decoded; "filename*" wins over "filename"
    bool hasFileName = false;              // a file part, even when its name is empty
    QByteArray contentType;                // "text/plain" when the part names none
    QByteArray data;

    bool isFile() const { return hasFileName; }
};

// Reads multipart/form-data bodies as browsers and HTTP clients send them.
class MultipartParser {
public:
    // The boundary named by a Content-Type value; empty when the type is not multipart or
    // names no usable boundary.
    static QByteArray boundary(const QByteArray &contentType);

    // Splits a whole body into its parts. A malformed body (no opening or closing
    // delimiter, a part without a form-data Content-Disposition or without a name, bad
    // header lines) gives false and a message in `error`.
    static bool parse(const QByteArray &body, const QByteArray &boundary, QList<MultipartPart> *parts,
                      QString *error = nullptr);

    // The parameters of a header value such as `form-data; name="a"; filename="b"`: lower-case
    // names, values unquoted (backslash escapes resolved). `first` receives the leading token.
    static QHash<QByteArray, QByteArray> headerParameters(const QByteArray &value, QByteArray *first = nullptr);
};

} // namespace fake

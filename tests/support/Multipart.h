#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// Reads a multipart/form-data body as the upload server would, so tests can check
// what the client sent part by part.
namespace hvtest {

struct MultipartPart {
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray name;                       // form field name
    QByteArray fileName;                   // raw bytes of the filename parameter
    QByteArray body;

    QByteArray header(const QByteArray &n) const { return headers.value(n.toLower()); }
};

// `contentType` is the request's Content-Type header (it names the boundary).
// Returns an empty list when the body cannot be read as multipart.
QList<MultipartPart> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace hvtest
